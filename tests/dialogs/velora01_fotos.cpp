// velora01-fotos: pictures of the library's windows on fixture data, for docs/.
//   velora01-fotos CARPETA_DESTINO
// Works in a throw-away HOME with a fixture main database, a template, a signature and three
// campaign files, loads
// libVelora01.so as a host does, and saves each window as it first shows.
#include "Velora01Biblioteca.h"
#include "Fixtures.h"
#include "VeloraFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace {

// Once the next modal window has shown and painted: `fotos` takes its pictures, then it is
// closed without saving.
void alMostrarse(const std::function<void(QWidget *)> &fotos)
{
    // On the heap because this function returns before the window exists. Each call serves one
    // window and has to precede the library call that opens it, since that call blocks.
    auto *reloj = new QTimer;
    reloj->setInterval(50);
    // `fotos` is captured by value: the reference parameter would be dead by the first tick. The
    // ticks arrive inside the modal loop of the dialog.
    QObject::connect(reloj, &QTimer::timeout, [reloj, fotos] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped at once, or ticks during the 400 ms below would schedule the pictures again;
        // deleteLater() because the timer is still emitting its signal.
        reloj->stop();
        reloj->deleteLater();
        // With the window as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(400, modal, [modal, fotos] {
            // An exception must not escape into Qt's event loop, so it is caught here. The window
            // is closed below even then, otherwise the library call in main() would never return.
            try {
                fotos(modal);
            } catch (const std::exception &e) {
                QTextStream(stderr) << QString::fromUtf8(e.what()) << Qt::endl;
                QCoreApplication::exit(1);
            }
            // Looked up as a plain QWidget and clicked by slot name, so it works for whatever
            // class of button has a click() slot.
            if (auto *boton = modal->findChild<QWidget *>(QStringLiteral("btnCancelar")))
                QMetaObject::invokeMethod(boton, "click");
            else
                modal->close();
        });
    });
    reloj->start();
}

// Buttons are the default type, so only other controls name theirs. The exception for a missing
// control ends in the handler of alMostrarse().
template<typename T = QAbstractButton>
T *hijo(QWidget *ventana, const char *nombre)
{
    T *c = ventana->findChild<T *>(QLatin1String(nombre));
    if (!c)
        throw std::runtime_error(std::string("Falta el control ") + nombre);
    return c;
}

// Draws the widget itself rather than copying the screen, so windows on top of it don't matter.
// The path is printed only after the file has been written.
void guardar(QWidget *ventana, const QString &archivo)
{
    if (!ventana->grab().save(archivo, "PNG"))
        throw std::runtime_error(("No se pudo escribir " + archivo).toStdString());
    QTextStream(stdout) << archivo << Qt::endl;
}

// Becomes Novedades.html. It mixes sizes, bold, italics, colour, a link, a list and bracketed
// fields, so that one picture shows them all.
const char *const Plantilla =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"background-color:#ffffff\">"
    "<p style=\"font-family:Arial; font-size:18pt; font-weight:bold; color:#1f4e79\">Novedades de temporada</p>"
    "<p style=\"font-family:Arial; font-size:12pt\">Estimado [TITULO] [NOMBRE] [APELLIDO]:</p>"
    "<p style=\"font-family:Arial; font-size:12pt\">En [RAZON_COMERCIAL] preparamos precios especiales para "
    "<span style=\"font-style:italic\">su empresa</span>. Consulte la lista completa en nuestra "
    "<a href=\"https://www.example.mx/precios\">página de precios</a>.</p>"
    "<ul><li style=\"font-family:Arial; font-size:12pt\">Entrega en 24 horas</li>"
    "<li style=\"font-family:Arial; font-size:12pt\">Crédito a 30 días</li></ul>"
    "<p style=\"font-family:Arial; font-size:12pt\">Saludos cordiales.</p></body></html>";

// Becomes Ventas.html, opened below by its name without the extension.
const char *const Firma =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
    "<p style=\"font-family:Arial; font-size:11pt; font-weight:bold\">María Peña</p>"
    "<p style=\"font-family:Arial; font-size:10pt; color:#595959\">Gerente de ventas · Empresa de Prueba<br>"
    "Tel. 442 555 0100 · ventas@example.mx</p></body></html>";

} // namespace

int main(int argc, char *argv[])
{
    // Created before argc is checked because it removes Qt's own switches, such as -platform, from
    // argc and argv; the test for 2 then counts just the program and the folder.
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Velora"));
    if (argc != 2) {
        QTextStream(stderr) << "Uso: velora01-fotos CARPETA_DESTINO\n";
        return 2;
    }
    // Made absolute, with a slash at the end so that file names can be appended. The folder is not
    // created here; if it is missing, guardar() throws.
    const QString destino = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    try {
        QTemporaryDir home;
        // Both variables are set before the module below is built, so that the paths it works out
        // fall in the temporary folder, which is deleted at the end of the try block.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        QString base;
        QString carpetaCampaigns;
        {
            // The inner block destroys the module before the library opens the same database; just
            // the two paths are carried out of it.
            Fixture::Modulo dm;
            QDir().mkpath(dm.RutaCampaigns());
            Fixture::Datos datos;
            datos.empresas = 3;
            base = Fixture::crear(dm, datos).base;
            Fixtures::writeFile(dm.RutaPlantillas() + QStringLiteral("Novedades.html"), Plantilla);
            Fixtures::writeFile(dm.RutaFirmas() + QStringLiteral("Ventas.html"), Firma);
            for (const char *campaign : {"Promoción de otoño", "Clientes nuevos", "Aviso de precios 2027"})
                Fixtures::writeFile(dm.RutaCampaigns() + QString::fromUtf8(campaign) + QStringLiteral(".cam"), "");
            carpetaCampaigns = dm.RutaCampaigns();
        }

        QMainWindow anfitrion;
        anfitrion.setCentralWidget(new QLabel(QStringLiteral("Programa anfitrión")));
        anfitrion.resize(300, 120);
        anfitrion.show();
        // A single load serves all the calls below, unlike the demo program, which loads once per
        // call.
        Velora01Biblioteca biblioteca;

        // Capturing by reference works here and below because the library call blocks until the
        // picture is taken, while main()'s locals are still alive. The first page is saved before
        // switching, and the events processed in between let the second one be laid out.
        alMostrarse([&](QWidget *ventana) {
            auto *paginas = ventana->findChild<QTabWidget *>(QStringLiteral("pclEditar"));
            guardar(ventana, destino + QStringLiteral("velora01-empresa-general.png"));
            paginas->setCurrentIndex(1);
            QApplication::processEvents();
            guardar(ventana, destino + QStringLiteral("velora01-empresa-detalle.png"));
        });
        // One of the three companies created above; a variable because the call takes the id by
        // reference.
        qint32 id = 2;
        biblioteca.EditarEmpresa(anfitrion.winId(), base, QString(), id);

        alMostrarse([&](QWidget *ventana) { guardar(ventana, destino + QStringLiteral("velora01-plantilla.png")); });
        biblioteca.EditarPlantilla(anfitrion.winId(), QStringLiteral("Novedades"));

        alMostrarse([&](QWidget *ventana) { guardar(ventana, destino + QStringLiteral("velora01-firma.png")); });
        biblioteca.EditarFirma(anfitrion.winId(), QStringLiteral("Ventas"));

        // An existing campaign picked, two persons on and a third refused with its mark.
        alMostrarse([&](QWidget *ventana) {
            // The choice of existing campaigns comes before picking from their list. The last row
            // is count() - 1, index 2 if the list shows the three files written above.
            hijo(ventana, "rbtActuales")->click();
            auto *lista = hijo<QListWidget>(ventana, "lvwCamapigns");
            lista->setCurrentRow(lista->count() - 1);
            for (const char *persona : {"swiPersona1", "swiPersona2", "swiPersona4"})
                hijo(ventana, persona)->click();
            QApplication::processEvents();
            guardar(ventana, destino + QStringLiteral("velora01-campaign.png"));
        });
        TDatosCampaign datos;
        // The folder goes in through the name field, as the dialog takes it from there.
        datos.setNombre(carpetaCampaigns);
        biblioteca.EditarCampaign(anfitrion.winId(), datos);

        alMostrarse([&](QWidget *ventana) {
            // Three persons against the maximum of 6 passed below, so none of these clicks reaches
            // the limit.
            for (const char *persona : {"swiPersona1", "swiPersona3", "swiPersona5"})
                hijo(ventana, persona)->click();
            QApplication::processEvents();
            guardar(ventana, destino + QStringLiteral("velora01-personas.png"));
        });
        TPersonaSeleccionados personas;
        biblioteca.SeleccionarPersonas(anfitrion.winId(), 6, personas);

        alMostrarse([&](QWidget *ventana) {
            // Set directly, without the clipboard. alMostrarse() then cancels the dialog, so the
            // list is only shown and never run.
            hijo<QPlainTextEdit>(ventana, "memCuentas")
                ->setPlainText(QStringLiteral("rebote@example.mx\nventas.norte@example.mx\nbaja.solicitada@example.mx\n"));
            QApplication::processEvents();
            guardar(ventana, destino + QStringLiteral("velora01-status-correo.png"));
        });
        biblioteca.CambiarEmailStatus(anfitrion.winId(), base, QString());
        return 0;
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
