#pragma once

// Shared by the sender's benchmarks: a throw-away data folder with a campaign of many
// recipients and the process's peak memory; smtp-sink and the figures come from BancoSmtp.h.

#include "BancoSmtp.h"
#include "PicoMemoria.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include <QElapsedTimer>
#include <QFile>

namespace Banco {

// Grows the campaign file to `n` To recipients (para1 to para<n>) in one statement, copying the
// person of its first To row: quicker and lighter than building them in memory.
inline void multiplicar(const QString &archivo, int n)
{
    Fixture::ejecutar(archivo, QStringLiteral(
        "with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) "
        "insert into Correos (Tipo_Mail, Titulo, Nombre, Apellido, Correo, Puesto, Status, Giro, Razon_Social, "
        "Razon_Comercial) "
        "select 0, p.Titulo, p.Nombre, 'Peña ' || i, 'para' || i || '@velora.test', p.Puesto, 0, p.Giro, "
        "'Empresa ' || i || ' S.A. de C.V.', 'Empresa ' || i "
        "from n, (select * from Correos where Tipo_Mail = 0 order by rowid limit 1) p").arg(n));
}

// A main database with one account on `puerto` and the campaigns `nombres`, each of
// `destinatarios` To recipients, paced to send everything in one run. Returns the campaign files.
inline QStringList crearCampaigns(TdmWexo &dm, const QStringList &nombres, int destinatarios, quint16 puerto = 25)
{
    Fixture::Datos datos;
    datos.cuentas << cuentaLocal(QStringLiteral("Banco"), QStringLiteral("banco@velora.test"), puerto);
    for (const QString &nombre : nombres)
        datos.campaigns << Fixture::Campaign{nombre, 1, 0, 0};
    constexpr int SinLimite = 100000000;
    datos.opciones = {{QStringLiteral("Correos_Bloque"), SinLimite}, {QStringLiteral("Espera_Correos"), 0},
                      {QStringLiteral("Total_Correos_Dia"), SinLimite}, {QStringLiteral("Correos_Cambiar"), SinLimite}};
    QStringList archivos;
    for (const Fixture::CampaignCreada &creada : Fixture::crear(dm, datos).campaigns) {
        multiplicar(creada.archivo, destinatarios);
        archivos << creada.archivo;
    }
    dm.AbrirCuentas(true);
    return archivos;
}

inline QString crearCampaign(TdmWexo &dm, const QString &nombre, int destinatarios, quint16 puerto = 25)
{
    return crearCampaigns(dm, {nombre}, destinatarios, puerto).first();
}

} // namespace Banco
