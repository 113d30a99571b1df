/*
 * Edits one template file in an embedded HTML editor and remembers where its window stood. A name
 * goes through setNombre, which turns it into a path, loads the file if there is one and renews
 * the title; opening or saving under another name inside the editor comes back to the same setter
 * through signals. FAbrir and FGuardar hold those two connections so that they can be cut while
 * the dialog itself loads or saves. Closing passes through done, which can refuse, and the
 * destructor writes the placement that the constructor reads.
 */
#include "fEditarPlantilla.h"

#include "dVelora01.h"
#include "fHTMLEditor.h"
#include "ini/IniFile.h"
#include "uCajaMensaje.h"
#include "uFuncionesXE.h"
#include "uMyMessage.h"
#include "uNombreArchivo.h"
#include "uPlantillas.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString Titulo = QStringLiteral("Editar plantilla");
const QString Seccion = QStringLiteral("frmEditarPlantilla");

// The stored window states: normal and maximised (a minimised window reopens normal).
enum EstadoVentana { wsNormal = 0, wsMaximized = 2 };

} // namespace

TfrmEditarPlantilla::TfrmEditarPlantilla(TdmVelora01 &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , FDm(dm)
    , FfraHTML(new TfraHTMLEditor(this))
{
    setObjectName(QStringLiteral("frmEditarPlantilla"));
    setWindowTitle(Titulo);
    FondoBlanco(this);
    setSizeGripEnabled(true);

    FfraHTML->setObjectName(QStringLiteral("fraHTML"));
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addWidget(FfraHTML);
    resize(1000, 640);

    FfraHTML->setRutaDefault(FDm.RutaPlantillas());
    connect(FfraHTML, &TfraHTMLEditor::OnChange, this, &TfrmEditarPlantilla::fraHTMLChange);
    // The handles are kept because setNombre and FormCloseQuery cut these connections for a while
    // and then make them anew.
    FAbrir = connect(FfraHTML, &TfraHTMLEditor::OnAbrir, this, &TfrmEditarPlantilla::fraHTMLAbrir);
    FGuardar = connect(FfraHTML, &TfraHTMLEditor::OnGuardar, this, &TfrmEditarPlantilla::fraHTMLGuardar);
    // Templates get no inserted pictures here.
    if (QWidget *imagen = FfraHTML->Control(QStringLiteral("btnImagen")))
        imagen->hide();
    // After resize, so that a stored placement replaces the 1000 x 640 default.
    RestaurarPosicion();
}

TfrmEditarPlantilla::~TfrmEditarPlantilla()
{
    GuardarPosicion();
}

QString TfrmEditarPlantilla::Archivo(const QString &nombre) const
{
    return ArchivoDe(*FDm.Plantillas(), nombre);
}

void TfrmEditarPlantilla::setNombre(const QString &nombre)
{
    // The path is worked out before FNombre changes: if the name is refused, the exception leaves
    // name, text and title as they were.
    const QString archivo = nombre.isEmpty() ? QString() : Archivo(nombre);
    FNombre = nombre;
    if (!FNombre.isEmpty()) {
        if (QFileInfo::exists(archivo)) {
            // Loading must not call back into this setter.
            disconnect(FAbrir);
            // The guard reconnects even when CargarHTML throws; otherwise files opened later in
            // the editor would no longer rename the dialog.
            const auto reconectar = qScopeGuard([this] {
                FAbrir = connect(FfraHTML, &TfraHTMLEditor::OnAbrir, this, &TfrmEditarPlantilla::fraHTMLAbrir);
            });
            FfraHTML->CargarHTML(archivo);
        }
    } else {
        // This text becomes the name itself, so a save on closing goes to the file of that name.
        FNombre = QStringLiteral("Nueva plantilla");
    }
    ActualizarTitulo();
}

void TfrmEditarPlantilla::ActualizarTitulo()
{
    setWindowTitle(QStringLiteral("Editar plantilla: %1").arg(FNombre) + (FfraHTML->Modificado() ? QStringLiteral("*") : QString()));
}

void TfrmEditarPlantilla::fraHTMLChange()
{
    // Adds a single star at the first change; ActualizarTitulo drops it by building the title anew
    // from Modificado.
    if (FfraHTML->Modificado() && !windowTitle().contains(u'*'))
        setWindowTitle(windowTitle() + u'*');
}

void TfrmEditarPlantilla::fraHTMLAbrir()
{
    // completeBaseName drops only the last extension: "oferta.mayo.html" gives "oferta.mayo".
    setNombre(QFileInfo(FfraHTML->ArchivoAbrirPlantilla()).completeBaseName());
}

void TfrmEditarPlantilla::fraHTMLGuardar()
{
    setNombre(QFileInfo(FfraHTML->ArchivoGuardarPlantilla()).completeBaseName());
}

bool TfrmEditarPlantilla::FormCloseQuery()
{
    if (!FfraHTML->Modificado())
        return true;
    const int respuesta = FDm.msg()->ShowMsg(QStringLiteral("¿Guardar los cambios en la plantilla?"), Titulo,
                                             MB::YesNoCancel | MB::IconQuestion | MB::DefButton3);
    if (respuesta == MB::IdNo)
        return true;
    // An answer other than yes or no keeps the window open with its changes.
    if (respuesta != MB::IdYes)
        return false;
    // A save that fails shows its error in the frame's status bar and keeps the window open.
    bool guardado = false;
    // guardado turns true only after GuardarHTML returns, so an exception from the name or from
    // the write leaves it false.
    FfraHTML->Proteger([this, &guardado] {
        const QString archivo = Archivo(FNombre);
        disconnect(FGuardar); // this save names nothing new
        const auto reconectar = qScopeGuard([this] {
            FGuardar = connect(FfraHTML, &TfraHTMLEditor::OnGuardar, this, &TfrmEditarPlantilla::fraHTMLGuardar);
        });
        FfraHTML->GuardarHTML(archivo);
        guardado = true;
    });
    return guardado;
}

// In Qt, accept, reject and the title bar's close button end here, so one check covers them.
void TfrmEditarPlantilla::done(int resultado)
{
    if (FormCloseQuery())
        QDialog::done(resultado);
}

QString TfrmEditarPlantilla::ArchivoPosicion() const
{
    return FDm.RutaDocumentosBase() + QStringLiteral("Plantilla.dat");
}

void TfrmEditarPlantilla::RestaurarPosicion()
{
    if (!QFileInfo::exists(ArchivoPosicion()))
        return;
    const IniFile ini(ArchivoPosicion());
    const int ancho = ini.readInteger(Seccion, QStringLiteral("Width"));
    const int alto = ini.readInteger(Seccion, QStringLiteral("Height"));
    // A width or height of zero or less leaves the default placement. Left and Top go unchecked,
    // since a screen to the left of the main one has negative coordinates.
    if (ancho <= 0 || alto <= 0)
        return;
    // The normal geometry goes in before the maximised state, so that restoring the window later
    // returns to it.
    setGeometry(ini.readInteger(Seccion, QStringLiteral("Left")), ini.readInteger(Seccion, QStringLiteral("Top")), ancho,
                alto);
    if (ini.readInteger(Seccion, QStringLiteral("WindowState")) == wsMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmEditarPlantilla::showEvent(QShowEvent *event)
{
    FMostrada = true;
    QDialog::showEvent(event);
}

void TfrmEditarPlantilla::GuardarPosicion()
{
    if (!FMostrada)
        return;
    // Like the rest of the data folder, its base folder is never created here.
    if (!QFileInfo(FDm.RutaDocumentosBase()).isDir())
        return;
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    // This runs from the destructor, where an escaping exception would end the program.
    try {
        IniFile ini(ArchivoPosicion());
        ini.writeInteger(Seccion, QStringLiteral("Height"), normal.height());
        ini.writeInteger(Seccion, QStringLiteral("Left"), normal.x());
        ini.writeInteger(Seccion, QStringLiteral("Top"), normal.y());
        ini.writeInteger(Seccion, QStringLiteral("Width"), normal.width());
        ini.writeInteger(Seccion, QStringLiteral("WindowState"), isMaximized() ? wsMaximized : wsNormal);
    } catch (const std::exception &) {
        // The placement is a convenience: a file that cannot be written only loses it.
    }
}
