#pragma once

#include "uDatosCorreo.h"

#include <QWidget>

class QAction;
class QListView;
class QMenu;
class TmemCorreos;
namespace Mime {
struct Mailbox;
}

// One recipient list of the message window (To, CC or BCC): the recipients in an in-memory
// table shown as tiles "Name <address>", added, edited and removed through the address
// dialog or through calls. The current tile is the current row. It never touches a file.
class TfraDestinatarios : public QWidget
{
    Q_OBJECT
public:
    explicit TfraDestinatarios(QWidget *AOwner = nullptr);
    ~TfraDestinatarios() override;

    int Count() const;
    // A tile has the focus.
    bool Seleccionado() const;
    // The current row: address with A to Z lowered; row id and kind left unset.
    TDatosCorreo DatosCorreo() const;

    // Through the address dialog.
    void Agregar();
    // An empty address adds nothing; the address is kept as given.
    void Agregar(const QString &ANombre, const QString &ACorreo);
    void Agregar(const Mime::Mailbox &ACorreo);
    void Agregar(const TDatosCorreo &ADatosCorreo);
    // Name and address of every row of the other frame; no change event.
    void AgregarDesde(const TfraDestinatarios &fraDestinatarios);
    // The current row in the address dialog.
    void Editar();
    // The current row takes the values; nothing without rows; no change event.
    void Editar(const Mime::Mailbox &ACorreo);
    void Editar(const TDatosCorreo &ADatosCorreo);
    void Eliminar();
    // The row whose address is exactly ACorreo, letter case included.
    void Eliminar(const QString &ACorreo);
    void QuitarTodos();
    // Whether a row holds the address, ignoring letter case; that row becomes current.
    bool Existe(const QString &ACorreo);
    bool Existe(const Mime::Mailbox &ACorreo);
    // The address of row AIndex, which becomes current; out of range throws std::out_of_range.
    QString getItem(int AIndex);

    TDestinatariosChangeEvent OnDestinatariosChangeEvent() const { return FDestinatariosChangeEvent; }
    void setOnDestinatariosChangeEvent(TDestinatariosChangeEvent evento) { FDestinatariosChangeEvent = std::move(evento); }

protected:
    virtual void DoDestinatariosChange(TDestinatarioAccion ADestinatarioAccion);

private:
    int Actual() const;
    void IrA(int fila);
    void grdListaDBWEVDblClick();
    void ppDestinatariosPopup(const QPoint &donde);

    TmemCorreos *memCorreos;
    QListView *grdLista;
    QMenu *ppDestinatarios;
    QAction *mnAgregar;
    QAction *mnQuitar;
    QAction *mnQuitartodos;
    TDestinatariosChangeEvent FDestinatariosChangeEvent;
};
