// velora-mensaje: the campaign message window, to try it by hand, and its pictures.
//   velora-mensaje --nuevo [--base /ruta/Base.sdb]          a new message
//   velora-mensaje --campaign "/ruta/Campañas/Promo.cam"     a campaign of the campaigns folder
//   velora-mensaje --capturas docs/                          PNGs of the window and the address dialog
#include "Capturas.h"
#include "VeloraFixture.h"

#include "fDireccion.h"
#include "fEditarMail.h"
#include "fHTMLEditor.h"
#include "uDocumentoHTML.h"
#include "uCampaigns.h"
#include "uVentanasCampaignQt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>
#include <QToolButton>

#include <exception>
#include <optional>

namespace {

using namespace Capturas;

// The notification goes to the terminal.
class ModuloDemo : public Fixture::Modulo
{
public:
    using Fixture::Modulo::MostrarNotificacion;
    // The using-declaration above keeps any other overloads of the base visible, which this
    // override alone would hide.
    void MostrarNotificacion(const QString &name, const QString &body) override
    {
        QTextStream(stdout) << "Notificación: " << name << " - " << body << '\n';
    }
};

// Draws a diagonal gradient from `de` at the top left to `a` at the bottom right, with the text
// centred on it. The file format follows from the extension.
QString imagen(const QString &archivo, const QSize &medida, const QColor &de, const QColor &a, const QString &texto)
{
    QImage img(medida, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient degradado(0, 0, medida.width(), medida.height());
    degradado.setColorAt(0, de);
    degradado.setColorAt(1, a);
    // A QImage made from a size alone has undefined pixels; this fill covers all of them.
    p.fillRect(img.rect(), degradado);
    p.setPen(Qt::white);
    QFont letra = p.font();
    // A third of the height: both the 420 x 90 banner and the 90 x 90 logo get 30-pixel letters.
    letra.setPixelSize(medida.height() / 3);
    letra.setBold(true);
    p.setFont(letra);
    p.drawText(img.rect(), Qt::AlignCenter, texto);
    // The painter is still in scope, so it is ended by hand before the image is saved.
    p.end();
    if (!img.save(archivo))
        throw std::runtime_error("picture not written");
    return archivo;
}

// Only the size matters: the content is the letter x repeated, whatever the extension says. An
// existing file is overwritten.
QString archivo(const QString &ruta, qint64 bytes)
{
    QFile f(ruta);
    // A short write counts as a failure too. The file is closed when f goes out of scope, so the
    // data is on disk before the path reaches the caller.
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(bytes, 'x')) != bytes)
        throw std::runtime_error("file not written");
    return ruta;
}

// Fills a message window by calling its methods directly instead of simulating typing, pictures
// it, then does the same with the address dialog. Nothing here needs the event loop of main.
int capturas(const QString &carpeta)
{
    QDir().mkpath(carpeta);
    const QString ruta = QDir(carpeta).absolutePath() + QLatin1Char('/');
    Fixture::Entorno entorno;
    Fixture::crear(entorno.dm, Fixture::Datos{});
    // Holds the pictures and attachments. It is declared before the window and therefore removed
    // after it.
    QTemporaryDir trabajo;

    TfrmEditarMail v(&entorno.dm);
    v.AddPara(QStringLiteral("Ana López"), QStringLiteral("ana.lopez@penasco.mx"));
    v.AddPara(QStringLiteral("Roberto Ruiz"), QStringLiteral("rruiz@distribuidora-norte.mx"));
    v.AddPara(QString(), QStringLiteral("compras@ferreteria-sol.mx"));
    v.AddCC(QStringLiteral("Dirección comercial"), QStringLiteral("direccion@velora.mx"));
    v.AddCCO(QStringLiteral("Archivo"), QStringLiteral("archivo@velora.mx"));
    // setChecked(true) gives the same state whether or not adding the addresses has already opened
    // these rows; a click could close them again.
    v.findChild<QToolButton *>(QStringLiteral("btnVerCC"))->setChecked(true);
    v.findChild<QToolButton *>(QStringLiteral("btnVerCCO"))->setChecked(true);
    v.findChild<QLineEdit *>(QStringLiteral("txtAsunto"))->setText(QStringLiteral("Promoción de otoño: 20% en herramientas"));
    TfraHTMLEditor &editor = *v.fraHTMLEditor();
    editor.setHTML(QStringLiteral(
        "<p style=\"font-family:'Arial';font-size:12pt\">Estimado [NOMBRE]:</p>"
        "<p style=\"font-family:'Arial';font-size:12pt\">En <b>Ferretería Peñasco</b> preparamos para "
        "[RAZON_SOCIAL] una selección de herramientas con descuento durante todo octubre.</p>"));
    // A cursor made from the document starts at position 0 and is independent of the one in the
    // text edit. It is moved to the end and handed over so that the pictures follow the text.
    QTextCursor c(editor.Documento());
    c.movePosition(QTextCursor::End);
    editor.findChild<QTextEdit *>(QStringLiteral("red"))->setTextCursor(c);
    editor.InsertarImagen(imagen(trabajo.filePath(QStringLiteral("banner.png")), QSize(420, 90), QColor(200, 80, 20),
                                 QColor(240, 170, 40), QStringLiteral("Otoño 20%")));
    editor.InsertarImagen(imagen(trabajo.filePath(QStringLiteral("logo.png")), QSize(90, 90), QColor(20, 70, 160),
                                 QColor(60, 140, 220), QStringLiteral("FP")));
    // The sizes are whole multiples of 1024: 184320 is 180 x 1024 and 41984 is 41 x 1024.
    v.AgregarAdjunto(archivo(trabajo.filePath(QStringLiteral("Catálogo otoño.pdf")), 184'320));
    v.AgregarAdjunto(archivo(trabajo.filePath(QStringLiteral("Lista de precios.xlsx")), 41'984));
    // Has to come after the last edit; otherwise the insertions above would leave the editor
    // marked as modified in the picture.
    editor.setModificado(false);
    v.resize(1000, 720);
    guardar(&v, ruta + QStringLiteral("mensaje-campaign.png"));
    v.hide();

    TfrmDireccion d(&v);
    d.setNombre(QStringLiteral("Ana"));
    d.setApellido(QStringLiteral("López Ibarra"));
    d.setCorreo(QStringLiteral("ana.lopez@penasco.mx"));
    d.setTitulo(QStringLiteral("Lic."));
    d.setPuesto(QStringLiteral("Gerente de compras"));
    d.setRazonSocial(QStringLiteral("Ferretería Peñasco S.A. de C.V."));
    d.setRazonComercial(QStringLiteral("Ferretería Peñasco"));
    d.setGiro(QStringLiteral("Ferreterías"));
    guardar(&d, ruta + QStringLiteral("mensaje-direccion.png"));
    return 0;
}

// "1,3,5": the contact persons 1 to 6 of a new message.
std::optional<TPersonaSeleccionados> personas(const QString &lista)
{
    TPersonas elegidas;
    // Splitting an empty text still gives one empty piece, which fails the number test, so an
    // empty list is rejected like "1,,2".
    for (const QString &numero : lista.split(u',')) {
        bool esNumero = false;
        // Trimming allows "1, 3". The flag is needed because toInt also returns 0 for text that is
        // no number.
        const int n = numero.trimmed().toInt(&esNumero);
        if (!esNumero || n < 1 || n > 6)
            return std::nullopt;
        // The option counts from 1 and the enumeration from 0: "1,3,5" gives the values 0, 2 and
        // 4.
        elegidas.insert(TPersona(n - 1));
    }
    TPersonaSeleccionados seleccionados;
    seleccionados.Assign(elegidas);
    return seleccionados;
}

} // namespace

// Decides in a fixed order: a bad --personas ends the run first, then --capturas, --campaign and
// --nuevo are looked at, and the first one present is carried out. Exit code 2 stands for wrong
// usage and 1 for an exception.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Velora Mailing"));
    QCommandLineParser opciones;
    opciones.addOption({QStringLiteral("nuevo"), QStringLiteral("Abre un mensaje nuevo.")});
    opciones.addOption({QStringLiteral("campaign"), QStringLiteral("Campaña de la carpeta de campañas."),
                        QStringLiteral("archivo")});
    opciones.addOption({QStringLiteral("base"), QStringLiteral("Base de datos principal."), QStringLiteral("archivo")});
    opciones.addOption({QStringLiteral("personas"),
                        QStringLiteral("Personas de contacto del mensaje nuevo, del 1 al 6 (ej: 1,2,3)."),
                        QStringLiteral("lista")});
    opciones.addOption({QStringLiteral("capturas"), QStringLiteral("Guarda imágenes de las ventanas."),
                        QStringLiteral("carpeta")});
    opciones.process(app);
    const auto elegidas = personas(opciones.value(QStringLiteral("personas")));
    // personas() also returns nothing when the option was not given, so isSet is what tells a bad
    // list from an absent one.
    if (opciones.isSet(QStringLiteral("personas")) && !elegidas) {
        QTextStream(stderr) << "Indique las personas con números del 1 al 6 separados por comas (ej: 1,2,3).\n";
        return 2;
    }
    try {
        if (opciones.isSet(QStringLiteral("capturas")))
            return capturas(opciones.value(QStringLiteral("capturas")));
        ModuloDemo dm;
        InstalarVentanasCampaign(dm);
        // Optional, and done before any window opens so that the message works with this database.
        if (opciones.isSet(QStringLiteral("base")))
            dm.AbrirBase(Fixture::archivoBase(dm, opciones.value(QStringLiteral("base"))));
        if (opciones.isSet(QStringLiteral("campaign"))) {
            const QFileInfo cam(opciones.value(QStringLiteral("campaign")));
            // TCampaign receives only a name, so a file in another folder would be mistaken for
            // one of the same name in the campaigns folder. A relative path is resolved against
            // the current folder.
            if (QDir(cam.absolutePath()) != QDir(dm.RutaCampaigns())) {
                QTextStream(stderr) << "La campaña debe estar en " << dm.RutaCampaigns() << '\n';
                return 2;
            }
            // Only the last extension is dropped: Promo.cam gives "Promo", and Promo.v2.cam would
            // give "Promo.v2".
            TCampaign campaign(&dm, cam.completeBaseName());
            // Returns once the editor is finished, with whether the campaign was saved. Either
            // outcome exits with 0, and no event loop is started in main.
            const bool guardada = campaign.ShowEditor(true);
            QTextStream(stdout) << (guardada ? "Guardada" : "Sin guardar") << '\n';
            return 0;
        }
        // --base or --personas alone do not open anything; they only qualify a new message.
        if (!opciones.isSet(QStringLiteral("nuevo"))) {
            QTextStream(stderr) << "Indique --nuevo, --campaign o --capturas.\n";
            return 2;
        }
        // The pointer refers to the local `elegidas`, which lives until main returns and so
        // outlasts the event loop below. A null pointer means that no persons were chosen.
        TCampaign::ShowMailEditor(&dm, elegidas ? &*elegidas : nullptr);
        return app.exec();
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
}
