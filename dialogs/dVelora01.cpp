/*
 * Narrows the shared company query to a single row and leaves that row ready for the company
 * dialog. The constructor adds the rowid filter, AbrirListas opens the lookup tables, and
 * AbrirEmpresa binds the id and puts the dataset in edit or insert state. Ending that state with
 * post() or cancel() is left to the caller, once the dialog has closed.
 */
#include "dVelora01.h"

#include "db/DataSet.h"
#include "uColumnasEmpresas.h"

namespace {

const QString UsuarioFinal = QStringLiteral("Usuario final");

} // namespace

TdmVelora01::TdmVelora01(QObject *parent)
    : TdmBase(parent)
    , fdtGiros(std::make_unique<Db::DataSet>(Conexion(), QStringLiteral("select * from GIROS")))
    , fdtTiposEmpresa(std::make_unique<Db::DataSet>(Conexion(), QStringLiteral("select * from TIPOS_EMPRESA")))
{
    AgregarLineaEmpresas(QStringLiteral("Where rowid = :id"));
    // Tied to the dataset's state and not to AbrirEmpresa, so ORIGEN is filled in whichever call
    // starts the insert.
    connect(fdqEmpresas(), &Db::DataSet::stateChanged, this, [this](Db::DataSet::State state) {
        if (state == Db::DataSet::State::Insert)
            fdqEmpresasNewRecord();
    });
    connect(this, &TdmBase::BaseCerrada, fdtGiros.get(), &Db::DataSet::close);
    connect(this, &TdmBase::BaseCerrada, fdtTiposEmpresa.get(), &Db::DataSet::close);
}

// The lists go with the members, before the base closes the connection they read from.
TdmVelora01::~TdmVelora01() = default;

void TdmVelora01::AbrirListas()
{
    fdtGiros->open();
    fdtTiposEmpresa->open();
    Ramos()->open();
}

void TdmVelora01::AbrirEmpresa(qint32 id)
{
    Db::DataSet *empresas = fdqEmpresas();
    // Closed first, so that open() runs the query with the new id.
    empresas->close();
    empresas->setParameter(QStringLiteral(":id"), id);
    empresas->open();
    if (id != 0 && !empresas->isEmpty()) {
        empresas->edit(); // the stored FECHA_ACTUALIZACION stays as it is
        return;
    }
    // Id 0 gets ORIGEN, the contact text and the current time; an id such as 57 that matches no
    // row gets ORIGEN alone, from the state handler.
    empresas->append();
    if (id == 0) {
        empresas->setValue(QStringLiteral("CONTACTO_INFORMACION"), UsuarioFinal);
        empresas->setValue(QStringLiteral("FECHA_ACTUALIZACION"), QDateTime::currentDateTime());
    }
}

void TdmVelora01::fdqEmpresasNewRecord()
{
    fdqEmpresas()->setValue(QStringLiteral("ORIGEN"), UsuarioFinal);
}

int TdmVelora01::Ancho(const QString &columna)
{
    // Wider than the data layer's own widths: the host's forms allow these lengths.
    static const QHash<QString, int> anchos = [] {
        // insert() replaces the value of a key that is already there, so the entries below
        // override the data layer's widths and the others pass through.
        QHash<QString, int> a = AnchosEmpresas();
        a.insert(QStringLiteral("DIRECCION"), 150);
        a.insert(QStringLiteral("COLONIA"), 80);
        for (const char *c : {"TELEFONOS", "URL", "CONTACTO_INFORMACION"})
            a.insert(QLatin1String(c), 200);
        a.insert(QStringLiteral("RAMO"), 60);
        a.insert(QStringLiteral("TIPO_EMPRESA"), 150);
        for (int n = 1; n <= 6; ++n) {
            const QString d = QString::number(n);
            a.insert(QStringLiteral("EJECUTIVO_NOMBRE_") + d, 100);
            a.insert(QStringLiteral("EJECUTIVO_APELLIDO_") + d, 100);
            a.insert(QStringLiteral("EJECUTIVO_PUESTO_") + d, 255);
            a.insert(QStringLiteral("EJECUTIVO_EMAIL_") + d, 150);
        }
        return a;
    }();
    return anchos.value(columna);
}
