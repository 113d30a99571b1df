#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

// A list of e-mail addresses with add, remove and remove-all. It only collects: addresses
// are checked when the message is built.
class TfraDirecciones : public QWidget
{
    Q_OBJECT

public:
    explicit TfraDirecciones(QWidget *parent = nullptr);

    // The formatted address of every row, in list order.
    QStringList Lista() const;
    int Count() const;
    // Appends a row, as a confirmed address dialog does.
    void Agregar(const QString &nombre, const QString &correo);

    void btnAgregarClick();
    void btnQuitarClick();
    void btnTodosClick();
    // Edits the selected row in the address dialog; without a selection it adds one.
    void Editar();

    QToolButton *sbtAgregar;
    QToolButton *sbtQuitar;
    QToolButton *sbtTodos;
    QListWidget *lvDIrecciones;

private:
    void ActualizarBotones();

    QMenu *m_menu;
};

// Name and address of one recipient, with the formatted address shown as it is typed.
class TfrmEditarDireccion : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditarDireccion(QWidget *parent = nullptr);

    QString Nombre() const;
    void setNombre(const QString &valor);
    QString Correo() const;
    void setCorreo(const QString &valor);
    QString Completo() const;

    QLineEdit *txtNombre;
    QLineEdit *txtCorreo;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;

private:
    void txtNombreChange();

    QLabel *lblCompleta;
};

// The files to attach: name shown, full path kept.
class TfraAdjuntos : public QWidget
{
    Q_OBJECT

public:
    explicit TfraAdjuntos(QWidget *parent = nullptr);

    QString Adjunto(int AIndex) const;
    int Total() const;
    QStringList Rutas() const;
    // Appends a row, as a confirmed file choice does.
    void Agregar(const QString &ruta);

    void sbtAgregarClick();
    void sbtQuitarClick();
    void sbtTodosClick();

    QToolButton *sbtAgregar;
    QToolButton *sbtQuitar;
    QToolButton *sbtTodos;
    QListWidget *lvAdjuntos;

private:
    void ActualizarBotones();

    QMenu *ppAdjuntos;
};
