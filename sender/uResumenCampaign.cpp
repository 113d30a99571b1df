/*
 * Reads the figures of one campaign straight from its SQLite file. Leer runs LeerArchivo inside
 * the error translation; LeerArchivo opens the file, takes the campaign row first and then counts
 * the recipients, so a file without that row fails before any counting.
 */
#include "uResumenCampaign.h"

#include "dCampaigns.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Values.h"
#include "uErrorBase.h"

#include <QFileInfo>

TResumenCampaign TResumenCampaign::Leer(const QString &archivo)
{
    TResumenCampaign resumen;
    // resumen is assigned once LeerArchivo has returned, so a failed read leaves nothing half
    // filled.
    ErrorBase::Traducir(ErrorBase::TArchivo::Campaign, archivo, [&] { resumen = LeerArchivo(archivo); });
    return resumen;
}

TResumenCampaign TResumenCampaign::LeerArchivo(const QString &archivo)
{
    Db::Connection conexion;
    conexion.open(archivo, Db::Connection::OpenMode::ExistingOnly);
    TResumenCampaign resumen;
    {
        Db::Statement campaign(conexion, QStringLiteral("select Status, Fecha, Base from Campaigns order by rowid limit 1"));
        if (!campaign.next())
            throw ECampaignError(QStringLiteral("El archivo de campaña \"%1\" no tiene los datos de la campaña.")
                                     .arg(QFileInfo(archivo).fileName()));
        resumen.Status = TCampaignStatus(campaign.integer(0));
        resumen.Fecha = Db::Values::toDateTime(campaign.value(1));
        resumen.Base = campaign.text(2);
    }
    // One pass over the rows for the three counts.
    Db::Statement cuentas(conexion, QStringLiteral("select count(*), count(case when Status = ? then 1 end), "
                                                   "count(case when %1 then 1 end) from Correos")
                                        .arg(CondicionParaSinEnviar));
    // Parameters count from 1, result columns from 0. The pending condition is spliced in as SQL
    // text because a placeholder can only stand for a value.
    cuentas.bind(1, int(csEnviados));
    cuentas.next();
    resumen.Total = int(cuentas.integer(0));
    resumen.Enviados = int(cuentas.integer(1));
    resumen.ParaSinEnviar = int(cuentas.integer(2));
    return resumen;
}
