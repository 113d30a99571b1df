// velora-importar: the spreadsheet import on a main database, to try it by hand, and its picture.
//   velora-importar --base /ruta/Base.sdb [libro.xlsx]   the import dialog (the workbook typed in)
//   velora-importar --capturas docs/ libro.xlsx           docs/importar.png, on a made-up database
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

// Once the dialog is up: `accion` runs on it.
void alMostrarse(TImportador *importador, const std::function<void(TfrmImportar *)> &accion)
{
    QObject::connect(importador->dmImportar(), &TdmImportar::DialogoMostrado, [accion](TfrmImportar *dialogo) {
        QTimer::singleShot(0, dialogo, [dialogo, accion] { accion(dialogo); });
    });
}

int capturas(const QString &carpeta, const QString &archivo)
{
    QDir().mkpath(carpeta);
    const QString png = QDir(carpeta).absoluteFilePath(QStringLiteral("importar.png"));
    Fixture::Entorno entorno;
    Fixture::crear(entorno.dm, Fixture::Datos{});
    int resultado = 1;
    alMostrarse(entorno.dm.Importador(), [&](TfrmImportar *dialogo) {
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
        QTimer::singleShot(400, dialogo, [&, dialogo] {
            if (dialogo->grab().save(png, "PNG")) {
                QTextStream(stdout) << png << '\n';
                resultado = 0;
            }
            dialogo->reject();
        });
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
    opciones.process(app);
    const QString archivo = opciones.positionalArguments().value(0);
    try {
        if (opciones.isSet(QStringLiteral("capturas"))) {
            if (archivo.isEmpty()) {
                QTextStream(stderr) << "Falta el libro de Excel.\n";
                return 2;
            }
            return capturas(opciones.value(QStringLiteral("capturas")), archivo);
        }
        if (!opciones.isSet(QStringLiteral("base"))) {
            QTextStream(stderr) << "Falta --base (o --capturas).\n";
            return 2;
        }
        Fixture::Modulo dm;
        dm.AbrirBase(Fixture::archivoBase(dm, opciones.value(QStringLiteral("base"))));
        if (!archivo.isEmpty())
            alMostrarse(dm.Importador(), [archivo](TfrmImportar *dialogo) { escribirLibro(dialogo, archivo); });
        const bool importado = dm.Importador()->Importar();
        QTextStream(stdout) << (importado ? "Importado\n" : "Sin importar\n");
        return 0;
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
}
