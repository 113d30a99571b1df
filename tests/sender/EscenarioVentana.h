#pragma once

// The sender's main window over a data folder made by the fixture library: a main database
// with accounts and options, and campaign files. The main database is closed again, as at
// start-up, so the window opens it itself when the user presses Enviar.

#include "Fixtures.h"
#include "MessageCapture.h"
#include "TempHome.h"
#include "VeloraFixture.h"

#include "dWexo.h"
#include "uAvisos.h"
#include "fMainWexo.h"
#include "uCampaigns.h"
#include "uLogEnvio.h"
#include "uPanelEstado.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <memory>

class EscenarioVentana
{
public:
    explicit EscenarioVentana(const Fixture::Datos &datos)
    {
        QDir().mkpath(dm.RutaCampaigns());
        resultado = Fixture::crear(dm, datos);
        dm.CerrarBase();
        ventana = std::make_unique<TfrmMainWexo>(dm);
        cajas.clear(); // the module's own notices at start
        QObject::connect(dm.Avisos(), &TAvisos::Mostrado, ventana.get(),
                         [this](const QString &, const QString &texto) { notificaciones << texto; });
    }

    // The fixture's campaigns get one day apart, oldest first, so the cards keep their order.
    void fechasEnOrden() const
    {
        for (int i = 0; i < resultado.campaigns.size(); ++i)
            Fixture::ejecutar(resultado.campaigns.at(i).archivo,
                              QStringLiteral("update Campaigns set Fecha = '2026-03-%1 09:30:00.000'")
                                  .arg(10 + i));
    }

    template <typename T>
    T *hijo(const char *nombre) const
    {
        return ventana->findChild<T *>(QLatin1String(nombre));
    }
    QString texto(const char *etiqueta) const { return hijo<QLabel>(etiqueta)->text(); }
    TPanelEstado *panel(int n) const { return ventana->findChild<TPanelEstado *>(QStringLiteral("sbVoskPanel%1").arg(n)); }
    bool activo(const char *boton) const { return hijo<QWidget>(boton)->isEnabled(); }
    // The texts of the notifications shown (no notification service in the tests: they show in
    // the notice window).
    QStringList avisos() const { return notificaciones; }
    TVentanaAviso *ventanaAviso() const { return dm.Avisos()->Ventana(); }

    TempHome home;
    MessageCapture cajas;
    TdmWexo dm;
    Fixture::Resultado resultado;
    std::unique_ptr<TfrmMainWexo> ventana;
    QStringList notificaciones;
};

// The one account of the tests, on a server of the test's choice.
inline Fixture::Cuenta cuentaVentas(const QString &servidor, quint16 puerto, int useTls = 0)
{
    Fixture::Cuenta cuenta;
    cuenta.nombre = QStringLiteral("Ventas");
    cuenta.correo = QStringLiteral("ventas@velora.test");
    cuenta.servidor = servidor;
    cuenta.puerto = puerto;
    cuenta.useTls = useTls;
    return cuenta;
}

// Recipients' rows of a campaign file: "address|Status".
inline QStringList estados(const QString &archivo)
{
    return Fixture::filas(archivo, QStringLiteral("select Correo, Status from Correos order by rowid"));
}
