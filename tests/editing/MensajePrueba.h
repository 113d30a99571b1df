#pragma once

// Shared by the message-window tests: a data module that records its notifications, a
// throw-away data folder, and a new campaign composed through the window's own controls.

#include "EditorPrueba.h"
#include "MessageCapture.h"
#include "TempHome.h"

#include "fDestinatarios.h"
#include "fDireccion.h"
#include "fEditarMail.h"
#include "uCampaigns.h"
#include "uVentanasCampaignQt.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace MensajePrueba {

// Notifications are recorded.
template <typename Base>
class ConAvisos : public Base
{
public:
    using Base::MostrarNotificacion;
    void MostrarNotificacion(const QString &name, const QString &body) override { avisos << name + u'|' + body; }
    QStringList avisos;
};

// A file of exactly `bytes` bytes.
inline QString archivo(const QString &ruta, qint64 bytes)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(bytes, 'x')) != bytes)
        qFatal("file not written");
    return ruta;
}

// The address dialog, answered with these values and "Aceptar".
inline void direccion(const QString &nombre, const QString &correo, const QString &razonSocial = {})
{
    EditorPrueba::responder([=](QWidget *w) {
        auto *d = qobject_cast<TfrmDireccion *>(w);
        d->setNombre(nombre);
        d->setCorreo(correo);
        d->setRazonSocial(razonSocial);
        d->findChild<QPushButton *>(QStringLiteral("btnAceptar"))->click();
    });
}

// To (one through the dialog, one by text), CC and BCC, a subject, a body with a merge tag and
// two pictures, two attachments. The files go to `carpeta`.
inline void componer(TfrmEditarMail &v, const QString &carpeta, const QString &asunto)
{
    using namespace EditorPrueba;
    direccion(QStringLiteral("Ana López"), QStringLiteral("ana@velora.test"), QStringLiteral("Peñasco S.A."));
    v.findChild<QPushButton *>(QStringLiteral("btnPara"))->click();
    QVERIFY(v.AddPara(QStringLiteral("Beto Ruiz <x@y>"), QStringLiteral("Beto Ruiz <Beto@Velora.test>")));
    QVERIFY(v.AddCC(QString(), QStringLiteral("copia@velora.test")));
    QVERIFY(v.AddCCO(QStringLiteral("Oculto"), QStringLiteral("oculto@velora.test")));
    auto *txtAsunto = v.findChild<QLineEdit *>(QStringLiteral("txtAsunto"));
    teclear(txtAsunto, asunto);
    emit txtAsunto->editingFinished();
    TfraHTMLEditor &marco = *v.fraHTMLEditor();
    red(marco)->setFocus();
    escribir(marco, QStringLiteral("Estimado [NOMBRE]: nuestra promoción de otoño. "));
    marco.InsertarImagen(imagen(carpeta + QStringLiteral("/logo.png"), QColor(30, 90, 200), QSize(40, 24)));
    escribir(marco, QStringLiteral(" y "));
    marco.InsertarImagen(imagen(carpeta + QStringLiteral("/sello.jpg"), QColor(220, 120, 20), QSize(16, 16), "JPG"));
    QVERIFY(v.AgregarAdjunto(archivo(carpeta + QStringLiteral("/Catálogo.pdf"), 2000)));
    QVERIFY(v.AgregarAdjunto(archivo(carpeta + QStringLiteral("/precios.txt"), 300)));
}

} // namespace MensajePrueba
