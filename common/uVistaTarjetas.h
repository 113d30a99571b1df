#pragma once

#include <QList>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>

// Paints each row of a table model as a card: chosen columns, one per line, the first one
// possibly in a larger font, the others with an optional grey caption. Texts that do not fit
// end in an ellipsis and show whole as a tooltip. A line may lead with the check box of its
// column's check state.
class TTarjetaDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Fila
    {
        int columna = 0;
        QString titulo; // empty: no caption
        bool grande = false;
        bool casilla = false; // the column's check state as a check box before the text
    };

    explicit TTarjetaDelegate(QList<Fila> filas, QObject *parent = nullptr);

    void setFuenteGrande(const QFont &fuente) { FFuenteGrande = fuente; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    struct Linea
    {
        QRect titulo;
        QRect valor;
    };

    QList<Linea> Lineas(const QStyleOptionViewItem &option) const;
    QFont Fuente(const QStyleOptionViewItem &option, const Fila &fila) const;
    int AltoFila(const QStyleOptionViewItem &option, const Fila &fila) const;
    int AnchoTitulos(const QStyleOptionViewItem &option) const;
    static QString Texto(const QModelIndex &index, const Fila &fila);
    // Paints the check box at the start of `linea`; returns where the text begins.
    static int PintarCasilla(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                             const QRect &linea);

    QList<Fila> FFilas;
    QFont FFuenteGrande;
};

// A list of cards, one column as wide as the view, with a text in place of the cards when
// there are none.
class TVistaTarjetas : public QListView
{
    Q_OBJECT
public:
    explicit TVistaTarjetas(QWidget *parent = nullptr);

    QString TextoVacio() const { return FTextoVacio; }
    void setTextoVacio(const QString &texto);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString FTextoVacio;
};
