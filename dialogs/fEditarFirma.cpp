/*
 * Edits one named signature in the shared HTML editor frame, cut down to its rich view. setNombre
 * fills the name and loads the stored file if there is one. Accepting resolves the name to a path
 * through the Firmas store, refuses an empty document and saves; the dialog closes positively only
 * after the save has returned.
 */
#include "fEditarFirma.h"

#include "dVelora01.h"
#include "fHTMLEditor.h"
#include "uFirmas.h"
#include "uFuncionesXE.h"
#include "uMyMessage.h"
#include "uNombreArchivo.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TfrmEditarFirma::TfrmEditarFirma(TdmVelora01 &dm, QWidget *parent)
    : QDialog(parent)
    , FDm(dm)
    , txtFirma(new QLineEdit)
    , FfraHTML(new TfraHTMLEditor)
    , btnAceptar(new QPushButton(QStringLiteral("Aceptar")))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar")))
{
    setObjectName(QStringLiteral("frmEditarFirma"));
    setWindowTitle(QStringLiteral("Editar firma"));
    FondoBlanco(this);

    txtFirma->setObjectName(QStringLiteral("txtFirma"));
    txtFirma->setPlaceholderText(QStringLiteral("Nombhre de la firma"));
    FfraHTML->setObjectName(QStringLiteral("fraHTML"));
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Keeps Enter in the name box from pressing a button and ending the edit early.
    btnAceptar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    connect(btnAceptar, &QPushButton::clicked, this, &TfrmEditarFirma::btnAceptarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // A signature is edited in the rich view only: no file dialogs, source, log or lists.
    for (const char *nombre : {"btnAbrirPlantilla", "btnGuardarPlantilla", "btnLOG", "btnHTML", "splHTML", "cmbFirmas",
                               "cmbCampos"}) {
        // The controls are looked up by object name, so a control renamed in the frame would no
        // longer be hidden. A null result is skipped: qobject_cast gives null for it, and so does
        // the test in the last branch.
        QWidget *control = FfraHTML->Control(QLatin1String(nombre));
        // The splitter holds the document itself: only its bar and the source pane go.
        if (auto *divisor = qobject_cast<QSplitter *>(control)) {
            // A splitter has as many handles as widgets; handle 0 is never visible in Qt, so
            // hiding it too does no harm.
            for (int i = 0; i < divisor->count(); ++i)
                divisor->handle(i)->hide();
            if (QWidget *panel = FfraHTML->Control(QStringLiteral("pnlHTML")))
                panel->hide();
        } else if (control) {
            control->hide();
        }
    }
    // Working copies of pictures go to the pictures folder, never the process's current one.
    FfraHTML->setRutaImagenes(FDm.RutaImagenes());

    auto *arriba = new QHBoxLayout;
    arriba->setContentsMargins(8, 8, 8, 0);
    arriba->addWidget(txtFirma);
    auto *abajo = new QHBoxLayout;
    abajo->setContentsMargins(8, 0, 8, 8);
    abajo->addStretch();
    abajo->addWidget(btnAceptar);
    abajo->addWidget(btnCancelar);
    // The controls were created without a parent. Installing this layout on the dialog makes them
    // its children, which also means that the dialog frees them.
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addLayout(arriba);
    todo->addWidget(FfraHTML, 1);
    todo->addLayout(abajo);
    setFixedSize(820, 520); // a fixed dialog border
}

// A name without a file on disk still goes into the name box and leaves the editor as it was, so a
// new signature can be started under that name.
void TfrmEditarFirma::setNombre(const QString &nombre)
{
    const QString archivo = nombre.isEmpty() ? QString() : ArchivoDe(*FDm.Firmas(), nombre);
    txtFirma->setText(nombre);
    if (!archivo.isEmpty() && QFileInfo::exists(archivo))
        FfraHTML->CargarHTML(archivo);
}

void TfrmEditarFirma::btnAceptarClick()
{
    const QString nombre = txtFirma->text();
    if (nombre.isEmpty()) {
        FDm.msg()->ShowMsgError(QStringLiteral("Indique el nombre de la firma"));
        return;
    }
    QString error;
    const QString archivo = FDm.Firmas()->Archivo(nombre, &error);
    // An empty path means that the store refused the name; the reason comes back in error, and the
    // focus returns to the box where it can be corrected.
    if (archivo.isEmpty()) {
        FDm.msg()->ShowMsgError(error);
        txtFirma->setFocus();
        return;
    }
    // Tested before saving, so an empty document does not replace a signature already stored under
    // that name.
    if (FfraHTML->Vacio()) {
        FDm.msg()->ShowMsgError(QStringLiteral("La firma no puede estar vacia"));
        return;
    }
    // A save that fails shows its error in the frame's status bar and keeps the window open.
    bool guardado = false;
    // An exception in GuardarHTML skips the assignment after it, so guardado stays false and
    // accept() is not reached.
    FfraHTML->Proteger([&] {
        FfraHTML->GuardarHTML(archivo);
        guardado = true;
    });
    if (guardado)
        accept();
}
