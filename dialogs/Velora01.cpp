// The exported functions of the dialog library and the frame they share.
//
// The host may unload the library after any call: nothing may outlive a call (translators,
// objects, boxes), and a text handed back into the host's objects must own its data, since
// the literals of this library go away with it.
#include "Velora01.h"

#include "dVelora01.h"
#include "db/DataSet.h"
#include "fCambiarStatusMail.h"
#include "fEditarCampaign.h"
#include "fEditarFirma.h"
#include "fEditarPlantilla.h"
#include "fEditarRegistro.h"
#include "fPersonas.h"
#include "fSeleccionarPersonas.h"
#include "uCampaigns.h"
#include "uMyMessage.h"
#include "uResultadoModal.h"
#include "uVentanaDueno.h"

#include <QApplication>
#include <QScopeGuard>
#include <QThread>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

const QString TextoFalla = QStringLiteral("Ocurrió un problema al editar la empresa");

// Dialogs need the host's QApplication and its user-interface thread; without them the call
// is refused on standard error instead of crashing inside Qt.
bool HayInterfaz(const char *exportacion)
{
    const char *falta = nullptr;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        falta = "el programa anfitrión no ha creado una QApplication";
    else if (QThread::currentThread() != QCoreApplication::instance()->thread())
        falta = "se llamó fuera del hilo de la interfaz del programa anfitrión";
    if (!falta)
        return true;
    std::fprintf(stderr, "Velora01: %s no puede mostrar su ventana: %s.\n", exportacion, falta);
    return false;
}

// A copy with data of its own, for the host's objects: the library's literals go away when
// it is unloaded.
QString propia(const QString &texto)
{
    return QString(texto.constData(), texto.size());
}

// Closes the main database when the call ends, also when a step fails.
auto CierreBase(TdmVelora01 &dm)
{
    return qScopeGuard([&dm] { dm.CerrarBase(); });
}

// One call: a data module of its own, the dialog, and the error box for whatever fails on the
// way. The module and the dialog are freed on every path. `cuerpo(dm)` prepares, shows the
// dialog and writes back; it returns the result.
template<typename Cuerpo>
bool Llamada(const char *exportacion, Cuerpo &&cuerpo)
{
    if (!HayInterfaz(exportacion))
        return false;
    try {
        TdmVelora01 dm;
        return cuerpo(dm);
    } catch (const std::exception &e) {
        TMyMessage().ShowExcepcion(e, TextoFalla);
        return false;
    }
}

// Shows a dialog modally over the host's window; true on a positive close.
bool Mostrar(QDialog &dialogo, quintptr handle)
{
    AsignarDueno(dialogo, handle);
    return ResultadoPositivo(dialogo.exec());
}

} // namespace

extern "C" {

bool EditarEmpresa(quintptr AHandle, const QString &ABase, const QString &APassword, qint32 &AID)
{
    return Llamada("EditarEmpresa", [&](TdmVelora01 &dm) {
        const auto cierre = CierreBase(dm);
        dm.AbrirBase(ABase, APassword);
        dm.AbrirListas();
        dm.AbrirEmpresa(AID);
        Db::DataSet &empresa = *dm.fdqEmpresas();
        bool positivo = false;
        {
            TfrmEditarRegistro dialogo(dm);
            positivo = Mostrar(dialogo, AHandle);
        }
        if (!positivo) {
            empresa.cancel();
            return false;
        }
        empresa.post();
        AID = qint32(empresa.rowId());
        return true;
    });
}

bool EditarPlantilla(quintptr AHandle, const QString &ANombre)
{
    return Llamada("EditarPlantilla", [&](TdmVelora01 &dm) {
        TfrmEditarPlantilla dialogo(dm);
        dialogo.setNombre(ANombre);
        Mostrar(dialogo, AHandle);
        return true; // whatever the close: the dialog saved what the user chose to save
    });
}

bool EditarFirma(quintptr AHandle, const QString &ANombre)
{
    return Llamada("EditarFirma", [&](TdmVelora01 &dm) {
        TfrmEditarFirma dialogo(dm);
        dialogo.setNombre(ANombre);
        Mostrar(dialogo, AHandle);
        return true;
    });
}

bool EditarCampaign(quintptr AHandle, TDatosCampaign &ADatos)
{
    return Llamada("EditarCampaign", [&](TdmVelora01 &dm) {
        dm.Campaigns()->CargarCampaigns(ADatos.Nombre());
        TfrmEditarCampaign dialogo(dm);
        if (!Mostrar(dialogo, AHandle))
            return false;
        ADatos.setNombre(propia(dialogo.NombreCampaign()));
        ADatos.Personas().Assign(dialogo.fraPersonas()->Personas());
        return true;
    });
}

bool SeleccionarPersonas(quintptr AHandle, qint32 AMaximos, TPersonaSeleccionados &APersonas)
{
    return Llamada("SeleccionarPersonas", [&](TdmVelora01 &) {
        TfrmSeleccionarPersonas dialogo;
        dialogo.setMaximos(AMaximos);
        dialogo.setPersonaSeleccionados(APersonas);
        if (!Mostrar(dialogo, AHandle))
            return false;
        APersonas.Assign(dialogo.PersonaSeleccionados());
        return true;
    });
}

bool CambiarEmailStatus(quintptr AHandle, const QString &ABase, const QString &APassword)
{
    return Llamada("CambiarEmailStatus", [&](TdmVelora01 &dm) {
        const auto cierre = CierreBase(dm);
        dm.AbrirBase(ABase, APassword);
        TfrmCambiarStatusMail dialogo(dm);
        return Mostrar(dialogo, AHandle);
    });
}

} // extern "C"
