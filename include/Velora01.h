#pragma once

// Velora01: modal record-editing dialogs that a host program calls by exported name.
//
// The host must run a QApplication and call from its user-interface thread; it links the same
// Qt as the library and nothing else of it. Every export takes the host's window first, as a
// native window id (QWidget::winId(); 0 for none), shows its dialog modally over that window
// and returns whether the dialog closed positively. Failures show an error box and return
// false. The exports are not reentrant.
//
// Loading at run time:
//   void *lib = dlopen("libVelora01.so", RTLD_NOW | RTLD_LOCAL);
//   auto editar = reinterpret_cast<Velora01::EditarEmpresa>(dlsym(lib, "EditarEmpresa"));

#include "Velora01Tipos.h"

#include <QString>
#include <QtGlobal>

#if defined(VELORA01_LIBRARY)
#define VELORA01_EXPORT __attribute__((visibility("default")))
#else
#define VELORA01_EXPORT
#endif

extern "C" {

// Edits one company of the main database ABase (APassword: its key, empty for none). AID 0
// or an id that matches no row adds a company; after "Guardar" AID holds the row's rowid.
VELORA01_EXPORT bool EditarEmpresa(quintptr AHandle, const QString &ABase, const QString &APassword,
                                   qint32 &AID);
// Edits the template ANombre (without folder and ".html") of the templates folder; an empty
// name starts a new one. True whenever the dialog was shown, whatever the close.
VELORA01_EXPORT bool EditarPlantilla(quintptr AHandle, const QString &ANombre);
// Edits the signature ANombre of the signatures folder; true whenever the dialog was shown.
VELORA01_EXPORT bool EditarFirma(quintptr AHandle, const QString &ANombre);
// Lists the campaigns ("*.cam") of the folder in ADatos.Nombre() (with its trailing "/") for
// the user to pick one or name a new one, with the contact persons that receive it. After
// "Guardar" ADatos holds the name and the persons; otherwise it is left as it was.
VELORA01_EXPORT bool EditarCampaign(quintptr AHandle, TDatosCampaign &ADatos);
// Lets the user switch on at most AMaximos contact persons. After "Aceptar" APersonas holds
// them; otherwise it is left as it was.
VELORA01_EXPORT bool SeleccionarPersonas(quintptr AHandle, qint32 AMaximos, TPersonaSeleccionados &APersonas);
// Takes a list of addresses and forbids mailing every contact person of the main database
// ABase (APassword: its key) that has one of them. True when the change ran.
VELORA01_EXPORT bool CambiarEmailStatus(quintptr AHandle, const QString &ABase, const QString &APassword);

} // extern "C"

// The exports' types, for hosts that look them up at run time.
namespace Velora01 {
using EditarEmpresa = bool (*)(quintptr, const QString &, const QString &, qint32 &);
using EditarPlantilla = bool (*)(quintptr, const QString &);
using EditarFirma = bool (*)(quintptr, const QString &);
using EditarCampaign = bool (*)(quintptr, TDatosCampaign &);
using SeleccionarPersonas = bool (*)(quintptr, qint32, TPersonaSeleccionados &);
using CambiarEmailStatus = bool (*)(quintptr, const QString &, const QString &);
} // namespace Velora01
