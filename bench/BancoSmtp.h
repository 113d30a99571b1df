#pragma once

// Shared by the benchmarks: Postfix's smtp-sink on loopback and the printed figures.

#include "BancoInforme.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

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

} // namespace Banco
