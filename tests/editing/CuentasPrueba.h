#pragma once

#include "Fixtures.h"
#include "VeloraFixture.h"

#include "dBase.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "uCuentas.h"
#include "uVentanasCuentasQt.h"

#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QAbstractButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// A module on a fresh main database in a throw-away home, with the account dialogs installed.
// Message boxes are recorded and answered, never shown.
struct EscenaCuentas
{
    explicit EscenaCuentas(TSondaCuenta::Destino destino = {})
    {
        Fixtures::createMainDatabase(base);
        e.dm.AbrirBase(base);
        e.dm.Cuentas()->setVentanas(std::make_unique<TVentanasCuentasQt>(std::move(destino)));
        e.cajas.clear(); // the module's own notices at start
    }

    TdmBase *dm() { return &e.dm; }
    TCuentas *cuentas() { return e.dm.Cuentas(); }
    MessageCapture &cajas() { return e.cajas; }
    void exec(const QString &sql) { e.dm.Conexion().exec(sql); }
    // One column of the account with this rowid, read straight from the file.
    QVariant columna(qint64 id, const QString &nombre)
    {
        Db::Statement q(e.dm.Conexion(), QStringLiteral("select %1 from Cuentas where rowid = ?").arg(nombre));
        q.bind(1, id);
        return q.next() ? q.value(0) : QVariant();
    }
    int total()
    {
        Db::Statement q(e.dm.Conexion(), QStringLiteral("select count(*) from Cuentas"));
        q.next();
        return int(q.integer(0));
    }

    Fixture::Entorno e;
    const QString base = e.home.dataFolder() + QStringLiteral("Pruebas.sdb");
};

// A control of a dialog by its name; a missing one ends the test run.
template <typename T = QWidget>
T *hijo(QWidget *padre, const char *nombre)
{
    T *control = padre->findChild<T *>(QLatin1String(nombre));
    if (!control)
        qFatal("no control %s", nombre);
    return control;
}

inline void pulsar(QWidget *padre, const char *nombre)
{
    QTest::mouseClick(hijo<QAbstractButton>(padre, nombre), Qt::LeftButton);
}

// Runs `accion` on the next modal dialog of class T as soon as it shows; the caller then
// opens it (and blocks in its modal loop, as a user's program would).
template <typename T>
void cuandoAbra(std::function<void(T *)> accion)
{
    auto *reloj = new QTimer(qApp);
    reloj->setInterval(5);
    QObject::connect(reloj, &QTimer::timeout, reloj, [reloj, accion] {
        auto *dialogo = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialogo || !dialogo->isVisible())
            return;
        reloj->stop();
        reloj->deleteLater();
        accion(dialogo);
    });
    reloj->start();
}

// A port of this machine where nothing listens: connections are refused at once.
inline quint16 puertoCerrado()
{
    QTcpServer libre;
    libre.listen(QHostAddress::LocalHost);
    return libre.serverPort();
}

// A server that takes connections and never says a word: an SMTP client waits for its greeting
// until its time-out. Its connections close with it.
class ServidorMudo
{
public:
    ServidorMudo() { m_servidor.listen(QHostAddress::LocalHost); }
    quint16 puerto() const { return m_servidor.serverPort(); }
    bool conectado() const { return m_servidor.hasPendingConnections(); }

private:
    QTcpServer m_servidor;
};

// Trusts the CA of a TLS peer for as long as it lives.
class ConfiarEn
{
public:
    explicit ConfiarEn(const QString &ca)
    {
        if (!ca.isEmpty())
            qputenv("SSL_CERT_FILE", QFile::encodeName(ca));
    }
    ~ConfiarEn() { qunsetenv("SSL_CERT_FILE"); }
    ConfiarEn(const ConfiarEn &) = delete;
    ConfiarEn &operator=(const ConfiarEn &) = delete;
};
