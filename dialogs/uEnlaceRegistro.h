#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
namespace Db {
class DataSet;
}

// Binds editors to the columns of the current row of a data set in edit or insert mode.
// Each editor shows its column's value and, once the user changes it, writes its column at
// once; columns the user never changes are never written. A column that was NULL and is
// emptied again goes back to NULL, not to an empty text or a zero.
class TEnlaceRegistro : public QObject
{
    Q_OBJECT
public:
    TEnlaceRegistro(Db::DataSet &datos, QObject *parent = nullptr);

    // Text editors limited to `ancho` characters (0: no limit).
    void Texto(QLineEdit *editor, const QString &columna, int ancho);
    void TextoLargo(QPlainTextEdit *editor, const QString &columna, int ancho);
    void SoloLectura(QLineEdit *editor, const QString &columna);
    // An editable list: its text is the column's value.
    void Lista(QComboBox *lista, const QString &columna, int ancho);
    // A pick-only list whose items are the allowed values; a stored value missing from the
    // items is shown all the same.
    void Seleccion(QComboBox *lista, const QString &columna);
    // NULL shows unchecked.
    void Casilla(QCheckBox *casilla, const QString &columna);
    // The spin box's minimum stands for NULL (shown empty) and is never stored.
    void Numero(QSpinBox *editor, const QString &columna);
    // Date without time; NULL shows the editor's minimum date, shown empty.
    void Fecha(QDateEdit *editor, const QString &columna);
    // Any other editor: `mostrar` gets the stored value now; the caller calls the returned
    // writer with the new value whenever the user changes it.
    std::function<void(const QVariant &)> Otro(const QString &columna, const std::function<void(const QVariant &)> &mostrar);

private:
    void Escribir(const QString &columna, const QVariant &valor);

    Db::DataSet &FDatos;
    QHash<QString, bool> FEraNulo; // by column, as the row was opened
};
