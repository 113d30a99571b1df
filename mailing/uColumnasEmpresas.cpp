/*
 * Describes the columns of table Empresas in table order, each with its stored name, value type,
 * text width and caption. ColumnasEmpresas joins fixed entries with two loops over the numbered
 * executives, and AnchosEmpresas derives its width lookup from that same list, so a column added
 * or resized there reaches both. Both results are function-local statics, filled at the first call
 * and handed out by reference from then on.
 */
#include "uColumnasEmpresas.h"

namespace {

// The name passes through QLatin1String, so keep it plain ASCII; accented text belongs in the
// caption, which arrives as a QString.
TColumnaEmpresa texto(const char *nombre, int ancho, const QString &etiqueta = {})
{
    return {QLatin1String(nombre), TTipoColumna::Texto, ancho, etiqueta};
}

TColumnaEmpresa otra(const char *nombre, TTipoColumna tipo, const QString &etiqueta = {})
{
    return {QLatin1String(nombre), tipo, 0, etiqueta};
}

} // namespace

const QList<TColumnaEmpresa> &ColumnasEmpresas()
{
    static const QList<TColumnaEmpresa> columnas = [] {
        QList<TColumnaEmpresa> c = {
            texto("RAZON_SOCIAL", 255, QStringLiteral("Razón social")),
            texto("RAZON_COMERCIAL", 200, QStringLiteral("Razón comercial")),
            texto("DIRECCION", 120, QStringLiteral("Dirección")),
            texto("COLONIA", 50, QStringLiteral("Colonia")),
            texto("CIUDAD_MUNICIPIO", 100, QStringLiteral("Ciudad / Municipio")),
            texto("ESTADO", 50, QStringLiteral("Estado")),
            texto("CP", 6),
            texto("RFC", 16),
            texto("TELEFONOS", 100, QStringLiteral("Teléfono (s)")),
            texto("WHATSAPP", 10, QStringLiteral("WhatsApp")),
            texto("URL", 100, QStringLiteral("Página web")),
            texto("REDES_SOCIALES", 255, QStringLiteral("Redes sociales")),
            texto("RAMO", 50, QStringLiteral("Ramo")),
            texto("GIRO", 255, QStringLiteral("Giro")),
            texto("TIPO_EMPRESA", 50, QStringLiteral("Tipo de empresa")),
            texto("SECTOR_EMPRESARIAL", 50, QStringLiteral("Sector empresarial")),
            texto("TAMAO_EMPRESA", 20, QStringLiteral("Tamaño de empresa")),
            otra("NUMERO_TRABAJADORES", TTipoColumna::Entero, QStringLiteral("Número de trabajadores")),
            otra("EXPORTADOR", TTipoColumna::Booleano, QStringLiteral("Exportador")),
            otra("IMPORTADOR", TTipoColumna::Booleano, QStringLiteral("Importador")),
        };
        // Five columns per executive, one executive after the other, because the list must follow
        // the table: EJECUTIVO_TITULO_1 to EJECUTIVO_EMAIL_1, then EJECUTIVO_TITULO_2 and so on.
        for (int n = 1; n <= 6; ++n) {
            const QString d = QString::number(n);
            const auto persona = [&](const char *grupo, int ancho, const QString &etiqueta) {
                // With grupo "TITULO" and n = 2 this adds the column EJECUTIVO_TITULO_2, captioned
                // "Título 2".
                c << TColumnaEmpresa{QStringLiteral("EJECUTIVO_%1_").arg(QLatin1String(grupo)) + d, TTipoColumna::Texto,
                                     ancho, etiqueta + u' ' + d};
            };
            persona("TITULO", 20, QStringLiteral("Título"));
            persona("NOMBRE", 50, QStringLiteral("Nombre"));
            persona("APELLIDO", 50, QStringLiteral("Apellido"));
            persona("PUESTO", 50, QStringLiteral("Puesto"));
            persona("EMAIL", 50, QStringLiteral("EMail"));
        }
        c << texto("CONTACTO_INFORMACION", 100, QStringLiteral("Información de contacto"))
          << otra("FECHA_ACTUALIZACION", TTipoColumna::FechaHora, QStringLiteral("Actualizado el"))
          << texto("ORIGEN", 100, QStringLiteral("Origen")) << texto("Color", 20)
          << otra("Calificacion", TTipoColumna::Entero);
        // These flags sit apart from the other executive columns and carry no caption, so Mostrar
        // falls back to the column name.
        for (int n = 1; n <= 6; ++n)
            c << TColumnaEmpresa{QStringLiteral("EJECUTIVO_EMAIL_STATUS_%1").arg(n), TTipoColumna::Booleano, 0, {}};
        c << texto("OBSERVACIONES", 2048);
        return c;
    }();
    return columnas;
}

const QHash<QString, int> &AnchosEmpresas()
{
    static const QHash<QString, int> anchos = [] {
        QHash<QString, int> a;
        for (const TColumnaEmpresa &columna : ColumnasEmpresas()) {
            // Keys are compared with case: "Color" is found, "COLOR" is not.
            if (columna.tipo == TTipoColumna::Texto)
                a.insert(columna.nombre, columna.ancho);
        }
        return a;
    }();
    return anchos;
}
