#include "uColumnasEmpresas.h"

const QHash<QString, int> &AnchosEmpresas()
{
    static const QHash<QString, int> anchos = [] {
        QHash<QString, int> a = {
            {QStringLiteral("RAZON_SOCIAL"), 255}, {QStringLiteral("RAZON_COMERCIAL"), 200},
            {QStringLiteral("DIRECCION"), 120}, {QStringLiteral("COLONIA"), 50},
            {QStringLiteral("CIUDAD_MUNICIPIO"), 100}, {QStringLiteral("ESTADO"), 50},
            {QStringLiteral("CP"), 6}, {QStringLiteral("RFC"), 16},
            {QStringLiteral("TELEFONOS"), 100}, {QStringLiteral("WHATSAPP"), 10},
            {QStringLiteral("URL"), 100}, {QStringLiteral("REDES_SOCIALES"), 255},
            {QStringLiteral("RAMO"), 50}, {QStringLiteral("GIRO"), 255},
            {QStringLiteral("TIPO_EMPRESA"), 50}, {QStringLiteral("SECTOR_EMPRESARIAL"), 50},
            {QStringLiteral("TAMAO_EMPRESA"), 20}, {QStringLiteral("CONTACTO_INFORMACION"), 100},
            {QStringLiteral("ORIGEN"), 100}, {QStringLiteral("Color"), 20},
            {QStringLiteral("OBSERVACIONES"), 2048},
        };
        for (int n = 1; n <= 6; ++n) {
            const QString d = QString::number(n);
            a.insert(QStringLiteral("EJECUTIVO_TITULO_") + d, 20);
            for (const char *grupo : {"NOMBRE", "APELLIDO", "PUESTO", "EMAIL"})
                a.insert(QStringLiteral("EJECUTIVO_%1_").arg(QLatin1String(grupo)) + d, 50);
        }
        return a;
    }();
    return anchos;
}
