#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>

// One card of the campaign list: a campaign file that still has mails to send.
struct TFilaCampaign
{
    int Imagen = 0;
    QString Nombre;
    QString Ruta;   // the campaign file
    QString Status; // its date and its status text
    QDateTime Fecha;
    int Total = 0;
    int Enviados = 0;
    int PorEnviar = 0;
    QString Base;   // the name of its main database
};

// The sender's campaign list, one row per campaign, always in order of Fecha (oldest first).
// Columns in the order of the fields; the display and edit roles give each field's value, the
// horizontal header its name.
class TListaCampaigns : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Columna : int {
        colImagen,
        colNombre,
        colRuta,
        colStatus,
        colFecha,
        colTotal,
        colEnviados,
        colPorEnviar,
        colBase,
        NumeroColumnas
    };
    Q_ENUM(Columna)
    // The picture every card shows (Imagen): number 12 of the sender's picture list.
    static constexpr int ImagenCampaign = 12;

    explicit TListaCampaigns(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int Count() const { return int(FFilas.size()); }
    const TFilaCampaign &Fila(int fila) const { return FFilas.at(fila); }
    // The rows in list order: by Fecha, equal dates in the order given.
    void Reemplazar(QList<TFilaCampaign> filas);
    void Limpiar() { Reemplazar({}); }

private:
    QList<TFilaCampaign> FFilas;
};
