#include "uFuncionesXE.h"

#include "uCursorAplicacion.h"

#include "process/ProcessList.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPalette>
#include <QWidget>

void CursorEspera()
{
    PonerCursorAplicacion(Qt::WaitCursor);
    QCoreApplication::processEvents();
}

void CursorNormal()
{
    QuitarCursorAplicacion();
    QCoreApplication::processEvents();
}

void FondoBlanco(QWidget *ventana)
{
    ventana->setAutoFillBackground(true);
    QPalette blanco = ventana->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    ventana->setPalette(blanco);
}

namespace {

// "#.##" of bytes / divisor: integer arithmetic, so halves such as 1.125 round up exactly
// (printf would round them to even) and huge counts cannot overflow.
QString dosDecimales(qint64 bytes, qint64 divisor)
{
    const bool negativo = bytes < 0;
    const quint64 valor = negativo ? 0 - static_cast<quint64>(bytes) : static_cast<quint64>(bytes);
    const quint64 d = static_cast<quint64>(divisor);
    quint64 enteros = valor / d;
    quint64 centesimas = ((valor % d) * 100 + d / 2) / d;
    if (centesimas == 100) {
        ++enteros;
        centesimas = 0;
    }
    QString texto = enteros > 0 ? QString::number(enteros) : QString();
    if (centesimas > 0) {
        const QString decimales = QString::number(centesimas).rightJustified(2, QLatin1Char('0'));
        texto += QLocale().decimalPoint() + (decimales.endsWith(QLatin1Char('0')) ? decimales.left(1) : decimales);
    }
    return negativo && !texto.isEmpty() ? QStringLiteral("-") + texto : texto;
}

} // namespace

QString FormatoBytes(qint64 bytes)
{
    constexpr qint64 KB = 1024;
    constexpr qint64 MB = 1024 * KB;
    constexpr qint64 GB = 1024 * MB;
    if (bytes > GB)
        return dosDecimales(bytes, GB) + QStringLiteral(" GB");
    if (bytes > MB)
        return dosDecimales(bytes, MB) + QStringLiteral(" MB");
    if (bytes > KB)
        return dosDecimales(bytes, KB) + QStringLiteral(" KB");
    return dosDecimales(bytes, 1) + QStringLiteral(" bytes");
}

namespace {

QString mayusculasAscii(QString texto)
{
    for (QChar &c : texto) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return texto;
}

bool coincideNombre(const QString &ejecutable, const QString &buscado)
{
    const QString ruta = mayusculasAscii(ejecutable);
    const QString nombre = ruta.mid(ruta.lastIndexOf(u'/') + 1);
    return nombre == buscado || ruta == buscado;
}

} // namespace

bool TerminarProceso(const QString &nombre)
{
    const QString buscado = mayusculasAscii(nombre);
    bool resultado = false;
    for (const Process::Entry &proceso : Process::ownProcesses()) {
        if (!coincideNombre(proceso.executable, buscado))
            continue;
        resultado = Process::terminate(proceso.pid, [&](const Process::Entry &ahora) {
            return coincideNombre(ahora.executable, buscado);
        });
    }
    return resultado;
}
