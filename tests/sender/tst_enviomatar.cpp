// A sending process killed while it waits between two mails: the next run sends every
// remaining recipient once, and no mail the server accepted goes out again.
#include "SmtpPeer.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

using Fixture::filas;

namespace {

constexpr int Destinatarios = 6;
const QString Pausa = QStringLiteral("Esperando 30 para el siguiente correo.");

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
        Fixture::Datos datos;
        Fixture::Cuenta cuenta;
        cuenta.nombre = QStringLiteral("Cuenta A");
        cuenta.correo = QStringLiteral("a@velora.test");
        cuenta.servidor = QStringLiteral("127.0.0.1");
        cuenta.puerto = peer.port();
        datos.cuentas << cuenta;
        datos.campaigns << Fixture::Campaign{QStringLiteral("Promo"), Destinatarios, 1, 0};
        datos.opciones = {{QStringLiteral("Correos_Bloque"), 100}, {QStringLiteral("Espera_Correos"), 30},
                          {QStringLiteral("Correos_Cambiar"), 100}};
        const Fixture::Resultado hecho = Fixture::crear(e.dm, datos);
        const QString archivo = hecho.campaigns.first().archivo;
        const QStringList argumentos = {QStringLiteral("Promo"), datos.base};

        // Killed in its first pause: one mail is out and written.
        QProcess primero;
        primero.start(QStringLiteral(ENVIO_DRIVER), argumentos);
        QVERIFY2(primero.waitForStarted(), qPrintable(primero.errorString()));
        QByteArray salida;
        while (!salida.contains(Pausa.toUtf8())) {
            QVERIFY2(primero.state() == QProcess::Running || primero.bytesAvailable() > 0,
                     salida.constData());
            primero.waitForReadyRead(1000);
            salida += primero.readAllStandardOutput();
        }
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
};

QTEST_MAIN(tst_EnvioMatar)
#include "tst_enviomatar.moc"
