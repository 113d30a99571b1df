/*
 * Turns a pasted list of addresses into one run of StatusCorreo::Desactivar on the main database,
 * which the caller must have opened before. Each edit of the text is parsed to decide whether the
 * button is enabled; a click goes through DialogoCuentas::Proteger to Ejecutar, which parses the
 * text again and reports progress in the bar. Success closes the dialog with a positive result,
 * and an exception leaves it open.
 */
#include "fCambiarStatusMail.h"

#include "dVelora01.h"
#include "uDialogoCuentas.h"
#include "uFuncionesXE.h"
#include "uStatusCorreo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString TextoEspera = QStringLiteral("Escriba o pegue su lista de correos ");

} // namespace

TfrmCambiarStatusMail::TfrmCambiarStatusMail(TdmVelora01 &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , FDm(dm)
    , memCuentas(new QPlainTextEdit(this))
    , btnEjecutar(new QPushButton(QStringLiteral("Ejecutar"), this))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
    , pbrCuentas(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmCambiarStatusMail"));
    setWindowTitle(QStringLiteral("Cambiar status de correo elctrónico"));
    FondoBlanco(this);
    memCuentas->setObjectName(QStringLiteral("memCuentas"));
    btnEjecutar->setObjectName(QStringLiteral("btnEjecutar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    pbrCuentas->setObjectName(QStringLiteral("pbrCuentas"));
    memCuentas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memCuentas->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnEjecutar->setEnabled(false);
    // Push buttons inside a QDialog are auto-default unless told otherwise; turned off so that
    // Enter does not press one.
    btnEjecutar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    Esperar();
    pbrCuentas->setAlignment(Qt::AlignCenter);

    connect(memCuentas, &QPlainTextEdit::textChanged, this, &TfrmCambiarStatusMail::memCuentasPropertiesEditValueChanged);
    connect(btnEjecutar, &QPushButton::clicked, this, &TfrmCambiarStatusMail::btnEjecutarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *abajo = new QHBoxLayout;
    abajo->addWidget(pbrCuentas, 1);
    abajo->addWidget(btnEjecutar);
    abajo->addWidget(btnCancelar);
    auto *todo = new QVBoxLayout(this);
    todo->addWidget(memCuentas, 1);
    todo->addLayout(abajo);
    setFixedSize(520, 420);
}

void TfrmCambiarStatusMail::memCuentasPropertiesEditValueChanged()
{
    // The same parser as in Ejecutar, so the button is enabled only when a run would find at least
    // one address.
    btnEjecutar->setEnabled(!StatusCorreo::Direcciones(memCuentas->toPlainText()).isEmpty());
}

void TfrmCambiarStatusMail::btnEjecutarClick()
{
    // A failure leaves the database as it was and the dialog open, with the list to retry.
    DialogoCuentas::Proteger(&FDm, [this] { Ejecutar(); });
}

void TfrmCambiarStatusMail::Ejecutar()
{
    const QStringList direcciones = StatusCorreo::Direcciones(memCuentas->toPlainText());
    if (direcciones.isEmpty())
        return;
    pbrCuentas->setRange(0, int(direcciones.size()));
    pbrCuentas->setValue(0);
    // With 120 addresses and 30 done the bar reads "30 de 120".
    pbrCuentas->setFormat(QStringLiteral("%v de %m"));
    // Limits painting to about one repaint per 40 ms, since a repaint for each address could slow
    // down a long list. The call that reports the last address paints whatever the time, so the
    // bar ends full.
    QElapsedTimer reloj;
    reloj.start();
    try {
        StatusCorreo::Desactivar(FDm.Conexion(), direcciones, [&](int hechas) {
            pbrCuentas->setValue(hechas);
            // Painted at once, without running the event loop: no click can land mid-run,
            // so nothing can close the dialog or edit the list while the transaction is open.
            if (reloj.hasExpired(40) || hechas == direcciones.size()) {
                pbrCuentas->repaint();
                reloj.restart();
            }
        });
    } catch (...) {
        // Puts the prompt back in place of a partial count, then passes the exception on to
        // Proteger in btnEjecutarClick.
        Esperar();
        throw;
    }
    QApplication::beep();
    accept();
}

void TfrmCambiarStatusMail::Esperar()
{
    // The range must not be 0 to 0, which Qt shows as a moving busy bar; 0 to 1 with value 0 gives
    // an empty bar that can carry the prompt.
    pbrCuentas->setRange(0, 1);
    pbrCuentas->setValue(0);
    pbrCuentas->setFormat(TextoEspera);
}
