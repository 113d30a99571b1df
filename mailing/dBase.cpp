/*
 * Holds the main database connection, the two data sets on it and the stores, and works out the
 * program's folders, most of them below the user's documents folder. The AbrirBase overloads meet
 * in the one with a password, which closes the old connection, opens the file, records its name
 * and announces it. It leaves the data sets closed; AbrirEmpresas opens the company query. Closing
 * runs through CerrarConexion, which the destructor uses too.
 */
#include "dBase.h"

#include "db/DataSet.h"
#include "db/Statement.h"
#include "localizer/IniTranslator.h"
#include "uCampaigns.h"
#include "uCuentas.h"
#include "uEmpresas.h"
#include "uErrorBase.h"
#include "uFirmas.h"
#include "uMyMessage.h"
#include "uOpciones.h"
#include "uPlantillas.h"
#include "uVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStandardPaths>

namespace {

// Creates the one folder when missing (its parent must exist); the path is returned either way.
QString withFolder(const QString &path)
{
    if (!QFileInfo::exists(path))
        QDir().mkdir(path);
    return path;
}

const QString DataFolder = QStringLiteral("/Dravik/Velora/");
const QString CarpetaCampaigns = QStringLiteral("Campañas/");
const QString CarpetaImagenes = QStringLiteral("Imagenes/");

QString documentosBase()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // DataFolder brings its own leading slash, so trailing ones go first: "/home/u/Documents/"
    // becomes "/home/u/Documents/Dravik/Velora/".
    while (documents.endsWith(u'/'))
        documents.chop(1);
    return documents + DataFolder;
}

} // namespace

TdmBase::TdmBase(QObject *parent)
    : QObject(parent)
    , m_fdqEmpresas(std::make_unique<Db::DataSet>(fdcMain, QStringLiteral("select ROWID, *\nfrom Empresas"),
                                                  QStringLiteral("Empresas")))
    , fdtRamos(std::make_unique<Db::DataSet>(fdcMain, QStringLiteral("select rowid, RAMO from Ramos"),
                                             QStringLiteral("Ramos")))
    , m_msg(new TMyMessage(this))
{
    m_msg->setObjectName(QStringLiteral("msg"));
    // Reports a missing translation file through m_msg, which therefore has to exist by now;
    // construction goes on without it.
    CargarTraduccion();
    FBase = std::make_unique<TDatosBase>(this);
    FOpciones = std::make_unique<TOpciones>(this);
    FCuentas = std::make_unique<TCuentas>(this);
    FCampaigns = std::make_unique<TCampaigns>(this);
    FEmpresas = std::make_unique<TEmpresas>(this);
    FPlantillas = std::make_unique<TPlantillas>(this);
    FFirmas = std::make_unique<TFirmas>(this);
    FImportador = std::make_unique<TImportador>(this);
    // The importer works on a bare pointer to a data set this module owns, so whoever replaces the
    // data set must pass the new one on.
    FImportador->setDatasetEmpresas(m_fdqEmpresas.get());
}

TdmBase::~TdmBase()
{
    // The derived module is gone already: its handlers of BaseCerrada must not run now.
    const QSignalBlocker silencio(this);
    CerrarConexion();
}

void TdmBase::CargarTraduccion()
{
    if (!Localizer::install(RutaApp() + QStringLiteral("cxsp.ini"), this))
        m_msg->ShowMsgError(QStringLiteral("No se encontro el archivo de traducción."));
}

void TdmBase::CerrarConexion()
{
    m_fdqEmpresas->close();
    fdtRamos->close();
    // Read before closing, so that BaseCerrada is emitted only when a connection really ends.
    // AbrirBase comes through here on each call, also when nothing was open.
    const bool wasOpen = fdcMain.isOpen();
    fdcMain.close();
    if (FBase)
        FBase->Limpiar();
    if (wasOpen)
        emit BaseCerrada();
}

bool TdmBase::AbrirBase()
{
    // The path is built here, before the overload closes the old connection and calls Limpiar on
    // FBase, which supplies the name.
    return AbrirBase(NombreBase(), QString());
}

bool TdmBase::AbrirBase(const QString &base)
{
    return AbrirBase(base, QString());
}

bool TdmBase::AbrirBase(const QString &base, const QString &password)
{
    // The old base is closed before the new one is tried: when opening throws, no base is open, no
    // name is recorded and BaseAbierta is not emitted.
    CerrarConexion();
    // An existing file only: a mistyped path must not turn into a new empty database.
    ErrorBase::Traducir(ErrorBase::TArchivo::Principal, base, [&] {
        fdcMain.open(base, Db::Connection::OpenMode::ExistingOnly, password.toUtf8());
    });
    // Only the folder and the last suffix are cut: "/d/ventas.2.db" is recorded as "ventas.2".
    FBase->setNombreBase(QFileInfo(base).completeBaseName());
    emit BaseAbierta();
    return fdcMain.isOpen();
}

void TdmBase::AgregarLineaEmpresas(const QString &linea)
{
    // The new select is built from the current one, so lines from several calls add up. The
    // replacement has to be opened again through AbrirEmpresas, and pointers taken earlier from
    // fdqEmpresas() are no longer valid.
    m_fdqEmpresas->close();
    m_fdqEmpresas = std::make_unique<Db::DataSet>(fdcMain, m_fdqEmpresas->selectSql() + u'\n' + linea,
                                                  m_fdqEmpresas->tableName());
    FImportador->setDatasetEmpresas(m_fdqEmpresas.get()); // the old data set is gone
}

void TdmBase::CerrarBase()
{
    CerrarConexion();
}

void TdmBase::AbrirEmpresas(bool guardarPosicion)
{
    // The row id has to be read before the data set closes; -1 stands for no current row. If the
    // row is gone after reopening, the first one becomes current.
    const qint64 anterior = m_fdqEmpresas->isOpen() && !m_fdqEmpresas->isEmpty() ? m_fdqEmpresas->rowId() : -1;
    m_fdqEmpresas->close();
    m_fdqEmpresas->open();
    if (!guardarPosicion || anterior < 0 || !m_fdqEmpresas->locateRowId(anterior))
        m_fdqEmpresas->first();
}

bool TdmBase::EjecutarConsulta(const QString &consulta)
{
    Db::Statement statement(fdcMain, consulta);
    return statement.exec() > 0;
}

QString TdmBase::Version() const
{
    return QStringLiteral("v") + TDravikFileVersion(QCoreApplication::applicationFilePath()).Version();
}

QString TdmBase::Empresa()
{
    Db::Statement query(fdcMain, QStringLiteral("select Razon_Social from Opciones"));
    // Only the first row counts; an empty table gives an empty string.
    return query.next() ? query.text(0) : QString();
}

QString TdmBase::RutaApp() const
{
    return QCoreApplication::applicationDirPath() + u'/';
}

QString TdmBase::RutaImagenPresentacion() const
{
    return RutaApp() + QStringLiteral("splash.dat");
}

QString TdmBase::RutaDocumentosBase() const
{
    return documentosBase();
}

QString TdmBase::RutaDocumentos() const
{
    return RutaDocumentosBase();
}

QString TdmBase::RutaDataBase() const
{
    return RutaDocumentos();
}

QString TdmBase::RutaBanners() const
{
    // Unlike the campaign, template and signature folders, this one is not created on request.
    return RutaDocumentos() + QStringLiteral("Banners/");
}

QString TdmBase::RutaCampaigns() const
{
    return withFolder(RutaDocumentos() + CarpetaCampaigns);
}

QString TdmBase::RutaImagenes() const
{
    return RutaImagenesDatos();
}

QString TdmBase::RutaImagenesDatos()
{
    // withFolder makes a single level, so the campaign folder has to be created before the
    // pictures folder inside it.
    return withFolder(withFolder(documentosBase() + CarpetaCampaigns) + CarpetaImagenes);
}

QString TdmBase::RutaPlantillas() const
{
    return withFolder(RutaDocumentosBase() + QStringLiteral("Plantillas/"));
}

QString TdmBase::RutaFirmas() const
{
    return withFolder(RutaDocumentosBase() + QStringLiteral("Firmas/"));
}

QString TdmBase::RutaLog() const
{
    // Two delimiters before "log", no trailing one: the stored layout other tools expect.
    const QString path = RutaDocumentosBase() + QStringLiteral("/log");
    // mkpath also creates missing parent folders, which withFolder does not.
    QDir().mkpath(path);
    return path;
}

QString TdmBase::RutaTemp() const
{
    for (const char *name : {"TMP", "TEMP"}) {
        QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) {
            // Gives "/tmp" for "/tmp/" but keeps a lone "/". The result has no trailing slash,
            // unlike most folders here, so callers add their own.
            while (value.size() > 1 && value.endsWith(u'/'))
                value.chop(1);
            return value;
        }
    }
    return QDir::currentPath();
}

QString TdmBase::NombreBase() const
{
    return RutaDataBase() + FBase->NombreBase();
}
