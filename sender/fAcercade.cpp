/*
 * Builds the whole about dialog in its constructor: title, version text taken from the dm passed
 * in, a two-column tree and a close button, stacked in one vertical layout.
 */
#include "fAcercade.h"

#include "dBase.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmAcercade::TfrmAcercade(const TdmBase &dm, QWidget *parent)
    : QDialog(parent)
    , lblTitulo(new QLabel(QLatin1String(NombreProducto), this))
    , lblVersion(new QLabel(this))
    , lvwAcercade(new QTreeWidget(this))
    , btnCerrar(new QPushButton(QStringLiteral("Cerrar"), this))
{
    setObjectName(QStringLiteral("frmAcercade"));
    setWindowTitle(QLatin1String(NombreProducto));
    resize(645, 309);

    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont grande = lblTitulo->font();
    // Scales the font the style gave the label, so a 9 point default becomes an 18 point title.
    grande.setPointSizeF(grande.pointSizeF() * 2);
    grande.setBold(true);
    lblTitulo->setFont(grande);

    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    try {
        // Caught inside the constructor, a failing Version() costs only this label and the dialog
        // still opens.
        lblVersion->setText(dm.Version());
    } catch (const std::exception &) {
        lblVersion->hide(); // a program without its version stamp: nothing to show
    }

    lvwAcercade->setObjectName(QStringLiteral("lvwAcercade"));
    lvwAcercade->setColumnCount(2);
    lvwAcercade->setHeaderHidden(true);
    lvwAcercade->setFrameShape(QFrame::NoFrame);
    lvwAcercade->setRootIsDecorated(false);
    lvwAcercade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwAcercade->setMouseTracking(true); // hot tracking
    lvwAcercade->setColumnWidth(0, 150);
    lvwAcercade->header()->setStretchLastSection(true); // the second column takes the rest

    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    // Enter presses this button and accepts; Escape goes through QDialog's own reject.
    btnCerrar->setDefault(true);
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::accept);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnCerrar);
    // Being given the dialog installs the layout on it, and the button row joins it below, so
    // neither needs deleting.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitulo);
    layout->addWidget(lblVersion);
    layout->addWidget(lvwAcercade, 1);
    layout->addLayout(botones);
}
