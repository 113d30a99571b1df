#include "uStatusCorreo.h"

#include "db/Statement.h"
#include "db/Transaction.h"

#include <QRegularExpression>

#include <array>
#include <memory>

namespace StatusCorreo {

namespace {

constexpr int Personas = 6;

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
    // Column names come from the person number only; the address is always a bound value.
    std::array<std::unique_ptr<Db::Statement>, Personas> cambios;
    for (int n = 1; n <= Personas; ++n) {
        cambios[n - 1] = std::make_unique<Db::Statement>(
            base, QStringLiteral("update Empresas set EJECUTIVO_EMAIL_STATUS_%1 = 0 where EJECUTIVO_EMAIL_%1 = ?").arg(n));
    }
    int hechas = 0;
    for (const QString &direccion : direcciones) {
        for (const auto &cambio : cambios)
            cambio->bind(1, direccion).exec();
        if (avance)
            avance(++hechas);
    }
    transaccion.commit();
}

} // namespace StatusCorreo
