#pragma once

#include "uCampaigns.h"

#include <QDateTime>
#include <QString>

// What the campaign list needs of one campaign file, read with two statements instead of
// loading every recipient.
struct TResumenCampaign
{
    TCampaignStatus Status = csPendiente;
    QDateTime Fecha;
    QString Base;
    int Total = 0;
    int Enviados = 0;
    int ParaSinEnviar = 0; // To rows still to send (TCampaign::TotalParaSinEnviar)

    // A file that is no campaign file (not SQLite, no tables, no campaign row) throws, with a
    // text for the user that names the file.
    static TResumenCampaign Leer(const QString &archivo);

private:
    static TResumenCampaign LeerArchivo(const QString &archivo);
};
