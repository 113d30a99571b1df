#include "uStatusCorreo.h"

#include "db/Statement.h"
#include "db/Transaction.h"

#include <QRegularExpression>

namespace StatusCorreo {

namespace {

constexpr int Personas = 6;
// Addresses per statement: each statement scans Empresas once, so a long list costs a few
// scans per hundred addresses instead of six per address.
constexpr qsizetype PorTanda = 100;

// Column names come from the person number only; the addresses are always bound values.
QString Cambio(int persona, qsizetype direcciones)
{
    QStringList marcas(direcciones, QStringLiteral("?"));
    return QStringLiteral("update Empresas set EJECUTIVO_EMAIL_STATUS_%1 = 0 where EJECUTIVO_EMAIL_%1 in (%2)")
        .arg(persona)
        .arg(marcas.join(u','));
}

} // namespace

QStringList Direcciones(const QString &lista)
{
    QStringList direcciones;
    static const QRegularExpression finDeLinea(QStringLiteral("\r\n|\n|\r|\u2029"));
    for (const QString &linea : lista.split(finDeLinea)) {
        if (!linea.trimmed().isEmpty())
            direcciones << linea;
    }
    return direcciones;
}

void Desactivar(Db::Connection &base, const QStringList &direcciones, const std::function<void(int)> &avance)
{
    Db::Transaction transaccion(base);
    for (qsizetype desde = 0; desde < direcciones.size(); desde += PorTanda) {
        const QStringList tanda = direcciones.mid(desde, PorTanda);
        for (int persona = 1; persona <= Personas; ++persona) {
            Db::Statement cambio(base, Cambio(persona, tanda.size()));
            for (int i = 0; i < tanda.size(); ++i)
                cambio.bind(i + 1, tanda[i]);
            cambio.exec();
        }
        if (avance)
            avance(int(desde + tanda.size()));
    }
    transaccion.commit();
}

} // namespace StatusCorreo
