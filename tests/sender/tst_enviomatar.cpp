// Sending runs in processes of their own: one killed while it waits between two mails, two
// on one campaign at once, and one whose system calls are traced to see each outcome reach
// the disk in time.
#include "SmtpPeer.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include "db/Connection.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

using Fixture::filas;

namespace {

constexpr int Destinatarios = 6;
const QString Pausa = QStringLiteral("Esperando 30 para el siguiente correo.");

// Reads the driver's output until `linea` shows; false when it ended first.
bool esperarLinea(QProcess &proceso, const QByteArray &linea, QByteArray &salida)
{
    if (!proceso.waitForStarted())
        return false;
    while (!salida.contains(linea)) {
        if (proceso.state() != QProcess::Running && proceso.bytesAvailable() == 0)
            return false;
        proceso.waitForReadyRead(1000);
        salida += proceso.readAllStandardOutput();
    }
    return true;
}

// One line of `strace -f -yy`: which thread, what call on which file, and whether it started,
// ended, or both.
struct Llamada
{
    QString funcion;
    QString archivo;   // the descriptor's path or socket as -yy shows it
    QByteArray texto;  // what the line shows of the data written
    bool inicio = true;
    bool fin = true;
    QString hilo;
};

QList<Llamada> leerTraza(const QString &archivo)
{
    static const QRegularExpression llamada(QStringLiteral("^(\\d+)\\s+(\\w+)\\(\\d+<(.*?)>(?:, | <unfinished|\\))(.*)$"));
    static const QRegularExpression reanudada(QStringLiteral("^(\\d+)\\s+<\\.\\.\\. (\\w+) resumed>"));
    QList<Llamada> llamadas;
    QFile traza(archivo);
    if (!traza.open(QIODevice::ReadOnly))
        return llamadas;
    while (!traza.atEnd()) {
        const QString linea = QString::fromUtf8(traza.readLine());
        if (const auto m = llamada.match(linea); m.hasMatch()) {
            Llamada l{m.captured(2), m.captured(3), m.captured(4).toUtf8(), true, true, m.captured(1)};
            l.fin = !linea.contains(QLatin1String("<unfinished ...>"));
            llamadas << l;
        } else if (const auto r = reanudada.match(linea); r.hasMatch()) {
            llamadas << Llamada{r.captured(2), QString(), QByteArray(), false, true, r.captured(1)};
        }
    }
    return llamadas;
}

} // namespace

class tst_EnvioMatar : public QObject
{
    Q_OBJECT

private slots:
    void matarDuranteLaPausa()
    {
        EntornoEnvio e;
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        const Fixture::Resultado hecho = crearDatosEnvio(e.dm, peer.port(), Destinatarios, 30, 1);
        const QString archivo = hecho.campaigns.first().archivo;
        const QStringList argumentos = {QStringLiteral("Promo"), QFileInfo(hecho.base).fileName()};

        // Killed in its first pause: one mail is out and written.
        QProcess primero;
        primero.start(QStringLiteral(ENVIO_DRIVER), argumentos);
        QByteArray salida;
        QVERIFY2(esperarLinea(primero, Pausa.toUtf8(), salida), (salida + primero.errorString().toUtf8()).constData());
        primero.kill();
        QVERIFY(primero.waitForFinished());
        QCOMPARE(peer.messages().size(), 1);
        QCOMPARE(filas(archivo, QStringLiteral("select count(*) from Correos where Status = 1")), QStringList({"1"}));

        Fixture::ejecutar(hecho.base, QStringLiteral("update Opciones set Espera_Correos = 0"));
        QProcess segundo;
        segundo.start(QStringLiteral(ENVIO_DRIVER), argumentos);
        QVERIFY(segundo.waitForFinished(240000));
        QCOMPARE(segundo.exitCode(), 0);

        QSet<QString> para;
        for (const SmtpPeer::Message &m : peer.messages()) {
            QVERIFY2(!para.contains(m.recipients.first()), qPrintable(m.recipients.first()));
            para.insert(m.recipients.first());
        }
        QCOMPARE(para.size(), Destinatarios);
        QCOMPARE(filas(archivo, QStringLiteral("select Tipo_Mail, Status, count(*) from Correos group by 1, 2")),
                 QStringList({"0|1|6", "1|0|1"}));
    }

    // A second process on the same campaign while the first one sends it: it refuses and
    // sends nothing, whatever it loaded.
    void dosProcesosUnaCampaign()
    {
        EntornoEnvio e;
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        const Fixture::Resultado hecho = crearDatosEnvio(e.dm, peer.port(), 3, 30);
        const QStringList argumentos = {QStringLiteral("Promo"), QFileInfo(hecho.base).fileName()};

        QProcess primero;
        primero.start(QStringLiteral(ENVIO_DRIVER), argumentos);
        QByteArray salida;
        QVERIFY2(esperarLinea(primero, Pausa.toUtf8(), salida), (salida + primero.readAllStandardError()).constData());
        QProcess segundo;
        segundo.start(QStringLiteral(ENVIO_DRIVER), argumentos);
        QVERIFY(segundo.waitForFinished(60000));
        const QByteArray otra = segundo.readAllStandardOutput();
        primero.kill();
        QVERIFY(primero.waitForFinished());

        QVERIFY2(otra.contains("Detenido: La campaña \"Promo\" ya se está enviando desde otro programa o equipo."),
                 otra.constData());
        QCOMPARE(peer.messages().size(), 1);
        QCOMPARE(filas(hecho.campaigns.first().archivo, QStringLiteral("select Status, count(*) from Correos group by 1")),
                 QStringList({"0|2", "1|1"}));
    }

    // Full paths to the campaign and the main database work; what keeps the run from starting
    // ends the program with its reason, never with an abort.
    void argumentos_data()
    {
        QTest::addColumn<QString>("campaign"); // "<archivo>" and "<base>" stand for the full paths
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("bloqueada");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("error");
        QTest::newRow("full paths") << "<archivo>" << "<base>" << false << 0 << "";
        QTest::newRow("campaign locked at load")
            << "Promo" << "Pruebas.sdb" << true << 3 << "Otro programa está usando el archivo de campaña \"Promo.cam\"";
        QTest::newRow("campaign outside its folder")
            << "/tmp/Promo.cam" << "Pruebas.sdb" << false << 3 << "La campaña \"/tmp/Promo.cam\" no está en la carpeta";
        QTest::newRow("missing main database")
            << "Promo" << "/tmp/no-existe/Otra.sdb" << false << 3 << "No se encontró la base de datos \"Otra.sdb\"";
    }

    void argumentos()
    {
        QFETCH(QString, campaign);
        QFETCH(QString, base);
        QFETCH(bool, bloqueada);
        QFETCH(int, codigo);
        QFETCH(QString, error);
        EntornoEnvio e;
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        const Fixture::Resultado hecho = crearDatosEnvio(e.dm, peer.port(), 2, 0);
        const QString archivo = hecho.campaigns.first().archivo;
        campaign.replace(QLatin1String("<archivo>"), archivo);
        base.replace(QLatin1String("<base>"), hecho.base);
        Db::Connection otro;
        if (bloqueada) {
            otro.open(archivo);
            otro.exec(QStringLiteral("begin exclusive"));
        }

        QProcess proceso;
        proceso.start(QStringLiteral(ENVIO_DRIVER), {campaign, base});
        QVERIFY(proceso.waitForFinished(120000));
        const QString errores = QString::fromUtf8(proceso.readAllStandardError());
        QCOMPARE(proceso.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proceso.exitCode(), codigo);
        QVERIFY2(errores.contains(error), qPrintable(errores));
        QCOMPARE(peer.messages().size(), codigo == 0 ? 2 : 0);
    }

    // No test can cut the power: the system calls show that every outcome is flushed to the
    // disk (an fdatasync of the log that starts after its commit) before the data of the mail
    // after the next one goes out.
    void resultadosEnElDisco()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed (scripts/install-deps.sh installs it)");
        EntornoEnvio e;
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        constexpr int Correos = 8;
        const Fixture::Resultado hecho = crearDatosEnvio(e.dm, peer.port(), Correos, 0);
        const QString traza = QDir(e.dm.RutaDocumentos()).filePath(QStringLiteral("traza.txt"));
        QProcess proceso;
        proceso.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-yy"),
                               QStringLiteral("-s"), QStringLiteral("24"), QStringLiteral("-o"), traza,
                               QStringLiteral("-e"), QStringLiteral("trace=fdatasync,fsync,pwrite64,write,sendto,sendmsg"),
                               QStringLiteral(ENVIO_DRIVER), QStringLiteral("Promo"), QFileInfo(hecho.base).fileName()});
        QVERIFY(proceso.waitForFinished(120000));
        QCOMPARE(proceso.exitCode(), 0);
        QCOMPARE(peer.messages().size(), Correos);

        // In order: the writes of each mail's data to the server, the log's commits, its flushes.
        const QString puerto = QStringLiteral("->127.0.0.1:%1]").arg(peer.port());
        static const QRegularExpression comando(QStringLiteral("^\"(EHLO|HELO|MAIL|RCPT|DATA|QUIT|RSET|AUTH)"));
        const QList<Llamada> llamadas = leerTraza(traza);
        QList<qsizetype> datos;          // index of each mail's data
        QList<qsizetype> commits;        // index of each write to the log
        QHash<QString, qsizetype> abiertas; // flush started, by thread
        QList<QPair<qsizetype, qsizetype>> flushes; // start and end
        for (qsizetype k = 0; k < llamadas.size(); ++k) {
            const Llamada &l = llamadas.at(k);
            const bool escritura = l.funcion == u"write" || l.funcion == u"sendto" || l.funcion == u"sendmsg";
            if (escritura && l.inicio && l.archivo.endsWith(puerto) && !comando.match(QString::fromUtf8(l.texto)).hasMatch())
                datos << k;
            else if (l.funcion == u"pwrite64" && l.archivo.endsWith(QLatin1String(".cam-wal")))
                commits << k;
            else if ((l.funcion == u"fdatasync" || l.funcion == u"fsync")
                     && (l.archivo.endsWith(QLatin1String(".cam-wal")) || !l.inicio)) {
                if (l.inicio && !l.fin)
                    abiertas.insert(l.hilo, k);
                else if (!l.inicio && abiertas.contains(l.hilo))
                    flushes << qMakePair(abiertas.take(l.hilo), k);
                else if (l.inicio)
                    flushes << qMakePair(k, k);
            }
        }
        QVERIFY2(datos.size() == Correos, qPrintable(QString::number(datos.size())));
        for (int j = 0; j + 2 < Correos; ++j) {
            // The outcome of mail j: the last log write before mail j + 1's data.
            qsizetype commit = -1;
            for (const qsizetype c : commits) {
                if (c > datos.at(j) && c < datos.at(j + 1))
                    commit = c;
            }
            QVERIFY2(commit >= 0, qPrintable(QStringLiteral("no outcome commit for mail %1").arg(j)));
            const bool asegurado = std::any_of(flushes.cbegin(), flushes.cend(), [&](const auto &f) {
                return f.first > commit && f.second < datos.at(j + 2);
            });
            QVERIFY2(asegurado, qPrintable(QStringLiteral("outcome of mail %1 not flushed in time").arg(j)));
        }
    }
};

QTEST_MAIN(tst_EnvioMatar)
#include "tst_enviomatar.moc"
