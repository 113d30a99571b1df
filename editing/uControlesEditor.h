#pragma once

#include <QColor>
#include <QIcon>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

class TDocumentoHTML;

// The document area of the editor: tells when it is entered and when a link in it is
// activated (Ctrl+click), pastes pictures into the document's own picture store, and in a
// table moves to the next cell with Tab and to the previous one with Shift+Tab.
class TEditorTexto : public QTextEdit
{
    Q_OBJECT
public:
    explicit TEditorTexto(QWidget *parent = nullptr);
    void setDocumento(TDocumentoHTML *documento);

signals:
    void entrado();
    void enlaceActivado(const QString &enlace);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void SaltarCelda(bool adelante);

    TDocumentoHTML *FDocumento = nullptr;
};

// A flat button that shows a colour and lets the user pick another one. Every pick counts
// as a change, also of the colour shown before.
class TBotonColor : public QToolButton
{
    Q_OBJECT
public:
    TBotonColor(const QString &letra, const QColor &inicial, QWidget *parent = nullptr);

    QColor Color() const { return FColor; }
    void setColor(const QColor &color);
    // The colour the picker starts with; by default the one shown.
    void setValorInicial(std::function<QColor()> valor) { FValorInicial = std::move(valor); }

signals:
    void colorElegido(const QColor &color);

private:
    void Elegir();
    void Pintar();

    QString FLetra;
    QColor FColor;
    std::function<QColor()> FValorInicial;
};

// The tool-strip pictures, drawn so they look the same on every desktop.
namespace IconosEditor {
enum class Icono {
    Abrir, Guardar, Cortar, Copiar, Pegar, Deshacer, Rehacer, Bitacora, Izquierda, Centro, Derecha,
    Vinetas, Numeros, Tabla, Enlace, Imagen, ImagenWeb
};
QIcon icono(Icono cual);
} // namespace IconosEditor
