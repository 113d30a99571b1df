// velora-importar: the spreadsheet import on a main database, to try it by hand, and its picture.
//   velora-importar --base /ruta/Base.sdb [libro.xlsx]   the import dialog (the workbook typed in)
//   velora-importar --capturas docs/ libro.xlsx [otro]   docs/importar.png, on a made-up database, and
//                                                        docs/importar-error.png with the error that
//                                                        the workbook `otro` gives
// A bare --base name is a file of the data folder.
#include "VeloraFixture.h"

#include "dImportar.h"
#include "fImportar.h"
#include "uGral.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

namespace {

// Types the workbook's path into the dialog, as a user would, and lists its sheets.
void escribirLibro(TfrmImportar *dialogo, const QString &archivo)
{
    auto *bedLibro = dialogo->findChild<QLineEdit *>(QStringLiteral("bedLibro"));
    bedLibro->setText(QFileInfo(archivo).absoluteFilePath());
    emit bedLibro->editingFinished();
}

// Once the dialog is up: `accion` runs on it. Disconnected when the returned object goes.
std::unique_ptr<QObject> alMostrarse(TImportador *importador, const std::function<void(TfrmImportar *)> &accion)
{
    auto contexto = std::make_unique<QObject>();
    QObject::connect(importador->dmImportar(), &TdmImportar::DialogoMostrado, contexto.get(),
                     [accion](TfrmImportar *dialogo) {
                         QTimer::singleShot(0, dialogo, [dialogo, accion] { accion(dialogo); });
                     });
    return contexto;
}

// The dialog's picture into `png` once what was done on it is painted; then it is closed.
void capturar(TfrmImportar *dialogo, const QString &png, int &resultado)
{
    QTimer::singleShot(400, dialogo, [&resultado, dialogo, png] {
        if (dialogo->grab().save(png, "PNG")) {
            QTextStream(stdout) << png << '\n';
            resultado = 0;
        } else {
            resultado = 1;
        }
        dialogo->reject();
    });
}

int capturas(const QString &carpeta, const QString &archivo, const QString &archivoError)
{
    QDir().mkpath(carpeta);
    const QString png = QDir(carpeta).absoluteFilePath(QStringLiteral("importar.png"));
    Fixture::Entorno entorno;
    Fixture::crear(entorno.dm, Fixture::Datos{});
    int resultado = 1;
    auto mapeado = alMostrarse(entorno.dm.Importador(), [&](TfrmImportar *dialogo) {
        escribirLibro(dialogo, archivo);
        dialogo->findChild<QComboBox *>(QStringLiteral("cmbLibro"))->setCurrentIndex(0);
        TMapeoImportar *mapeo = entorno.dm.Importador()->dmImportar()->memImportar();
        for (int i = 0; i < mapeo->rowCount(); ++i) {
            const QString campo = mapeo->Filas().at(i).CampoDirectorio;
            if (campo == QLatin1String("NUMERO_TRABAJADORES"))
                mapeo->setCampoExcel(i, QStringLiteral("Empleados"));
            else if (campo == QLatin1String("RAZON_COMERCIAL"))
                mapeo->setCampoExcel(i, QStringLiteral("RAZON_SOCIAL"));
        }
        auto *grdExcel = dialogo->findChild<QTableView *>(QStringLiteral("grdExcel"));
        grdExcel->setCurrentIndex(mapeo->index(1, TMapeoImportar::CampoMostrar));
        capturar(dialogo, png, resultado);
    });
    entorno.dm.Importador()->Importar();
    mapeado.reset();
    if (resultado != 0 || archivoError.isEmpty())
        return resultado;
    // An error too long for the bar, whole below it.
    const QString pngError = QDir(carpeta).absoluteFilePath(QStringLiteral("importar-error.png"));
    auto conError = alMostrarse(entorno.dm.Importador(), [&](TfrmImportar *dialogo) {
        escribirLibro(dialogo, archivoError);
        capturar(dialogo, pngError, resultado);
    });
    entorno.dm.Importador()->Importar();
    return resultado;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Velora Mailing"));
    QCommandLineParser opciones;
    opciones.addOption({QStringLiteral("base"), QStringLiteral("Base de datos principal."), QStringLiteral("archivo")});
    opciones.addOption({QStringLiteral("capturas"), QStringLiteral("Guarda la imagen de la ventana."),
                        QStringLiteral("carpeta")});
    opciones.addPositionalArgument(QStringLiteral("libro"), QStringLiteral("Libro de Excel (.xlsx o .xls)."));
    opciones.addPositionalArgument(QStringLiteral("otro"), QStringLiteral("Con --capturas: un libro que da un error."),
                                   QStringLiteral("[otro]"));
    opciones.process(app);
    const QString archivo = opciones.positionalArguments().value(0);
    try {
        if (opciones.isSet(QStringLiteral("capturas"))) {
            if (archivo.isEmpty()) {
                QTextStream(stderr) << "Falta el libro de Excel.\n";
                return 2;
            }
            return capturas(opciones.value(QStringLiteral("capturas")), archivo,
                            opciones.positionalArguments().value(1));
        }
        if (!opciones.isSet(QStringLiteral("base"))) {
            QTextStream(stderr) << "Falta --base (o --capturas).\n";
            return 2;
        }
        Fixture::Modulo dm;
        dm.AbrirBase(Fixture::archivoBase(dm, opciones.value(QStringLiteral("base"))));
        std::unique_ptr<QObject> escrito;
        if (!archivo.isEmpty())
            escrito = alMostrarse(dm.Importador(), [archivo](TfrmImportar *dialogo) { escribirLibro(dialogo, archivo); });
        const bool importado = dm.Importador()->Importar();
        QTextStream(stdout) << (importado ? "Importado\n" : "Sin importar\n");
        return 0;
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
}
