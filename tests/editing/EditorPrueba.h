#pragma once

// Shared by the editor tests: a frame in a window of its own and a representative document
// made through the frame's own controls.

#include "fEnlace.h"
#include "fHTMLEditor.h"
#include "fInsertarTabla.h"
#include "uControlesEditor.h"
#include "uDocumentoHTML.h"
#include "Teclado.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace EditorPrueba {

// A picture file of the given colour and size.
inline QString imagen(const QString &archivo, const QColor &color, const QSize &medida, const char *formato = "PNG")
{
    QImage img(medida, QImage::Format_RGB32);
    img.fill(color);
    if (!img.save(archivo, formato))
        qFatal("picture not written");
    return archivo;
}

// A control by its name; a missing one ends the test run.
template <typename T>
T *hijo(const QWidget &ventana, const QString &nombre)
{
    T *w = ventana.findChild<T *>(nombre);
    if (!w)
        qFatal("no control %s", qPrintable(nombre));
    return w;
}

inline void clic(const TfraHTMLEditor &marco, const char *boton)
{
    hijo<QToolButton>(marco, boton)->click();
}

inline void elegir(const TfraHTMLEditor &marco, const char *combo, const QString &texto)
{
    auto *c = hijo<QComboBox>(marco, combo);
    const int i = c->findText(texto);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

inline QTextEdit *red(const TfraHTMLEditor &marco)
{
    return hijo<QTextEdit>(marco, "red");
}

// Selects the first occurrence of `texto` in the document area.
inline void seleccionar(const TfraHTMLEditor &marco, const QString &texto)
{
    QTextCursor c = marco.Documento()->find(texto);
    if (c.isNull())
        qFatal("text not found");
    red(marco)->setTextCursor(c);
}

inline void alFinal(const TfraHTMLEditor &marco)
{
    QTextCursor c = red(marco)->textCursor();
    c.movePosition(QTextCursor::End);
    red(marco)->setTextCursor(c);
}

// Answers the next modal dialog with `accion` once it is shown.
inline void responder(std::function<void(QWidget *)> accion)
{
    QTimer::singleShot(0, [accion] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            responder(accion);
            return;
        }
        accion(w);
    });
}

inline void escribir(const TfraHTMLEditor &marco, const QString &texto)
{
    teclear(red(marco), texto);
}

inline void enter(const TfraHTMLEditor &marco)
{
    QTest::keyClick(red(marco), Qt::Key_Return);
}

inline void enlace(const TfraHTMLEditor &marco, const QString &esquema, const QString &direccion)
{
    responder([esquema, direccion](QWidget *w) {
        auto *d = qobject_cast<TfrmEnlace *>(w);
        auto *tipo = d->findChild<QComboBox *>(QStringLiteral("cmbTipo"));
        tipo->setCurrentIndex(tipo->findText(esquema));
        d->findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(direccion);
        d->accept();
    });
    clic(marco, "btnEnlace");
}

// A bulleted list of these items typed through btnBullets, toggled off again after them.
inline void vinetas(TfraHTMLEditor &marco, const QStringList &elementos)
{
    clic(marco, "btnBullets");
    for (const QString &elemento : elementos) {
        escribir(marco, elemento);
        enter(marco);
    }
    clic(marco, "btnBullets");
}

// A table through btnTabla and its dialog; the caret in its first cell.
inline QTextTable *insertarTabla(TfraHTMLEditor &marco, int filas, int columnas)
{
    responder([filas, columnas](QWidget *w) {
        w->findChild<QSpinBox *>(QStringLiteral("spnFilas"))->setValue(filas);
        w->findChild<QSpinBox *>(QStringLiteral("spnColumnas"))->setValue(columnas);
        qobject_cast<QDialog *>(w)->accept();
    });
    clic(marco, "btnTabla");
    return red(marco)->textCursor().currentTable();
}

// Fonts, sizes, bold/italic/underline, colours, alignment, a list, a table, links, two pictures,
// accented text and a page colour, all made through the frame's controls.
inline void documentoRepresentativo(TfraHTMLEditor &marco, const QString &carpeta)
{
    red(marco)->setFocus(); // first entry: one space in Arial 12
    escribir(marco, QStringLiteral("Promoción de invierno"));
    seleccionar(marco, QStringLiteral("Promoción de invierno"));
    elegir(marco, "cmbFuente", QStringLiteral("Georgia"));
    elegir(marco, "cmbTamano", QStringLiteral("24"));
    clic(marco, "btnNegrita");
    clic(marco, "btnCentrado");
    alFinal(marco);
    enter(marco);
    clic(marco, "btnIzquierda");
    escribir(marco, QStringLiteral("Estimado [NOMBRE]: la canción del niño, ¿qué tal? Año & <precios> \"especiales\"."));
    // Typing after the heading goes on in its format, as in any word processor: back to the body's.
    seleccionar(marco, QStringLiteral("Estimado [NOMBRE]: la canción del niño, ¿qué tal? Año & <precios> \"especiales\"."));
    elegir(marco, "cmbFuente", QStringLiteral("Arial"));
    elegir(marco, "cmbTamano", QStringLiteral("12"));
    clic(marco, "btnNegrita");
    seleccionar(marco, QStringLiteral("canción"));
    clic(marco, "btnCursiva");
    seleccionar(marco, QStringLiteral("niño"));
    clic(marco, "btnSubrayado");
    seleccionar(marco, QStringLiteral("Año"));
    emit hijo<TBotonColor>(marco, "cedLetra")->colorElegido(QColor(200, 20, 30));
    emit hijo<TBotonColor>(marco, "cedFondo")->colorElegido(QColor(255, 240, 120));
    seleccionar(marco, QStringLiteral("precios"));
    elegir(marco, "cmbFuente", QStringLiteral("Courier New"));
    elegir(marco, "cmbTamano", QStringLiteral("10"));
    alFinal(marco);
    enter(marco);
    escribir(marco, QStringLiteral("Visite la tienda o escríbanos."));
    seleccionar(marco, QStringLiteral("la tienda"));
    enlace(marco, QStringLiteral("https://"), QStringLiteral("tienda.velora.test/?a=1&b=\"2\"<3>"));
    seleccionar(marco, QStringLiteral("escríbanos"));
    enlace(marco, QStringLiteral("mailto:"), QStringLiteral("ventas@velora.test"));
    alFinal(marco);
    enter(marco);
    vinetas(marco, {QStringLiteral("Café"), QStringLiteral("Té verde")});
    clic(marco, "btnDerecha");
    escribir(marco, QStringLiteral("Precios al 1 de julio"));
    enter(marco);
    clic(marco, "btnIzquierda");
    QTextTable *tabla = insertarTabla(marco, 2, 2);
    QVERIFY(tabla);
    const QStringList celdas = {QStringLiteral("Artículo"), QStringLiteral("Precio"), QStringLiteral("Té"), QStringLiteral("$35.00")};
    for (int i = 0; i < celdas.size(); ++i) {
        red(marco)->setTextCursor(tabla->cellAt(i / 2, i % 2).firstCursorPosition());
        escribir(marco, celdas.at(i));
    }
    alFinal(marco);
    escribir(marco, QStringLiteral("Logotipos: "));
    marco.InsertarImagen(imagen(carpeta + QStringLiteral("/logo.png"), QColor(30, 90, 200), QSize(40, 24)));
    escribir(marco, QStringLiteral(" y "));
    marco.InsertarImagen(imagen(carpeta + QStringLiteral("/sello.jpg"), QColor(220, 120, 20), QSize(16, 16), "JPG"));
    emit hijo<TBotonColor>(marco, "cedFondoDocumento")->colorElegido(QColor(250, 245, 230));
}

// revisar_html.py's verdict on a saved file.
inline QJsonObject revisar(const QString &archivo)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {qEnvironmentVariable("VELORA_SOURCE_DIR") + QStringLiteral("/tests/editing/revisar_html.py"), archivo});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qWarning() << python.readAllStandardError();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

inline QByteArray leer(const QString &archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace EditorPrueba
