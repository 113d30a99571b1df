// A small host of libDravikKorr.so: loads it by file name at run time and calls one export
// from its command line.
//   dravik-host [--biblioteca <ruta>] configurar | nuevo | cuenta
//   dravik-host [--biblioteca <ruta>] enviar <para> <asunto> [<adjunto>...]
#include "DravikKorr.h"
#include "localizer/IniTranslator.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <dlfcn.h>

namespace {

QTextStream &salida()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &errores()
{
    static QTextStream s(stderr);
    return s;
}

int uso()
{
    errores() << "Uso: dravik-host [--biblioteca <ruta>] configurar | nuevo | cuenta\n"
                 "     dravik-host [--biblioteca <ruta>] enviar <para> <asunto> [<adjunto>...]\n";
    return 2;
}

template <typename Fn>
Fn buscar(void *biblioteca, const char *nombre)
{
    auto *fn = reinterpret_cast<Fn>(dlsym(biblioteca, nombre));
    if (!fn)
        errores() << "La biblioteca no exporta " << nombre << '\n';
    return fn;
}

int ejecutar(void *biblioteca, const QStringList &args)
{
    const QString orden = args.value(0);
    if (orden == QLatin1String("configurar")) {
        const auto configurar = buscar<TFnConfigurarCorreo>(biblioteca, "ConfigurarCorreo");
        if (!configurar)
            return 1;
        configurar(0);
        return 0;
    }
    if (orden == QLatin1String("nuevo")) {
        const auto nuevo = buscar<TFnNuevoMensaje>(biblioteca, "NuevoMensaje");
        if (!nuevo)
            return 1;
        const bool enviado = nuevo(0);
        salida() << (enviado ? "Mensaje enviado." : "No se envió ningún mensaje.") << '\n';
        return enviado ? 0 : 1;
    }
    const auto cuentaCorreo = buscar<TFnCuentaCorreo>(biblioteca, "CuentaCorreo");
    if (!cuentaCorreo)
        return 1;
    TDravikCuentaCorreo cuenta;
    TDravikCuentaCorreo *referencia = &cuenta;
    cuentaCorreo(0, referencia);
    if (orden == QLatin1String("cuenta")) {
        salida() << "Remitente: " << cuenta.Completo() << '\n'
                 << "Servidor: " << cuenta.ServidorSMTP() << ':' << cuenta.PuertoSMTP() << '\n'
                 << "Usuario: " << cuenta.Usuario() << '\n'
                 << "Clave: " << (cuenta.Clave().isEmpty() ? "(sin clave)" : "(guardada)") << '\n'
                 << "Cifrado: " << (cuenta.UsaCifrado() ? QString::number(cuenta.Cifrado()) : QStringLiteral("ninguno"))
                 << '\n'
                 << "Configurada: " << (cuenta.Configurado() ? "sí" : "no") << '\n';
        return 0;
    }
    if (orden == QLatin1String("enviar") && args.size() >= 3) {
        const auto enviar = buscar<TFnEnviarMensaje>(biblioteca, "EnviarMensaje");
        if (!enviar)
            return 1;
        QString resultado;
        {
            TDravikMensaje mensaje;
            mensaje.setDe(cuenta.Completo());
            mensaje.Para() << args.at(1);
            mensaje.setAsunto(args.at(2));
            mensaje.setContenido(QStringLiteral("Mensaje enviado con dravik-host."));
            mensaje.Adjuntos() << args.mid(3);
            enviar(&resultado, 0, &mensaje);
        } // freed while the library is loaded: it holds the library's built message
        salida() << (resultado.isEmpty() ? QStringLiteral("(sin conexión)") : resultado) << '\n';
        return resultado == QLatin1String("ok") ? 0 : 1;
    }
    return uso();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Anfitrión de Dravik"));
    // A Spanish host, with the translation file beside it: the library's windows share its
    // application, so Qt's own dialogs among them speak Spanish too.
    Localizer::install(QCoreApplication::applicationDirPath() + QStringLiteral("/cxsp.ini"), &app);
    QStringList args = app.arguments().mid(1);
    QString ruta = QStringLiteral(DRAVIKKORR_DEFAULT);
    if (args.value(0) == QLatin1String("--biblioteca") && args.size() >= 2) {
        ruta = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty())
        return uso();
    void *biblioteca = dlopen(QFile::encodeName(ruta).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) {
        errores() << "No se pudo cargar " << ruta << ": " << dlerror() << '\n';
        return 1;
    }
    // Left loaded until the process ends, as many hosts do: the library cleans up at exit.
    return ejecutar(biblioteca, args);
}
