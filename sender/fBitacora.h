#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class QAction;
class QIdentityProxyModel;
class TCampaign;
class TdmBase;
namespace Db {
class DataSetModel;
}

// The log of one campaign: its recipients with the outcome of each mail (status, sending
// time, message), with commands to send a recipient again, to delete it and to read the
// rows again. Works on a campaign object of its own, on its own connection to the file.
class TfrmBitacora : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBitacora(TdmBase &dm, QWidget *parent = nullptr);
    ~TfrmBitacora() override;

    QString NombreCampaign() const { return FNombreCampaign; }
    // Loads the campaign of that name and shows it. Set once, before the window is shown.
    // A campaign that cannot be loaded throws (ECampaignError, Db::Error), the window empty.
    void setNombreCampaign(const QString &nombre);
    // Whether the tool bar is shown; the pop-up menu has the same commands either way.
    bool Barra() const;
    void setBarra(bool barra);

    // Commands on the current recipient. A failing write is shown to the user.
    void btnReenviarClick();
    // Asks first; answered No, the row stays.
    void btnEliminarClick();
    void btnActualizarClick();

    // How a recipient row's Status shows: its text ("Por enviar", "Enviado", "Error" for the
    // numbers 0, 1, 2; any other value as it is) and its text colour (none for other values).
    static QString TextoStatusCorreo(const QVariant &status);
    static std::optional<QColor> ColorStatusCorreo(const QVariant &status);

private:
    void CerrarCampaign();
    void MostrarCampaign();
    void MostrarFilaActual(int fila);
    void ActualizarNavegador();
    void Ejecutar(const QString &error, const std::function<void()> &comando);

    TdmBase &FDm;
    std::unique_ptr<TCampaign> FCampaign;
    QString FNombreCampaign;
    Db::DataSetModel *FModelo = nullptr;
    QIdentityProxyModel *FVista = nullptr;
    bool FSiguiendoDatos = false; // the rows change under the grid: it follows, never leads

    QLabel *lblCampaign;
    QLabel *lblFecha;
    QLabel *lblFechaEnviado;
    QLabel *lblStatus;
    QWidget *pnlBarra;
    QToolButton *btnReenviar;
    QToolButton *btnEliminar;
    QToolButton *btnActualizar;
    QTableView *grdCorreos;
    QLabel *lblNavegador;
    QMenu *ppCorreos;
    QAction *mnReenviar;
    QAction *mnEliminar;
    QAction *mnActualizar;
};
