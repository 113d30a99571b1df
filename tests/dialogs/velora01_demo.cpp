// velora01-demo: a host program that loads libVelora01.so at run time and calls one export.
//   velora01-demo EditarEmpresa BASE ID [CLAVE]
//   velora01-demo EditarPlantilla [NOMBRE]
//   velora01-demo EditarFirma [NOMBRE]
//   velora01-demo EditarCampaign CARPETA
//   velora01-demo SeleccionarPersonas MAXIMOS [PERSONAS]
//   velora01-demo CambiarEmailStatus BASE [CLAVE]
// Options before the export: --lib ARCHIVO (the library), --veces N (load, call and unload N
// times), --sin-aplicacion (call without a QApplication, as a faulty host would).
#include "Velora01Biblioteca.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTextStream>
#include <QWindow>

#include <memory>
#include <optional>

namespace {

// Turns the command line into one export call, repeats it as often as asked and prints each
// result. leer() takes the options off the front and checks the number of arguments, so llamar()
// can pick the export by name without checking again. main() owns the optional QApplication and
// host window, which stay up across the repetitions while the library is loaded anew for each. The
// exit code is 0 or 1 for a true or false last call, 2 for wrong usage and 3 for an exception.
const char *const Uso =
    "Uso: velora01-demo [--lib ARCHIVO] [--veces N] [--sin-aplicacion] EXPORTACION ARGUMENTOS\n"
    "  EditarEmpresa BASE ID [CLAVE]   edita la empresa ID (0: una nueva) de la base BASE\n"
    "  EditarPlantilla [NOMBRE]        edita la plantilla NOMBRE de la carpeta de plantillas\n"
    "  EditarFirma [NOMBRE]            edita la firma NOMBRE de la carpeta de firmas\n"
    "  EditarCampaign CARPETA          elige o nombra una campaña de CARPETA y sus personas\n"
    "  SeleccionarPersonas MAXIMOS [PERSONAS]\n"
    "                                  elige hasta MAXIMOS personas (PERSONAS: el conjunto, 0-255)\n"
    "  CambiarEmailStatus BASE [CLAVE] quita el permiso de correo a una lista de direcciones\n";

struct Argumentos
{
    QString biblioteca = Velora01Biblioteca::RutaPorOmision();
    // At least 1: leer() raises zero, negative and non-numeric values to 1.
    int veces = 1;
    bool sinAplicacion = false;
    // The export name at index 0 and its arguments after it, so value(1) is the first argument and
    // a missing one reads as an empty string.
    QStringList llamada;
};

// Gives nullopt for any mistake, and main() then prints the usage. It runs before the QApplication
// exists, so Qt's own switches are not removed and count as ordinary words.
std::optional<Argumentos> leer(int argc, char *argv[])
{
    Argumentos a;
    QStringList resto;
    for (int i = 1; i < argc; ++i)
        resto << QString::fromLocal8Bit(argv[i]);
    // Options end at the first word without two dashes. An option that lacks its value, such as a
    // final --veces, fails the isEmpty() tests and ends in nullopt like an unknown one.
    while (!resto.isEmpty() && resto.first().startsWith(QLatin1String("--"))) {
        const QString opcion = resto.takeFirst();
        if (opcion == QLatin1String("--sin-aplicacion"))
            a.sinAplicacion = true;
        else if (opcion == QLatin1String("--lib") && !resto.isEmpty())
            a.biblioteca = resto.takeFirst();
        else if (opcion == QLatin1String("--veces") && !resto.isEmpty())
            a.veces = qMax(1, resto.takeFirst().toInt());
        else
            return std::nullopt;
    }
    if (resto.isEmpty())
        return std::nullopt;
    const QString exportacion = resto.first();
    // Arguments without the export name: EditarEmpresa BASE ID gives n = 2, and 3 with the key. An
    // option written after the export counts here as an argument.
    const qsizetype n = resto.size() - 1;
    const auto es = [&exportacion](const char *nombre) { return exportacion == QLatin1String(nombre); };
    const bool valida = (es("EditarEmpresa") && (n == 2 || n == 3))
                        || ((es("EditarPlantilla") || es("EditarFirma")) && n <= 1) || (es("EditarCampaign") && n == 1)
                        || ((es("SeleccionarPersonas") || es("CambiarEmailStatus")) && (n == 1 || n == 2));
    if (!valida)
        return std::nullopt;
    a.llamada = resto;
    return a;
}

// One load of the library, one call and the unload.
bool llamar(const Argumentos &a, quintptr ventana, QTextStream &salida)
{
    // Local to the call, so every return below also destroys it; this is what makes --veces repeat
    // the loading and not just the call.
    Velora01Biblioteca biblioteca(a.biblioteca);
    const QString exportacion = a.llamada.first();
    const QString nombre = a.llamada.value(1);
    if (exportacion == QLatin1String("EditarPlantilla"))
        return biblioteca.EditarPlantilla(ventana, nombre);
    if (exportacion == QLatin1String("EditarFirma"))
        return biblioteca.EditarFirma(ventana, nombre);
    if (exportacion == QLatin1String("EditarCampaign")) {
        // Carries the folder in and the chosen name and persons out; both are printed whatever the
        // result.
        TDatosCampaign datos;
        datos.setNombre(nombre);
        const bool resultado = biblioteca.EditarCampaign(ventana, datos);
        salida << "Nombre: " << datos.Nombre() << Qt::endl;
        salida << "Personas: " << datos.Personas().Personas().toByte() << Qt::endl;
        return resultado;
    }
    if (exportacion == QLatin1String("SeleccionarPersonas")) {
        TPersonaSeleccionados personas;
        // Without PERSONAS the text is empty, toUInt() gives 0 and the set starts empty. Only the
        // low eight bits are kept: 300 would become 44.
        personas.Assign(TPersonas(quint8(a.llamada.value(2).toUInt())));
        const bool resultado = biblioteca.SeleccionarPersonas(ventana, nombre.toInt(), personas);
        salida << "Personas: " << personas.Personas().toByte() << Qt::endl;
        return resultado;
    }
    if (exportacion == QLatin1String("CambiarEmailStatus"))
        return biblioteca.CambiarEmailStatus(ventana, nombre, a.llamada.value(2));
    // Only EditarEmpresa gets this far, thanks to the check in leer(). The id is a variable
    // because the call may change it, and the key comes before it in the call although it follows
    // it on the command line.
    qint32 id = a.llamada.value(2).toInt();
    const bool resultado = biblioteca.EditarEmpresa(ventana, a.llamada.value(1), a.llamada.value(3), id);
    salida << "ID: " << id << Qt::endl;
    return resultado;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextStream salida(stdout);
    const std::optional<Argumentos> args = leer(argc, argv);
    if (!args) {
        QTextStream(stderr) << Uso;
        return 2;
    }
    // Declared before the window so that it is destroyed after it: a widget must not outlive the
    // QApplication.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QMainWindow> ventana;
    if (!args->sinAplicacion) {
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("Anfitrión de Velora01"));
        ventana = std::make_unique<QMainWindow>();
        ventana->setCentralWidget(new QLabel(QStringLiteral("Programa anfitrión de demostración")));
        ventana->resize(420, 160);
        ventana->show();
        // A host calls the library once its window is on the screen: the dialogs centre on it.
        QDeadlineTimer limite(2000);
        // The limit of two seconds keeps the program from hanging where the window is never
        // exposed; it then goes on with the call regardless.
        while (!ventana->windowHandle()->isExposed() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    bool resultado = false;
    try {
        for (int i = 0; i < args->veces; ++i) {
            // With --sin-aplicacion there is no window and the owner handle is 0.
            resultado = llamar(*args, ventana ? ventana->winId() : 0, salida);
            salida << "Resultado: " << (resultado ? "verdadero" : "falso") << Qt::endl;
        }
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << Qt::endl;
        return 3;
    }
    // Only the last repetition counts: true, true, false ends with 1.
    return resultado ? 0 : 1;
}
