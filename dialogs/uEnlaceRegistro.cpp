/*
 * Ties edit controls to columns of one data set row. Each binding goes through Otro or, for
 * read-only boxes, just shows the text; Otro notes whether the column was null and displays its
 * value, and later user changes reach the row through Escribir. Handlers are connected after the
 * first display, so filling a control does not mark the row as changed. The data set must outlive
 * this object.
 */
#include "uEnlaceRegistro.h"

#include "db/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

TEnlaceRegistro::TEnlaceRegistro(Db::DataSet &datos, QObject *parent)
    : QObject(parent)
    , FDatos(datos)
{
}

// Emptied text returns to null only if the column was null when bound. Typing "5" into a null
// column and erasing it gives null; erasing a stored "5" gives an empty string. False and 0 are
// values, not empty.
void TEnlaceRegistro::Escribir(const QString &columna, const QVariant &valor)
{
    const bool vacio = valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty());
    FDatos.setValue(columna, vacio && FEraNulo.value(columna) ? QVariant() : valor);
}

// The returned function captures this object, so it must not be called after the binding is
// destroyed.
std::function<void(const QVariant &)> TEnlaceRegistro::Otro(const QString &columna,
                                                             const std::function<void(const QVariant &)> &mostrar)
{
    FEraNulo.insert(columna, FDatos.isNull(columna));
    mostrar(FDatos.value(columna));
    return [this, columna](const QVariant &valor) { Escribir(columna, valor); };
}

void TEnlaceRegistro::Texto(QLineEdit *editor, const QString &columna, int ancho)
{
    if (ancho > 0)
        editor->setMaxLength(ancho);
    Otro(columna, [editor](const QVariant &v) { editor->setText(v.toString()); });
    // textEdited fires for typing but not for setText.
    connect(editor, &QLineEdit::textEdited, this, [this, columna](const QString &t) { Escribir(columna, t); });
}

void TEnlaceRegistro::SoloLectura(QLineEdit *editor, const QString &columna)
{
    editor->setReadOnly(true);
    editor->setText(FDatos.isNull(columna) ? QString() : FDatos.text(columna));
}

void TEnlaceRegistro::TextoLargo(QPlainTextEdit *editor, const QString &columna, int ancho)
{
    Otro(columna, [editor](const QVariant &v) { editor->setPlainText(v.toString()); });
    // textChanged also fires for changes made by code, hence the blocker: without it, putting back
    // the cut text would run this handler again. With a width of 250, a pasted text of 300 keeps
    // its first 250 characters.
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, columna, ancho] {
        QString texto = editor->toPlainText();
        if (ancho > 0 && texto.size() > ancho) {
            texto.truncate(ancho);
            const QSignalBlocker quieto(editor);
            editor->setPlainText(texto);
            editor->moveCursor(QTextCursor::End);
        }
        Escribir(columna, texto);
    });
}

void TEnlaceRegistro::Lista(QComboBox *lista, const QString &columna, int ancho)
{
    lista->setEditable(true);
    lista->setInsertPolicy(QComboBox::NoInsert);
    if (ancho > 0)
        lista->lineEdit()->setMaxLength(ancho);
    Otro(columna, [lista](const QVariant &v) {
        lista->setCurrentIndex(-1);
        lista->setEditText(v.toString());
    });
    connect(lista->lineEdit(), &QLineEdit::textEdited, this, [this, columna](const QString &t) { Escribir(columna, t); });
    // Picking an entry does not fire textEdited, so it needs its own connection.
    connect(lista, &QComboBox::activated, this, [this, lista, columna](int i) { Escribir(columna, lista->itemText(i)); });
}

void TEnlaceRegistro::Seleccion(QComboBox *lista, const QString &columna)
{
    lista->setEditable(false);
    Otro(columna, [lista](const QVariant &v) {
        const QString valor = v.toString();
        int i = v.isNull() ? -1 : lista->findText(valor);
        // A stored value missing from the list is added to it; otherwise the box would look empty
        // although the column has a value.
        if (i < 0 && !v.isNull()) {
            lista->addItem(valor);
            i = lista->count() - 1;
        }
        lista->setCurrentIndex(i);
    });
    connect(lista, &QComboBox::activated, this, [this, lista, columna](int i) { Escribir(columna, lista->itemText(i)); });
}

void TEnlaceRegistro::Casilla(QCheckBox *casilla, const QString &columna)
{
    Otro(columna, [this, casilla, columna](const QVariant &v) {
        casilla->setChecked(!v.isNull() && FDatos.boolean(columna));
    });
    // clicked comes only from the user, not from setChecked. Ticking and unticking a null column
    // leaves false, not null.
    connect(casilla, &QCheckBox::clicked, this, [this, columna](bool marcada) { Escribir(columna, marcada); });
}

void TEnlaceRegistro::Numero(QSpinBox *editor, const QString &columna)
{
    editor->setSpecialValueText(QStringLiteral(" "));
    Otro(columna, [this, editor, columna](const QVariant &v) {
        editor->setValue(v.isNull() ? editor->minimum() : int(FDatos.integer(columna)));
    });
    // The minimum, displayed as a blank, is written as null. The caller must set the range before
    // binding.
    connect(editor, &QSpinBox::valueChanged, this, [this, editor, columna](int valor) {
        Escribir(columna, valor == editor->minimum() ? QVariant() : QVariant(valor));
    });
}

void TEnlaceRegistro::Fecha(QDateEdit *editor, const QString &columna)
{
    editor->setSpecialValueText(QStringLiteral(" "));
    Otro(columna, [this, editor, columna](const QVariant &v) {
        const QDateTime fecha = FDatos.dateTime(columna);
        editor->setDate(v.isNull() || !fecha.isValid() ? editor->minimumDate() : fecha.date());
    });
    // The minimum date plays the same part here; other dates are stored as the start of that day.
    connect(editor, &QDateEdit::dateChanged, this, [this, editor, columna](QDate fecha) {
        Escribir(columna, fecha == editor->minimumDate() ? QVariant() : QVariant(fecha.startOfDay()));
    });
}
