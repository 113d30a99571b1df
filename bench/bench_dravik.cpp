// 200 messages (20 KB of text and a 50 KB attachment) sent through the export EnviarMensaje
// of libDravikKorr.so, loaded with dlopen, one connection per message, to smtp-sink on
// loopback; beside it Python's smtplib sending the same message the same way.
#include "BancoSmtp.h"
#include "DravikKorr.h"

#include "db/Connection.h"
#include "db/Statement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

// Both senders take their count from here, the loop in main and the Python script through its
// arguments, but the printed labels spell out 200 and must be changed along with it.
constexpr int kMensajes = 200;

// Arguments are the port, the count, the text's path and the attachment's path. Both files are
// read before the clock starts; building each message and opening its connection fall inside it.
// Main parses the whole output as one number, so the script may print nothing but the seconds.
const char *const kPython = R"(
import sys, time, smtplib
from email.message import EmailMessage
port, n, texto, adjunto = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(texto, encoding="utf-8") as f: cuerpo = f.read()
with open(adjunto, "rb") as f: datos = f.read()
inicio = time.perf_counter()
for i in range(n):
    m = EmailMessage()
    m["From"] = "Banco <banco@dravik.test>"
    m["To"] = "destino@dravik.test"
    m["Subject"] = "Cotización de prueba"
    m.set_content(cuerpo)
    m.add_attachment(datos, maintype="application", subtype="pdf", filename="adjunto.pdf")
    with smtplib.SMTP("127.0.0.1", port) as s:
        s.send_message(m)
print(time.perf_counter() - inicio)
)";

QString escribir(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    // A short write counts as a failure too. The file is flushed and closed when f goes out of
    // scope, so the caller gets the path of a complete file.
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size())
        Banco::fallar(QStringLiteral("No se pudo escribir %1").arg(ruta));
    return ruta;
}

// Adds whole lines until the size is reached, then cuts to exactly that many bytes. A line takes
// 65 bytes, as ó and ñ take two each: for 20480 bytes, 316 lines give 20540 and the cut leaves
// "Estim" of the last. Another size could split an accented letter.
QByteArray textoDe(int bytes)
{
    const QByteArray linea = QStringLiteral("Estimado cliente, le enviamos la cotización del año en curso. ").toUtf8();
    QByteArray texto;
    while (texto.size() < bytes)
        texto += linea + '\n';
    texto.truncate(bytes);
    return texto;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    try {
        QTemporaryDir hogar;
        // Set before the library is loaded and before any data path is asked for, so that the
        // store opened below lies in the temporary folder and not among the user's own data.
        qputenv("HOME", QFile::encodeName(hogar.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(hogar.path() + QStringLiteral("/.config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(hogar.path() + QStringLiteral("/.local/share")));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        Banco::SmtpSink sink;

        const QString texto = escribir(hogar.filePath(QStringLiteral("texto.txt")), textoDe(20 * 1024));
        QByteArray binario(50 * 1024, '\0');
        // The fixed seed gives the same bytes in every run. The filling goes by 4-byte words,
        // 51200 / 4 = 12800, so the size must stay a multiple of four.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(binario.data()), binario.size() / 4);
        const QString adjunto = escribir(hogar.filePath(QStringLiteral("adjunto.pdf")), binario);

        void *biblioteca = dlopen(DRAVIKKORR_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!biblioteca)
            Banco::fallar(QString::fromLocal8Bit(dlerror()));
        const auto cuentaCorreo = reinterpret_cast<TFnCuentaCorreo>(dlsym(biblioteca, "CuentaCorreo"));
        {
            TDravikCuentaCorreo cuenta; // creates the store, then the account goes in
            TDravikCuentaCorreo *ref = &cuenta;
            cuentaCorreo(0, ref);
        }
        // The account is inserted between two loads of the library, so the load that sends comes
        // after the row is in the store.
        dlclose(biblioteca);
        {
            Db::Connection db;
            db.open(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                    + QStringLiteral("/DravikMailing.sdb"));
            Db::Statement q(db, QStringLiteral("insert into Cuenta (Nombre, Correo, Servidor, Puerto, Cifrado) "
                                               "values ('Banco', 'banco@dravik.test', '127.0.0.1', ?, -1)"));
            // The sink's port is chosen at run time, so it is bound instead of written in the
            // statement. The braces end the statement first and then its connection, before the
            // library is loaded again.
            q.bind(1, sink.puerto()).exec();
        }
        biblioteca = dlopen(DRAVIKKORR_PATH, RTLD_NOW | RTLD_LOCAL);
        const auto enviarMensaje = reinterpret_cast<TFnEnviarMensaje>(dlsym(biblioteca, "EnviarMensaje"));

        // The text is read before the clock starts, as in the Python script.
        QFile cuerpo(texto);
        cuerpo.open(QIODevice::ReadOnly);
        const QString contenido = QString::fromUtf8(cuerpo.readAll());
        QElapsedTimer reloj;
        reloj.start();
        for (int i = 0; i < kMensajes; ++i) {
            // A new message each turn, because recipients and attachments are appended and would
            // pile up in a reused one.
            TDravikMensaje mensaje;
            mensaje.setDe(QStringLiteral("Banco <banco@dravik.test>"));
            mensaje.Para() << QStringLiteral("destino@dravik.test");
            mensaje.setAsunto(QStringLiteral("Cotización de prueba"));
            mensaje.setContenido(contenido);
            mensaje.Adjuntos() << adjunto;
            QString resultado;
            enviarMensaje(&resultado, 0, &mensaje);
            // One failed message ends the benchmark through the exception, so a partial run never
            // prints a figure.
            if (resultado != QLatin1String("ok"))
                Banco::fallar(QStringLiteral("El envío %1 falló: %2").arg(i).arg(resultado));
        }
        // Read before the library is unloaded, which is therefore not counted.
        const double nuestro = reloj.nsecsElapsed() / 1e9;
        dlclose(biblioteca);

        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kPython),
                                                 QString::number(sink.puerto()), QString::number(kMensajes), texto,
                                                 adjunto});
        // A timeout and a non-zero exit both end here. Python's start-up is not in its figure,
        // since the script times itself.
        if (!python.waitForFinished(Banco::LimiteEnvioMs) || python.exitCode() != 0)
            Banco::fallar(QStringLiteral("smtplib falló: %1").arg(QString::fromUtf8(python.readAllStandardError())));
        const double referencia = python.readAllStandardOutput().trimmed().toDouble();

        Banco::informe("EnviarMensaje: 200 mensajes de 70 KB, una conexión c/u", nuestro, "s",
                       QStringLiteral("—"), true);
        Banco::informe("Python smtplib: los mismos 200 mensajes", referencia, "s", QStringLiteral("—"), true);
        // Below 1 the library is the faster: 1.4 s against 2.0 s gives 0.7, which still meets the
        // target. Missing it only changes the printed line; the exit code stays 0.
        const double razon = nuestro / referencia;
        Banco::informe("razón EnviarMensaje / smtplib", razon, "x", QStringLiteral("<= 0.7"), razon <= 0.7);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
