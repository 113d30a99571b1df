/*
 * Builds the main database's file name and path from a bare name, and gives access to the
 * spreadsheet import along with the fixed values set on imported companies.
 */
#include "uGral.h"

#include "dBase.h"
#include "dImportar.h"
#include "uImportacion.h"

TDatosBase::TDatosBase(TdmBase *owner)
    : FOwner(owner)
{
}

QString TDatosBase::Titulo() const
{
    // Only the last dot counts: "A.B.C" gives "A.B".
    const qsizetype dot = FNombreBase.lastIndexOf(u'.');
    return dot < 0 ? FNombreBase : FNombreBase.left(dot);
}

QString TDatosBase::NombreBase() const
{
    return FNombreBase + u'.' + QLatin1String(Extension);
}

void TDatosBase::setNombreBase(const QString &nombre)
{
    FNombreBase = nombre;
}

QString TDatosBase::RutaCompleta() const
{
    QString folder = FOwner->RutaDocumentosBase();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + NombreBase();
}

void TDatosBase::Asignar(const TDatosBase &otro)
{
    FNombreBase = otro.FNombreBase;
}

void TDatosBase::Limpiar()
{
    FNombreBase.clear();
}

// TdmImportar receives this object before FDatasetEmpresas, declared after it, is initialised, so
// its constructor must not read that field.
TImportador::TImportador(TdmBase *owner)
    : FOwner(owner)
    , FdmImportar(std::make_unique<TdmImportar>(this))
{
}

// Defined here because unique_ptr needs the complete TdmImportar to delete it, and the header only
// declares it.
TImportador::~TImportador() = default;

bool TImportador::Importar()
{
    return FdmImportar->Importar();
}

void TImportador::AntesDeGuardarEmpresa(TRegistroEmpresa &registro)
{
    for (int n = 1; n <= 6; ++n)
        registro.setValor(QStringLiteral("EJECUTIVO_EMAIL_STATUS_%1").arg(n), true);
    registro.setValor(QStringLiteral("ORIGEN"), QStringLiteral("Importado"));
}
