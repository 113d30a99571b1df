#pragma once

// Shared by the benchmarks: a throw-away data folder with a campaign of many recipients,
// Postfix's smtp-sink on loopback, the process's peak memory and the printed figures.

#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace Banco {

// A benchmark's run may take a while; a run that takes longer than this has hung.
constexpr int LimiteEnvioMs = 3600 * 1000;

[[noreturn]] inline void fallar(const QString &mensaje)
{
    throw std::runtime_error(mensaje.toStdString());
}

inline quint16 puertoLibre()
{
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost, 0))
        fallar(QStringLiteral("No hay puerto libre en 127.0.0.1."));
    return servidor.serverPort();
}

// A Postfix program by name (they live in /usr/sbin, often outside PATH).
inline QString postfix(const QString &programa)
{
    const QString ruta = QStandardPaths::findExecutable(programa, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (ruta.isEmpty())
        fallar(QStringLiteral("Falta %1: instale el paquete postfix (scripts/install-deps.sh --bench).").arg(programa));
    return ruta;
}

// smtp-sink on 127.0.0.1 for the life of the object: accepts every mail and keeps nothing.
class SmtpSink
{
public:
    SmtpSink()
        : m_puerto(puertoLibre())
    {
        QStringList argumentos;
        if (::geteuid() == 0)
            argumentos << QStringLiteral("-u") << QStringLiteral("nobody"); // it will not run as root
        argumentos << QStringLiteral("127.0.0.1:%1").arg(m_puerto) << QStringLiteral("256");
        m_proceso.start(postfix(QStringLiteral("smtp-sink")), argumentos);
        if (!m_proceso.waitForStarted())
            fallar(QStringLiteral("smtp-sink no arrancó: %1").arg(m_proceso.errorString()));
        for (int intento = 0; intento < 100; ++intento) {
            QTcpSocket prueba;
            prueba.connectToHost(QHostAddress::LocalHost, m_puerto);
            if (prueba.waitForConnected(100))
                return;
            QThread::msleep(50);
        }
        fallar(QStringLiteral("smtp-sink no escucha en el puerto %1.").arg(m_puerto));
    }
    ~SmtpSink()
    {
        m_proceso.kill();
        m_proceso.waitForFinished();
    }
    quint16 puerto() const { return m_puerto; }

private:
    quint16 m_puerto;
    QProcess m_proceso;
};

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

// A main database with one account on `puerto` and campaign `nombre` of `destinatarios` To
// recipients, paced to send everything in one run. Returns the campaign file.
inline QString crearCampaign(TdmWexo &dm, const QString &nombre, int destinatarios, quint16 puerto = 25)
{
    Fixture::Datos datos;
    Fixture::Cuenta cuenta;
    cuenta.nombre = QStringLiteral("Banco");
    cuenta.correo = QStringLiteral("banco@velora.test");
    cuenta.servidor = QStringLiteral("127.0.0.1");
    cuenta.puerto = puerto;
    datos.cuentas << cuenta;
    datos.campaigns << Fixture::Campaign{nombre, 1, 0, 0};
    constexpr int SinLimite = 100000000;
    datos.opciones = {{QStringLiteral("Correos_Bloque"), SinLimite}, {QStringLiteral("Espera_Correos"), 0},
                      {QStringLiteral("Total_Correos_Dia"), SinLimite}, {QStringLiteral("Correos_Cambiar"), SinLimite}};
    const QString archivo = Fixture::crear(dm, datos).campaigns.first().archivo;
    multiplicar(archivo, destinatarios);
    dm.AbrirCuentas(true);
    return archivo;
}

// The process's peak resident memory (VmHWM), in MiB.
inline double picoMemoriaMiB()
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// One figure beside its target.
inline void informe(const char *que, double valor, const char *unidad, const QString &objetivo, bool cumple)
{
    std::printf("%-52s %12.1f %-10s objetivo: %-22s %s\n", que, valor, unidad, objetivo.toUtf8().constData(),
                cumple ? "CUMPLE" : "NO CUMPLE");
    std::fflush(stdout);
}

} // namespace Banco
