/*
 * Moves mail campaigns between memory and their .cam files, and lists or deletes those files.
 * Cargar fills the fields and the three recipient maps from the tables; Guardar writes them back
 * in one transaction, pairing recipients with rows by kind and lowered address, then opens the
 * tables again. Until Cerrar, the row operations act on the data set's current row, which Find and
 * FindPara place through a hash index kept by the data set's signals. Counts and CambiarStatus run
 * SQL on the file itself, past the loaded rows. TCampaigns holds one TCampaign per listed file.
 */
#include "uCampaigns.h"

#include "OsError.h"
#include "dBase.h"
#include "dCampaigns.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "db/TableWriter.h"
#include "db/Transaction.h"
#include "db/Values.h"
#include "files/FileNames.h"
#include "uErrorBase.h"
#include "uListaTexto.h"
#include "uResultadoModal.h"
#include "uVentanasCampaign.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

namespace {

const QString TablaCampaigns = QStringLiteral("Campaigns");
const QString TablaCorreos = QStringLiteral("Correos");
const QString ExtensionCampaign = QStringLiteral(".cam");

// Columns of Correos that hold the person, with the record's accessors for each.
struct CampoPersona
{
    QStringView columna;
    QString (TDatosCorreo::*leer)() const;
    void (TDatosCorreo::*escribir)(const QString &);
    bool repetido; // the same few texts over and over: loaded once, shared by every recipient
};

// Both Cargar and EscribirCorreos walk this table, so a column entered here is loaded and saved
// with no further code. Tipo_Mail and Status are left out because they follow rules of their own
// in both places.
constexpr std::array<CampoPersona, 8> CamposPersona = {{
    {u"Titulo", &TDatosCorreo::Titulo, &TDatosCorreo::setTitulo, true},
    {u"Nombre", &TDatosCorreo::Nombre, &TDatosCorreo::setNombre, true},
    {u"Apellido", &TDatosCorreo::Apellido, &TDatosCorreo::setApellido, false},
    {u"Correo", &TDatosCorreo::Correo, &TDatosCorreo::SetCorreo, false},
    {u"Puesto", &TDatosCorreo::Puesto, &TDatosCorreo::setPuesto, true},
    {u"Giro", &TDatosCorreo::Giro, &TDatosCorreo::setGiro, true},
    {u"Razon_Social", &TDatosCorreo::RazonSocial, &TDatosCorreo::setRazonSocial, false},
    {u"Razon_Comercial", &TDatosCorreo::RazonComercial, &TDatosCorreo::setRazonComercial, false},
}};

QString nombreTipo(TTipoDireccion tipo)
{
    return tipo >= tdPara && tipo <= tdCCO ? TipoDireccionTexto.at(tipo).toString() : QString();
}

bool esTipoConocido(qint64 tipo)
{
    // Takes the number as the file holds it, so that it can be tested before it is cast to
    // TTipoDireccion.
    return tipo >= tdPara && tipo <= tdCCO;
}

ECampaignError direccionRepetida(const QString &correo, TTipoDireccion tipo, const QString &campaign)
{
    // Only builds the error; the caller throws it.
    return ECampaignError(QStringLiteral("La dirección \"%1\" está repetida entre los destinatarios %2 de la campaña \"%3\".")
                              .arg(correo, nombreTipo(tipo), campaign));
}

} // namespace

// Finds recipient rows without walking them, two ways: a To row by its key in the recipient
// maps (the address with A to Z lowered), as the sender does for every mail; any row by its
// address exactly as written. Each keeps a hash of what is looked up -> rowid of the first such
// row among the rows shown; the second is built only once such a look-up was made (the sender
// never makes one). Only hashes are kept, to stay small with 100,000 rows; the row found is
// checked, and two keys sharing a hash fall back to walking the rows. Kept by the data set's
// own notices, which come on whatever thread works the campaign, so the connections are
// direct. Edits of a row's kind or address, removals and reloads are rare: they mark the index
// stale and the next look-up builds it again.
class TIndiceCorreos
{
public:
    // Connects only. m_vigente starts false, so the rows are first walked at the first look-up.
    explicit TIndiceCorreos(Db::DataSet &correos)
        : m_correos(correos)
    {
        const auto directo = Qt::DirectConnection;
        QObject::connect(&correos, &Db::DataSet::reset, &m_contexto, [this] { m_vigente = false; }, directo);
        QObject::connect(&correos, &Db::DataSet::rowAboutToBeRemoved, &m_contexto, [this] { m_vigente = false; },
                         directo);
        QObject::connect(&correos, &Db::DataSet::stateChanged, &m_contexto,
                         [this](Db::DataSet::State estado) {
                             // Takes the hash of kind and address as the edit begins, for
                             // rowChanged to compare with the row as it ends up. An edit that
                             // touches only Status gives the same hash and keeps the index, which
                             // spares a rebuild for each recipient sent.
                             if (estado == Db::DataSet::State::Edit)
                                 m_editada = hashFila(m_correos.record());
                         },
                         directo);
        QObject::connect(&correos, &Db::DataSet::rowChanged, &m_contexto,
                         [this](int fila) {
                             if (hashFila(m_correos.recordAt(fila)) != m_editada)
                                 m_vigente = false;
                         },
                         directo);
        QObject::connect(&correos, &Db::DataSet::rowInserted, &m_contexto,
                         [this](int fila) {
                             // The newest row comes last: it never hides an earlier one.
                             if (m_vigente)
                                 Agregar(m_correos.recordAt(fila));
                         },
                         directo);
    }

    // Moves to the first To row whose address, with A to Z lowered, is `clave`; false,
    // staying put, when there is none.
    bool IrPara(const QString &clave)
    {
        if (!m_vigente)
            Construir();
        // The hash only proposes a row; the lambda confirms it. Since the row's address is lowered
        // before the comparison, a `clave` with a capital A to Z matches nothing.
        return Ir(m_para, hashPara(tdPara, clave), [&clave](const Db::Record &fila) {
            return fila.integer(ColumnaTipo) == tdPara && TDatosCorreo::MinusculasAZ(fila.text(ColumnaCorreo)) == clave;
        });
    }

    // Moves to the first row, of any kind, whose address is `correo`; false, staying put,
    // when there is none.
    bool IrExacta(const QString &correo)
    {
        // Until the first exact look-up Agregar leaves m_exacta empty, so an index that is current
        // for To rows still has to be built again here. From then on both hashes are kept
        // together.
        if (!m_exactas) {
            m_exactas = true;
            m_vigente = false;
        }
        if (!m_vigente)
            Construir();
        return Ir(m_exacta, hashExacta(correo),
                  [&correo](const Db::Record &fila) { return fila.text(ColumnaCorreo) == correo; });
    }

private:
    inline static const QString ColumnaCorreo = QStringLiteral("Correo");
    inline static const QString ColumnaTipo = QStringLiteral("Tipo_Mail");

    // The kind is part of the hash, so a CC row with the same address does not take the place of
    // the To row.
    static size_t hashPara(qint64 tipo, const QString &clave) { return qHashMulti(0, tipo, clave); }
    static size_t hashExacta(const QString &correo) { return qHash(correo); }
    // What an edit must leave alone for the index to hold: the kind and the address as written.
    static size_t hashFila(const Db::Record &fila)
    {
        return qHashMulti(0, fila.integer(ColumnaTipo), fila.text(ColumnaCorreo));
    }

    // Looks `buscada` up in `filas` and moves to the row that `coincide` accepts. A hash that is
    // absent settles the matter without moving, because Construir and Agregar enter every row
    // shown.
    template<typename Coincide>
    bool Ir(const QHash<size_t, qint64> &filas, size_t buscada, const Coincide &coincide)
    {
        const auto fila = filas.constFind(buscada);
        if (fila == filas.cend())
            return false;
        // locateRowId may move the cursor to a row that then proves wrong, so the old position is
        // kept to be restored before a false is returned.
        const qint64 anterior = m_correos.rowId();
        if (m_correos.locateRowId(*fila) && coincide(m_correos.record()))
            return true;
        // A negative rowid means there was no current row to go back to.
        if (anterior >= 0)
            m_correos.locateRowId(anterior);
        // Reached when the proposed row does not fit. If rows 5 and 9 have different addresses
        // with one hash, the index holds only 5; a search for the address of 9 is refused at 5 and
        // finds 9 here. recordAt reads without moving the cursor.
        for (int i = 0; i < m_correos.recordCount(); ++i) {
            if (coincide(m_correos.recordAt(i)))
                return m_correos.moveTo(i);
        }
        return false;
    }

    // Each key keeps the first row it was given.
    void Agregar(const Db::Record &fila)
    {
        // QHash::insert would replace the value of a key already there, so the test is what keeps
        // the first row: with one address in rows 3 and 8, 3 stays.
        const auto primera = [&fila](QHash<size_t, qint64> &filas, size_t h) {
            if (!filas.contains(h))
                filas.insert(h, fila.rowId());
        };
        const QString correo = fila.text(ColumnaCorreo);
        primera(m_para, hashPara(fila.integer(ColumnaTipo), TDatosCorreo::MinusculasAZ(correo)));
        if (m_exactas)
            primera(m_exacta, hashExacta(correo));
    }

    void Construir()
    {
        m_para.clear();
        m_exacta.clear();
        m_para.reserve(m_correos.recordCount());
        if (m_exactas)
            m_exacta.reserve(m_correos.recordCount());
        // Walks in the order shown, which is what makes the first row entered the first row shown.
        for (int i = 0; i < m_correos.recordCount(); ++i)
            Agregar(m_correos.recordAt(i));
        // Set last, so a walk cut short by an exception leaves the index stale.
        m_vigente = true;
    }

    Db::DataSet &m_correos;
    QHash<size_t, qint64> m_para;   // kind and address with A to Z lowered
    QHash<size_t, qint64> m_exacta; // address as written, any kind; kept once m_exactas
    // Never goes back to false: after one exact look-up, every rebuild fills both hashes.
    bool m_exactas = false;
    // Hash of the row under edit, as it was when the edit began; see hashFila.
    size_t m_editada = 0;
    bool m_vigente = false;
    QObject m_contexto; // ends the connections with the index
};

// TCampaign

TCampaign::TCampaign(TdmBase *owner, const QString &nombre)
    : FOwner(owner)
    , FdmCampaigns(std::make_unique<TdmCampaigns>(owner))
    , FIndice(std::make_unique<TIndiceCorreos>(*FdmCampaigns->fdqCorreos()))
    , FFecha(Db::Values::zeroDate())
    , FFechaEnviado(Db::Values::zeroDate())
{
    // Nothing is read from disk here. The subject is still empty, so it takes the name as well.
    setNombreCampaign(nombre);
}

// Defaulted here because unique_ptr needs the complete types to delete them, and the header only
// declares them. Members are destroyed in reverse order, so FIndice ends its connections before
// FdmCampaigns, which gave it the data set, goes away.
TCampaign::~TCampaign() = default;

Db::DataSet *TCampaign::DataSourceCorreos() const
{
    return FdmCampaigns->fdqCorreos();
}

QString TCampaign::ArchivoCampaign() const
{
    // The name often comes from a subject: it must not reach outside the campaigns folder.
    if (!FileNames::isPlainFileName(FNombreCampaign))
        throw ECampaignError(QStringLiteral("El nombre de campaña \"%1\" no puede usarse como nombre de archivo.")
                                 .arg(FNombreCampaign));
    // setNombreCampaign accepts any text, so the check above runs each time a path is needed. The
    // parts are joined as they are: RutaCampaigns must end in a separator.
    return FOwner->RutaCampaigns() + FNombreCampaign + ExtensionCampaign;
}

QString TCampaign::TextoUID(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces).toUpper();
}

void TCampaign::setStatus(TCampaignStatus status)
{
    // The field is set first and holds even when nothing can be written; the next Guardar then
    // stores it.
    FStatus = status;
    GuardarEnCampaign(QStringLiteral("Status"), int(status));
}

void TCampaign::setFechaEnviado(const QDateTime &fecha)
{
    FFechaEnviado = fecha;
    GuardarEnCampaign(QStringLiteral("Fecha_Enviado"), fecha);
}

// Writes one column of the campaign's row at once. With the file closed or without a row it does
// nothing and reports nothing, so callers set their own field as well.
void TCampaign::GuardarEnCampaign(const QString &columna, const QVariant &valor)
{
    Db::DataSet *campaign = FdmCampaigns->fdqCampaign();
    if (!campaign->isOpen() || campaign->isEmpty())
        return;
    campaign->edit();
    campaign->setValue(columna, valor);
    campaign->post();
}

void TCampaign::setNombreCampaign(const QString &nombre)
{
    FNombreCampaign = nombre;
    // Only an empty subject follows the name. An object made as "Enero" has the subject "Enero",
    // and renaming it "Febrero" leaves that subject alone.
    if (FAsunto.isEmpty())
        FAsunto = nombre;
}

void TCampaign::setReplyTo(const QString &correo)
{
    // Starts from a fresh record, so nothing of the previous reply address is carried over.
    FReplyTo = TDatosCorreo();
    FReplyTo.SetCorreo(correo);
}

QString TCampaign::Texto() const
{
    QTextDocument documento;
    documento.setHtml(ListaTexto::Texto(FBody));
    QString texto = documento.toPlainText();
    // Pictures stand in the document as object marks; a plain-text mail has no use for them.
    texto.remove(QChar::ObjectReplacementCharacter);
    // The line breaks of the source leave a blank at the end of paragraphs.
    QStringList lineas = texto.split(u'\n');
    // A line made only of blanks becomes empty but is not dropped, so the gaps between paragraphs
    // survive.
    for (QString &linea : lineas) {
        while (linea.endsWith(u' '))
            linea.chop(1);
    }
    return lineas.join(u'\n');
}

// Counts with SQL in the file and not in the loaded rows, so a CambiarStatus shows at once.
// Without a status the query has no condition and nothing is bound. Mind the two numberings: bind
// counts parameters from 1, integer counts columns from 0.
int TCampaign::ContarCorreos(std::optional<TCorreoStatus> status) const
{
    Db::Statement query(FdmCampaigns->Conexion(), status ? QStringLiteral("select count(*) as Total from Correos where Status = ?")
                                                         : QStringLiteral("select count(*) as Total from Correos"));
    if (status)
        query.bind(1, int(*status));
    return query.next() ? int(query.integer(0)) : 0;
}

int TCampaign::TotalCorreos() const
{
    return ContarCorreos(std::nullopt);
}

int TCampaign::TotalCorreosSinEnviar() const
{
    return ContarCorreos(csPorEnviar);
}

int TCampaign::TotalCorreosEnviados() const
{
    return ContarCorreos(csEnviados);
}

int TCampaign::TotalCorreosError() const
{
    return ContarCorreos(csError);
}

int TCampaign::TotalParaSinEnviar() const
{
    // Unlike TotalCorreosSinEnviar this leaves CC and BCC rows out, so the two can differ for the
    // same file.
    Db::Statement query(FdmCampaigns->Conexion(),
                        QStringLiteral("select count(*) from Correos where %1").arg(CondicionParaSinEnviar));
    return query.next() ? int(query.integer(0)) : 0;
}

bool TCampaign::Nueva(const QString &base)
{
    FUID = QUuid::createUuid();
    // The name comes before FAsunto.clear(): setNombreCampaign may put the name into an empty
    // subject, and a new campaign is to start without one.
    setNombreCampaign(QStringLiteral("Nueva campaña"));
    FPersonas = TPersonas();
    FFecha = QDateTime::currentDateTime();
    FAsunto.clear();
    FBody.clear();
    FReplyTo = TDatosCorreo();
    FCCList.clear();
    FBCCList.clear();
    FRecipients.clear();
    FAttachments.clear();
    FBase = base;
    return true;
}

bool TCampaign::EsNueva() const
{
    // Goes through ArchivoCampaign, so a name that cannot be a file name throws here too.
    return !QFileInfo::exists(ArchivoCampaign());
}

TListaCorreos &TCampaign::Lista(TTipoDireccion tipo)
{
    // There is no default case, so a compiler can warn when a kind is added without a list. The To
    // list is returned after the switch because every path has to return a reference.
    switch (tipo) {
    case tdCC:
        return FCCList;
    case tdCCO:
        return FBCCList;
    case tdPara:
        break;
    }
    return FRecipients;
}

void TCampaign::AgregarCorreo(TDatosCorreo datos)
{
    // The kind picks the map and the address is the key. An address may therefore be both a To and
    // a CC recipient, while a second time within one kind throws and never overwrites the first.
    TListaCorreos &lista = Lista(datos.TipoMail());
    if (lista.contains(datos.Correo()))
        throw direccionRepetida(datos.Correo(), datos.TipoMail(), FNombreCampaign);
    lista.insert(datos.Correo(), datos);
}

void TCampaign::Cargar()
{
    bool abierta = false;
    // Only the opening is inside Traducir, which is given the kind of file and its path. The
    // checks further down throw their own ECampaignError.
    ErrorBase::Traducir(ErrorBase::TArchivo::Campaign, ArchivoCampaign(), [&] {
        abierta = FdmCampaigns->AbrirCampaign(ArchivoCampaign());
        if (abierta)
            FdmCampaigns->AbrirTablas();
    });
    // When AbrirCampaign returns false, the object keeps what it held.
    if (!abierta)
        return;
    // Loading again must not find every address twice.
    FRecipients.clear();
    FCCList.clear();
    FBCCList.clear();
    FAttachments.clear();

    // The Nombre_Campaign column is not read back: the name this object was given, which also led
    // to the file, stands.
    const Db::DataSet &campaign = *FdmCampaigns->fdqCampaign();
    const QString uid = campaign.text(QStringLiteral("UID"));
    const QUuid parsed = QUuid::fromString(uid);
    // QUuid::fromString turns unreadable text into a null UUID and raises no error. Writing the
    // result out again and comparing shows whether the text was really understood; braces are
    // optional and case does not matter.
    if (uid.compare(TextoUID(parsed), Qt::CaseInsensitive) != 0
        && uid.compare(parsed.toString(QUuid::WithoutBraces), Qt::CaseInsensitive) != 0)
        throw ECampaignError(QStringLiteral("La campaña \"%1\" tiene un UID no válido: \"%2\".").arg(FNombreCampaign, uid));
    FUID = parsed;
    FStatus = TCampaignStatus(campaign.integer(QStringLiteral("Status")));
    FFecha = campaign.dateTime(QStringLiteral("Fecha"));
    FFechaEnviado = campaign.dateTime(QStringLiteral("Fecha_Enviado"));
    FBase = campaign.text(QStringLiteral("Base"));

    const Db::DataSet &correos = *FdmCampaigns->fdqCorreos();
    // One set per column of CamposPersona. Inserting a text that is already there returns the
    // stored one, and QString copies share their data, so thousands of rows with the same title
    // need it only once. The texts outlive the sets through that sharing.
    std::array<QSet<QString>, CamposPersona.size()> repetidos;
    for (int i = 0; i < correos.recordCount(); ++i) {
        const Db::Record fila = correos.recordAt(i);
        const qint64 tipo = fila.integer(QStringLiteral("Tipo_Mail"));
        // A row of unknown kind has no map to go to and is passed over; the next Guardar removes
        // it from the file.
        if (!esTipoConocido(tipo))
            continue;
        TDatosCorreo datos;
        datos.setRowid(fila.rowId());
        datos.setTipoMail(TTipoDireccion(tipo));
        for (size_t k = 0; k < CamposPersona.size(); ++k) {
            const CampoPersona &campo = CamposPersona[k];
            const QString valor = fila.text(campo.columna.toString());
            (datos.*campo.escribir)(campo.repetido ? *repetidos[k].insert(valor) : valor);
        }
        datos.setStatus(int(fila.integer(QStringLiteral("Status"))));
        // Throws on an address repeated within a kind, which ends the load.
        AgregarCorreo(datos);
    }

    FAsunto = campaign.text(QStringLiteral("Asunto"));
    FBody = ListaTexto::Lineas(campaign.text(QStringLiteral("Cuerpo")));
    setReplyTo(campaign.text(QStringLiteral("ReplyTo")));
    // Keeps the low byte, the size TPersonas is built from: 259 would give 3. EscribirCampaign
    // stores toByte(), so values saved here pass unchanged.
    FPersonas = TPersonas(quint8(campaign.integer(QStringLiteral("Ejecutivos")) & 0xFF));
    FAttachments = ListaTexto::DeCommaText(campaign.text(QStringLiteral("Adjuntos")));
}

bool TCampaign::Guardar()
{
    const QString archivo = ArchivoCampaign();
    // Asked before CrearCampaign makes the file; the catch block needs the answer from before.
    const bool nueva = !QFileInfo::exists(archivo);
    const bool abierta = nueva ? FdmCampaigns->CrearCampaign(FNombreCampaign, archivo)
                               : FdmCampaigns->AbrirCampaign(archivo);
    if (!abierta)
        return false;
    try {
        // Covers the campaign row and all recipient rows together. An exception from either step
        // leaves the block before commit.
        Db::Transaction transaccion(FdmCampaigns->Conexion());
        EscribirCampaign();
        EscribirCorreos();
        transaccion.commit();
    } catch (...) {
        // A file made for this save and left without its campaign row would not load.
        if (nueva) {
            // By now unwinding has destroyed `transaccion`, so it no longer uses the connection.
            // The file is closed before it is removed because some platforms refuse to delete an
            // open one.
            FdmCampaigns->CerrarCampaign();
            QFile::remove(archivo);
        }
        throw;
    }
    // Runs after the commit, so the data sets show the saved rows. It stands outside the try
    // block: if opening them fails, the finished save is kept and a new file is not deleted.
    FdmCampaigns->AbrirTablas();
    return true;
}

void TCampaign::EscribirCampaign()
{
    Db::Connection &conexion = FdmCampaigns->Conexion();
    const Db::TableWriter tabla(conexion, TablaCampaigns);
    const auto cambio = [&tabla](const QString &columna, const QVariant &valor) {
        return Db::TableWriter::Change{tabla.column(columna), valor};
    };
    const Db::TableWriter::Changes cambios = {
        cambio(QStringLiteral("UID"), UIDTexto()),
        cambio(QStringLiteral("Status"), int(FStatus)),
        cambio(QStringLiteral("Fecha"), FFecha),
        cambio(QStringLiteral("Fecha_Enviado"), FFechaEnviado),
        cambio(QStringLiteral("Nombre_Campaign"), FNombreCampaign),
        cambio(QStringLiteral("Asunto"), FAsunto),
        cambio(QStringLiteral("Cuerpo"), ListaTexto::Texto(FBody)),
        cambio(QStringLiteral("ReplyTo"), FReplyTo.Correo()),
        cambio(QStringLiteral("Ejecutivos"), int(FPersonas.toByte())),
        cambio(QStringLiteral("Base"), FBase),
        cambio(QStringLiteral("Adjuntos"), ListaTexto::CommaText(FAttachments)),
    };
    std::optional<qint64> primera;
    {
        // The row with the lowest rowid is taken as the campaign's. A file just created has none,
        // which leads to the insert below. The inner block ends this query before the table is
        // written.
        Db::Statement query(conexion, QStringLiteral("select rowid from Campaigns order by rowid limit 1"));
        if (query.next())
            primera = query.integer(0);
    }
    if (primera)
        tabla.update(*primera, cambios);
    else
        tabla.insert(cambios);
}

// Brings the table in line with the three maps while keeping rows that still apply. With A and B
// as To rows and C as CC in the file, and A and D as To in the maps, A is updated, D inserted, and
// B and C removed.
void TCampaign::EscribirCorreos()
{
    Db::Connection &conexion = FdmCampaigns->Conexion();
    const Db::TableWriter tabla(conexion, TablaCorreos);
    using Clave = std::pair<qint64, QString>; // kind, address with A to Z lowered

    // The rows there now: the first one of each kind and address is kept and updated.
    std::map<Clave, qint64> existentes;
    std::vector<qint64> sobrantes;
    {
        // The order decides which duplicate stays: if rowids 4 and 9 hold one To address in
        // different capitals, 4 is entered first and 9 goes to `sobrantes`.
        Db::Statement query(conexion, QStringLiteral("select rowid, Tipo_Mail, Correo from Correos order by rowid"));
        while (query.next()) {
            // A null kind becomes -1, which is no known kind, so the row is removed at the end.
            // The To recipient Cargar made from it finds no match and is inserted with its kind
            // written out and its loaded status.
            const qint64 tipo = query.isNull(1) ? -1 : query.integer(1);
            const Clave clave{tipo, TDatosCorreo::MinusculasAZ(query.text(2))};
            if (!esTipoConocido(tipo) || !existentes.emplace(clave, query.integer(0)).second)
                sobrantes.push_back(query.integer(0));
        }
    }

    // The maps can be changed from outside through their non-const accessors, so an entry's
    // address need not equal its key. Checking the addresses themselves keeps two equal ones of a
    // kind out of the file; the throw makes Guardar drop the whole save.
    std::set<Clave> escritos;
    for (const TTipoDireccion tipo : {tdPara, tdCC, tdCCO}) {
        for (const TDatosCorreo &datos : std::as_const(Lista(tipo))) {
            const Clave clave{tipo, datos.Correo()};
            if (!escritos.insert(clave).second)
                throw direccionRepetida(datos.Correo(), tipo, FNombreCampaign);
            Db::TableWriter::Changes cambios;
            for (const CampoPersona &campo : CamposPersona)
                cambios.push_back({tabla.column(campo.columna.toString()), (datos.*campo.leer)()});
            const auto existente = existentes.find(clave);
            if (existente != existentes.end()) {
                // Status and the sending results are the sender's: a save leaves them.
                tabla.update(existente->second, cambios);
                // Once matched, the row leaves `existentes`, so what remains after the loop are
                // rows whose recipient is no longer in the maps.
                existentes.erase(existente);
            } else {
                // Only a new row gets its kind and status from memory; a matched row already has
                // the same kind, since that is half of the key.
                cambios.push_back({tabla.column(QStringLiteral("Tipo_Mail")), int(tipo)});
                cambios.push_back({tabla.column(QStringLiteral("Status")), datos.Status()});
                tabla.insert(cambios);
            }
        }
    }
    for (const auto &[clave, rowid] : existentes)
        sobrantes.push_back(rowid);
    for (const qint64 rowid : sobrantes)
        tabla.remove(rowid);
}

void TCampaign::Cerrar()
{
    // The fields and recipient maps stay filled. Find and FindPara return false from here on, and
    // getCorreoValor a null value.
    FdmCampaigns->CerrarCampaign();
}

// Windows

bool TCampaign::ShowEditCampaign()
{
    TDatosCampaign datos;
    datos.setEsNueva(true);
    datos.setNombre(FOwner->RutaCampaigns());
    return FOwner->Campaigns()->Ventanas().EditarCampaign(datos);
}

bool TCampaign::ShowEditor(bool modal)
{
    std::unique_ptr<TVentanaMensaje> ventana = FOwner->Campaigns()->Ventanas().CrearMensaje(FOwner);
    if (!EsNueva()) {
        // The name has to be set before Cargar, which builds the file path from it. The window
        // gets a campaign of its own, so the load does not alter this object.
        ventana->Campaign()->setNombreCampaign(FNombreCampaign);
        ventana->Campaign()->Cargar();
        ventana->Cargar();
    }
    // A modal window is still owned by `ventana` and is freed on return, once its result has been
    // read.
    if (modal)
        return ResultadoPositivo(ventana->ShowModal());
    // Ownership is given up only after Mostrar returns; if it throws, the unique_ptr still frees
    // the window.
    ventana->Mostrar();
    ventana.release(); // frees itself when closed
    return false;
}

QWidget *TCampaign::ShowMailEditor(TdmBase *dm)
{
    return ShowMailEditor(dm, nullptr, nullptr);
}

QWidget *TCampaign::ShowMailEditor(TdmBase *dm, const TPersonaSeleccionados *personas)
{
    return ShowMailEditor(dm, personas, nullptr);
}

QWidget *TCampaign::ShowMailEditor(TdmBase *dm, const TPersonaSeleccionados *personas,
                                   const TListaCorreos *recipients)
{
    std::unique_ptr<TVentanaMensaje> ventana = dm->Campaigns()->Ventanas().CrearMensaje(dm);
    // A null pointer means the caller has nothing to preset, and the window keeps what it was
    // created with.
    if (personas)
        ventana->setPersonas(personas->Personas());
    if (recipients) {
        for (const TDatosCorreo &correo : *recipients)
            ventana->AgregarPara(correo);
    }
    QWidget *mostrada = ventana->Mostrar();
    ventana.release(); // frees itself when closed
    // The caller does not own this pointer, and it is good only while the window is open.
    return mostrada;
}

// Row operations

bool TCampaign::Find(const QString &correo)
{
    // The open test comes first, so no index is built over a closed data set.
    return FdmCampaigns->fdqCorreos()->isOpen() && FIndice->IrExacta(correo);
}

bool TCampaign::FindPara(const QString &clave)
{
    return FdmCampaigns->fdqCorreos()->isOpen() && FIndice->IrPara(clave);
}

QVariant TCampaign::getCorreoValor(const QString &campo) const
{
    const Db::DataSet *correos = FdmCampaigns->fdqCorreos();
    return correos->isOpen() ? correos->value(campo) : QVariant();
}

QVariant TCampaign::StatusEnArchivo()
{
    const Db::DataSet *correos = FdmCampaigns->fdqCorreos();
    if (!correos->isOpen() || correos->rowId() < 0)
        return {};
    // The rowid comes from the loaded rows and the status from the file. If the row was deleted
    // there meanwhile, the query finds nothing and the result is null.
    Db::Statement status(FdmCampaigns->Conexion(), QStringLiteral("select Status from Correos where rowid = ?"));
    status.bind(1, correos->rowId());
    return status.next() ? status.value(0) : QVariant();
}

void TCampaign::setCorreoValor(const QString &campo, const QVariant &valor)
{
    Db::DataSet *correos = FdmCampaigns->fdqCorreos();
    // An edit is begun only from Browse, so several calls in a row gather in one pending edit, or
    // in a pending insert, until CorreoPost writes them together.
    if (correos->state() == Db::DataSet::State::Browse)
        correos->edit();
    correos->setValue(campo, valor);
}

Db::Connection &TCampaign::Conexion()
{
    return FdmCampaigns->Conexion();
}

void TCampaign::CorreoPost()
{
    Db::DataSet *correos = FdmCampaigns->fdqCorreos();
    // With nothing pending this does nothing, so it may be called without knowing whether a value
    // was set.
    if (correos->state() == Db::DataSet::State::Edit || correos->state() == Db::DataSet::State::Insert)
        correos->post();
}

void TCampaign::CorreoReenviar()
{
    Db::DataSet *correos = FdmCampaigns->fdqCorreos();
    if (!correos->isOpen() || correos->isEmpty())
        return;
    // Unlike setCorreoValor this posts at once, and no CorreoPost is needed.
    correos->edit();
    correos->setValue(QStringLiteral("Status"), int(csPorEnviar));
    correos->post();
}

void TCampaign::CorreoEliminar()
{
    Db::DataSet *correos = FdmCampaigns->fdqCorreos();
    if (correos->isOpen() && !correos->isEmpty())
        correos->remove();
}

void TCampaign::CorreosActualizar()
{
    // Asks about the file and not the data set: with the file open, rows that happen to be closed
    // are opened too.
    if (!FdmCampaigns->EstaAbierta())
        return;
    Db::DataSet *correos = FdmCampaigns->fdqCorreos();
    correos->close();
    correos->open();
}

bool TCampaign::CambiarStatus(qint64 rowid, TCorreoStatus status)
{
    Db::Statement update(FdmCampaigns->Conexion(), QStringLiteral("update Correos set Status = ? where rowid = ?"));
    update.bind(1, int(status)).bind(2, rowid);
    // False means that no row has this rowid, for instance after it was deleted.
    return update.exec() > 0;
}

bool TCampaign::CambiarStatus(const QString &correo, TCorreoStatus status)
{
    // One call can change several rows, as an address may appear once as To and again as CC or
    // BCC.
    Db::Statement update(FdmCampaigns->Conexion(), QStringLiteral("update Correos set Status = ? where Correo = ?"));
    update.bind(1, int(status)).bind(2, correo);
    return update.exec() > 0;
}

// TCampaigns

TCampaigns::TCampaigns(TdmBase *owner)
    : FOwner(owner)
    , FRuta(owner->RutaCampaigns())
{
}

// Defaulted here because TVentanasCampaign is only declared in the header and must be complete to
// be deleted.
TCampaigns::~TCampaigns() = default;

void TCampaigns::Limpiar()
{
    // FRuta must stay untouched: CargarCampaigns() passes FRuta itself by reference, and the path
    // is still needed after this call. Clearing FItems destroys the TCampaign objects.
    FItems.clear();
    FArchivos.clear();
}

void TCampaigns::CargarCampaigns(const QString &ruta)
{
    Limpiar();
    FRuta = ruta;
    const QDir carpeta(ruta);
    if (!carpeta.exists())
        throw EOSError::fromErrno(ENOENT, ruta);
    QFileInfoList archivos;
    for (const QFileInfo &archivo : carpeta.entryInfoList(QDir::Files)) {
        // The suffix is compared here because QDir's name filters ignore case by default. The
        // length test drops a file called just ".cam", whose campaign would have an empty name.
        if (archivo.fileName().endsWith(ExtensionCampaign, Qt::CaseSensitive)
            && archivo.fileName().size() > ExtensionCampaign.size())
            archivos << archivo;
    }
    // QString's < compares character codes and not by language, so "Z" comes before "a".
    std::sort(archivos.begin(), archivos.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo &archivo : std::as_const(archivos)) {
        const QString nombre = archivo.fileName().chopped(ExtensionCampaign.size());
        // FArchivos and FItems need not run in the same order, so do not pair them by position.
        // For "a.cam" and "a b.cam" the paths put "a b.cam" first, as a blank sorts before a dot,
        // while the keys put "a" before "a b".
        FArchivos << archivo.absoluteFilePath();
        FItems.emplace(nombre, std::make_unique<TCampaign>(FOwner, nombre));
    }
}

void TCampaigns::CargarCampaigns()
{
    FRuta = FOwner->RutaCampaigns();
    CargarCampaigns(FRuta);
}

void TCampaigns::setVentanas(std::unique_ptr<TVentanasCampaign> ventanas)
{
    // Takes ownership and frees the previous windows object, so a reference obtained earlier from
    // Ventanas() no longer holds.
    FVentanas = std::move(ventanas);
}

const TVentanasCampaign &TCampaigns::Ventanas() const
{
    if (!FVentanas)
        throw std::logic_error("Las ventanas de campañas no están disponibles en este programa.");
    return *FVentanas;
}

bool TCampaigns::Eliminar(const QString &nombre) const
{
    // Tested before anything is touched: a path outside the folder gives false even when no such
    // file exists.
    if (!FileNames::isInsideFolder(nombre, FOwner->RutaCampaigns()))
        return false;
    const QFileInfo archivo(nombre);
    // A file already gone counts as deleted. A link with a missing target also reads as not
    // existing, so isSymLink sends it on to be removed.
    if (!archivo.exists() && !archivo.isSymLink())
        return true;
    QFile::remove(nombre);
    // QFileInfo keeps what it has read, so new objects are made to see the state after the
    // removal. Items and Archivos still list the file until the next listing.
    return !QFileInfo(nombre).exists() && !QFileInfo(nombre).isSymLink();
}
