/*
 * Builds a link from a scheme combo and an address field and shows the result in a label, which
 * doubles as the dialog's stored answer. Changes to either control go through ActualizarURL, which
 * rewrites the label and switches the accept button; URL() then just reads the label back.
 */
#include "fEnlace.h"

#include "uFuncionesXE.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmEnlace::TfrmEnlace(QWidget *owner)
    : QDialog(owner)
    , cmbTipo(new QComboBox(this))
    , txtURL(new QLineEdit(this))
    , lblURL(new QLabel(this))
    , btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frmEnlace"));
    setWindowTitle(QStringLiteral("Enlace o hipertexto"));
    FondoBlanco(this);

    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    // Editable only so that the Delete key can empty it; the list gives the schemes.
    cmbTipo->setEditable(true);
    cmbTipo->setInsertPolicy(QComboBox::NoInsert);
    cmbTipo->addItems({QStringLiteral("http://"), QStringLiteral("https://"), QStringLiteral("mailto:")});
    cmbTipo->setCurrentIndex(0);
    cmbTipo->lineEdit()->setReadOnly(true);
    cmbTipo->lineEdit()->installEventFilter(this);
    cmbTipo->installEventFilter(this);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setPlaceholderText(QStringLiteral("Enlace de pagina o correo electrónico"));
    lblURL->setObjectName(QStringLiteral("lblURL"));
    // Plain text, or Qt could take a typed address that looks like markup for rich text and render
    // it.
    lblURL->setTextFormat(Qt::PlainText);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnAceptar->setDefault(true);
    btnAceptar->setEnabled(false);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto *rejilla = new QGridLayout(this);
    rejilla->addWidget(new QLabel(QStringLiteral("Enlace:"), this), 0, 0);
    rejilla->addWidget(cmbTipo, 0, 1);
    rejilla->addWidget(txtURL, 0, 2);
    rejilla->addWidget(lblURL, 1, 1, 1, 2);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);
    rejilla->addLayout(botones, 2, 0, 1, 3);
    rejilla->setColumnStretch(2, 1);
    cmbTipo->setMinimumWidth(110);
    resize(645, 92);

    connect(cmbTipo, &QComboBox::currentTextChanged, this, &TfrmEnlace::ActualizarURL);
    connect(txtURL, &QLineEdit::textChanged, this, &TfrmEnlace::ActualizarURL);
    connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    txtURL->setFocus();
}

QString TfrmEnlace::URL() const
{
    return lblURL->text();
}

void TfrmEnlace::setURL(const QString &url)
{
    // Goes into the address field alone; the change signal then has ActualizarURL refresh the
    // label and the button.
    txtURL->setText(url);
}

bool TfrmEnlace::eventFilter(QObject *objeto, QEvent *evento)
{
    // The filter sits on the combo and on its line edit, so Delete is caught whichever of the two
    // gets the key; in txtURL the key keeps its normal use. With the scheme emptied, the address
    // stands alone as the link.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Delete) {
        cmbTipo->setCurrentIndex(-1);
        cmbTipo->setEditText(QString());
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmEnlace::ActualizarURL()
{
    const QString esquema = cmbTipo->currentText();
    const QString direccion = txtURL->text();
    lblURL->setText(direccion.contains(esquema) ? direccion : esquema + direccion);
    btnAceptar->setEnabled(!direccion.isEmpty());
}
