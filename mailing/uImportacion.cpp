/*
 * Copies the rows of a sheet into Empresas, converting each cell to the type of its column.
 * Ejecutar opens the log and runs Copiar, which holds one transaction and hands each row with
 * content below the header to ImportarFila. That method fills the reused m_registro, lets the
 * caller's hook change it and inserts it. A cell that does not convert drops only its own row;
 * other exceptions skip the commit, are logged and reach the caller. The counts gather in
 * m_resumen, which is reset for each run.
 */
#include "uImportacion.h"

#include "db/Connection.h"
#include "db/Transaction.h"
#include "db/Values.h"
#include "sheet/ParallelRows.h"
#include "uErrorBase.h"
#include "uFormato.h"
#include "uIdioma.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <cmath>

// toStdString writes UTF-8, which Mensaje() reads back, so accents survive the trip through
// what().
EImportacion::EImportacion(const QString &mensaje)
    : std::runtime_error(mensaje.toStdString())
{
}

namespace {

const QString TextoNulo = QStringLiteral("Null");
const QString FormatoFecha = QStringLiteral("dd/MM/yyyy");

QString Entrecomillado(const QString &texto)
{
    return u'"' + texto + u'"';
}

// A number with "," as thousands and "." as decimal separator; nullopt when it is not one.
std::optional<double> Numero(const QString &texto)
{
    // Commas are dropped wherever they stand: "1,234.5" gives 1234.5, and "1,5" gives 15.
    QString limpio = texto;
    limpio.remove(u',');
    bool ok = false;
    const double numero = limpio.toDouble(&ok);
    return ok && std::isfinite(numero) ? std::optional<double>(numero) : std::nullopt;
}

QString TextoDeNumero(double numero)
{
    // Whole numbers are written without an exponent, so a long number such as 5551234567 keeps its
    // digits. Others get up to 15 significant digits, which hides binary noise: 0.1 + 0.2 gives
    // "0.3".
    if (numero == std::trunc(numero) && std::fabs(numero) < 1e15)
        return QString::number(qint64(numero));
    return QString::number(numero, 'g', 15);
}

// Day numbers count from the zero date; no time zone is involved.
std::pair<QDate, QTime> FechaDeSerie(double serie)
{
    constexpr qint64 MsPorDia = 86400000;
    const qint64 ms = std::llround(serie * double(MsPorDia));
    // Rounds down for negative values too, so that the time of day stays within 0 to 24 hours. For
    // 2.5 this gives day 2 at 12:00; for -0.25, -21600000 ms gives day -1 and a remainder of
    // 64800000 ms, 18:00.
    const qint64 dias = ms >= 0 ? ms / MsPorDia : -((-ms + MsPorDia - 1) / MsPorDia);
    return {Db::Values::zeroDate().date().addDays(dias), QTime::fromMSecsSinceStartOfDay(int(ms - dias * MsPorDia))};
}

QDateTime FechaDeTexto(const QString &texto)
{
    // The whole text must match a format, and the day comes before the month: "03/04/2024" is 3
    // April. A format without a time gives midnight.
    for (const char *formato : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yyyy HH:mm", "d/M/yyyy H:mm", "dd/MM/yyyy HH:mm:ss",
                                "d/M/yyyy H:mm:ss", "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss"}) {
        const QDateTime fecha = QDateTime::fromString(texto, QLatin1String(formato));
        if (fecha.isValid())
            return fecha;
    }
    return QDateTime::fromString(texto, Qt::ISODateWithMs);
}

std::optional<bool> Logico(const QString &texto)
{
    static const QStringList verdaderos = {QStringLiteral("true"), QStringLiteral("verdadero"), QStringLiteral("sí"),
                                           QStringLiteral("si"), QStringLiteral("1")};
    static const QStringList falsos = {QStringLiteral("false"), QStringLiteral("falso"), QStringLiteral("no"),
                                       QStringLiteral("0")};
    if (verdaderos.contains(texto, Qt::CaseInsensitive))
        return true;
    if (falsos.contains(texto, Qt::CaseInsensitive))
        return false;
    return std::nullopt;
}

// Never returns, which lets the converters end a branch with it instead of a return value.
[[noreturn]] void NoEs(const QVariant &celda, const QString &que)
{
    const QString valor = celda.typeId() == QMetaType::QDateTime ? celda.toDateTime().toString(FormatoFecha)
                                                                 : celda.toString();
    throw EImportacion(QStringLiteral("%1 no es %2").arg(Entrecomillado(valor), que));
}

QVariant ATexto(const TColumnaEmpresa &columna, const QVariant &celda, int *cortadoDe)
{
    QString texto;
    switch (celda.typeId()) {
    case QMetaType::Double:
        texto = TextoDeNumero(celda.toDouble());
        break;
    case QMetaType::Bool:
        texto = celda.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case QMetaType::QDateTime: {
        const QDateTime fecha = celda.toDateTime();
        // Midnight counts as no time given: such a cell becomes "01/05/2024", while one at half
        // past ten becomes "01/05/2024 10:30:00".
        texto = fecha.toString(fecha.time() == QTime(0, 0) ? FormatoFecha : FormatoFecha + QStringLiteral(" HH:mm:ss"));
        break;
    }
    default:
        texto = celda.toString();
    }
    // A width of 0 means no limit. With a width of 50, a text of 60 is cut to 50 and cortadoDe
    // gets 60.
    if (columna.ancho > 0 && texto.size() > columna.ancho) {
        if (cortadoDe)
            *cortadoDe = int(texto.size());
        texto.truncate(columna.ancho);
    }
    return texto;
}

QVariant AEntero(const QVariant &celda)
{
    switch (celda.typeId()) {
    case QMetaType::Bool:
        return qint64(celda.toBool());
    case QMetaType::Double: {
        const double numero = celda.toDouble();
        // Below 9e15, under 2^53, a double holds each whole number exactly, so the conversion
        // loses nothing. A value such as 3.5 is refused, not rounded.
        if (numero == std::trunc(numero) && std::fabs(numero) < 9e15)
            return qint64(numero);
        NoEs(celda, QStringLiteral("un número entero"));
    }
    case QMetaType::QString:
        // The text's number goes back through the Double case: "1,200" becomes 1200, while
        // "1,200.5" is refused there and the message quotes 1200.5.
        if (const std::optional<double> numero = Numero(celda.toString()))
            return AEntero(*numero);
        [[fallthrough]];
    default:
        NoEs(celda, QStringLiteral("un número entero"));
    }
}

QVariant ALogico(const QVariant &celda)
{
    switch (celda.typeId()) {
    case QMetaType::Bool:
        return celda.toBool();
    case QMetaType::Double:
        // A numeric cell is true for any value but 0, whereas among texts only "1" and "0" are
        // accepted as digits.
        return celda.toDouble() != 0;
    case QMetaType::QString:
        if (const std::optional<bool> valor = Logico(celda.toString()))
            return *valor;
        [[fallthrough]];
    default:
        NoEs(celda, QStringLiteral("un valor lógico (True o False)"));
    }
}

// The stored text straight from the date and time as written: a workbook's dates carry no zone.
QVariant AFecha(const QVariant &celda)
{
    QDate dia;
    QTime hora;
    switch (celda.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime fecha = celda.toDateTime();
        dia = fecha.date();
        hora = fecha.time();
        break;
    }
    case QMetaType::Double:
        // The bound keeps the millisecond count well within qint64. Beyond it, dia and hora stay
        // invalid and the check for an empty text below decides.
        if (std::isfinite(celda.toDouble()) && std::fabs(celda.toDouble()) < 3e6)
            std::tie(dia, hora) = FechaDeSerie(celda.toDouble());
        break;
    case QMetaType::QString: {
        const QDateTime fecha = FechaDeTexto(celda.toString());
        dia = fecha.date();
        hora = fecha.time();
        break;
    }
    default:
        break;
    }
    // The single check for the cases above: whatever gave no usable date must come out as an empty
    // text here to be reported.
    const QString texto = Db::Values::formatDateTime(dia, hora);
    if (texto.isEmpty())
        NoEs(celda, QStringLiteral("una fecha (dd/mm/aaaa)"));
    return texto;
}

} // namespace

QVariant ConvertirCelda(const TColumnaEmpresa &columna, const QVariant &celda, int *cortadoDe)
{
    // Reset before the early returns, so the caller does not see the length left by another cell.
    if (cortadoDe)
        *cortadoDe = 0;
    QVariant valor = celda;
    if (valor.typeId() == QMetaType::QString) {
        // Trimming comes first, so blanks around "Null" do not matter, but its case does: "null"
        // remains a text.
        const QString texto = valor.toString().trimmed();
        if (texto.isEmpty() || texto == TextoNulo)
            return {};
        valor = texto;
    }
    if (valor.isNull())
        return {};
    switch (columna.tipo) {
    case TTipoColumna::Texto:
        return ATexto(columna, valor, cortadoDe);
    case TTipoColumna::Entero:
        return AEntero(valor);
    case TTipoColumna::Booleano:
        return ALogico(valor);
    case TTipoColumna::FechaHora:
        return AFecha(valor);
    }
    return {};
}

// --- TRegistroEmpresa -------------------------------------------------------------------

namespace {

int IndiceColumna(const QString &nombre)
{
    // Built once, on the first call, with upper-case keys, so names match in any case. The
    // positions are valid as long as ColumnasEmpresas() keeps its order.
    static const QHash<QString, int> indices = [] {
        QHash<QString, int> h;
        const QList<TColumnaEmpresa> &columnas = ColumnasEmpresas();
        for (int i = 0; i < columnas.size(); ++i)
            h.insert(columnas.at(i).nombre.toUpper(), i);
        return h;
    }();
    const int indice = indices.value(nombre.toUpper(), -1);
    if (indice < 0)
        throw std::out_of_range("not a column of Empresas: " + nombre.toStdString());
    return indice;
}

} // namespace

TRegistroEmpresa::TRegistroEmpresa()
{
    Limpiar();
}

void TRegistroEmpresa::Limpiar()
{
    // Both lists are as long as ColumnasEmpresas() and share its positions.
    const qsizetype n = ColumnasEmpresas().size();
    m_valores = QVariantList(n);
    m_asignado.assign(size_t(n), false);
}

void TRegistroEmpresa::setValor(const QString &columna, const QVariant &valor)
{
    setValor(IndiceColumna(columna), valor);
}

// The index is not checked here, so it must be a valid position in ColumnasEmpresas().
void TRegistroEmpresa::setValor(int indice, const QVariant &valor)
{
    m_valores[indice] = valor;
    // A null value also counts as set, so the column takes part in the insert with null.
    m_asignado[size_t(indice)] = true;
}

// A column not yet set gives a null value, just like one set to null; only Asignados() tells them
// apart.
QVariant TRegistroEmpresa::Valor(const QString &columna) const
{
    return m_valores.at(IndiceColumna(columna));
}

std::vector<std::pair<QString, QVariant>> TRegistroEmpresa::Asignados() const
{
    std::vector<std::pair<QString, QVariant>> asignados;
    const QList<TColumnaEmpresa> &columnas = ColumnasEmpresas();
    for (qsizetype i = 0; i < columnas.size(); ++i) {
        if (m_asignado[size_t(i)])
            asignados.emplace_back(columnas.at(i).nombre, m_valores.at(i));
    }
    return asignados;
}

// --- TImportacion -----------------------------------------------------------------------

TImportacion::TImportacion(Db::Connection &db, Sheet::Workbook &libro, const QString &hoja,
                           const QList<TCampoImportar> &campos)
    : m_db(db)
    , m_libro(libro)
    , m_hoja(hoja)
    , m_campos(campos)
{
    // Names are resolved once, in the order of m_campos, so both lists share positions. An unknown
    // column throws std::out_of_range here, before any run.
    for (const TCampoImportar &campo : campos)
        m_indices << IndiceColumna(campo.CampoDirectorio);
}

void TImportacion::Anotar(const QString &linea)
{
    if (m_log.device())
        m_log << linea << '\n';
}

QString TResumenImportacion::Texto() const
{
    return QStringList{Cantidad(importadas, QStringLiteral("fila importada"), QStringLiteral("filas importadas")),
                       Cantidad(conErrores, QStringLiteral("fila no importada por errores"),
                                QStringLiteral("filas no importadas por errores")),
                       Cantidad(vacias, QStringLiteral("fila vacía omitida"), QStringLiteral("filas vacías omitidas")),
                       Cantidad(cortadas, QStringLiteral("texto cortado"), QStringLiteral("textos cortados"))}
        .join(QStringLiteral(", "));
}

TResumenImportacion TImportacion::Ejecutar()
{
    // The same object can run again, so the counts start from zero.
    m_resumen = {};
    if (!m_bitacora.isEmpty()) {
        m_archivoBitacora.setFileName(m_bitacora);
        // A log that cannot be written does not stop the import; the summary says so.
        if (m_archivoBitacora.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            m_log.setDevice(&m_archivoBitacora);
            m_resumen.bitacora = true;
        }
    }
    // Closes the log on the normal return and on a rethrow alike, after the last line is written.
    // Detaching the stream makes Anotar do nothing until a log is opened again.
    const auto cerrarBitacora = qScopeGuard([this] {
        m_log.flush();
        m_log.setDevice(nullptr);
        m_archivoBitacora.close();
    });
    Anotar(QStringLiteral("Importación de la hoja %1, %2")
               .arg(Entrecomillado(m_hoja), LocaleProducto().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    try {
        // Only database errors are reworded; those of the workbook come out as they were raised.
        ErrorBase::Traducir(ErrorBase::TArchivo::Principal, m_db.fileName(), [this] { Copiar(); });
    } catch (const std::exception &e) {
        Anotar(QString::fromUtf8(e.what()));
        Anotar(QStringLiteral("Importación cancelada: no se importó ninguna fila."));
        // The bare throw keeps the exception's own type for the caller.
        throw;
    }
    Anotar(QStringLiteral("Resumen: %1.").arg(m_resumen.Texto()));
    return m_resumen;
}

namespace {

// A row with no cells counts as empty too. A cell with the text "Null" does not, so a row of those
// is imported.
bool FilaVacia(const QVariantList &celdas)
{
    return std::all_of(celdas.cbegin(), celdas.cend(), [](const QVariant &celda) {
        return celda.isNull() || (celda.typeId() == QMetaType::QString && celda.toString().trimmed().isEmpty());
    });
}

} // namespace

void TImportacion::Copiar()
{
    // The writer is made anew for each run, and the column spellings remembered from the previous
    // one are dropped with it.
    m_tabla = Db::TableWriter(m_db, QStringLiteral("Empresas"));
    m_nombresTabla.clear();
    Db::Transaction transaccion(m_db);
    Sheet::ParallelRows filas(m_libro, m_hoja);
    int fila = 0;
    QVariantList celdas;
    // The first row the reader hands over is taken as the header, whatever its number. Without
    // one, nothing is imported.
    if (filas.next(fila, celdas)) { // the column names
        // A row the reader never hands (nothing in it) is as empty as one of blanks: each is
        // counted by the gap it leaves before the next row used.
        int anterior = fila;
        while (filas.next(fila, celdas)) {
            if (FilaVacia(celdas))
                continue;
            // With rows 2 and 5 in use, 5 - 2 - 1 = 2 empty rows are counted. A blank row that was
            // handed over leaves anterior alone, so it is counted here once; blank rows after the
            // last used one are not counted.
            m_resumen.vacias += std::max(0, fila - anterior - 1);
            anterior = fila;
            ImportarFila(fila, celdas);
        }
    }
    // The one point where the rows become permanent; an exception earlier in the loop skips it.
    transaccion.commit();
}

void TImportacion::ImportarFila(int fila, const QVariantList &celdas)
{
    const QList<TColumnaEmpresa> &columnas = ColumnasEmpresas();
    // Takes a position in m_campos, not a column of the sheet.
    const auto celda = [&](qsizetype i) {
        return QStringLiteral("Fila %1, columna %2 (%3)")
            .arg(fila)
            .arg(Entrecomillado(m_campos.at(i).CampoExcel), columnas.at(m_indices.at(i)).Mostrar());
    };
    // The record and the list of cuts are reused from row to row, so leftovers of the last row
    // must go first.
    m_registro.Limpiar();
    m_cortes.clear();
    bool convertida = true;
    // Every cell that does not convert is told, so that one pass over the log fixes the row.
    for (qsizetype i = 0; i < m_campos.size(); ++i) {
        const TColumnaEmpresa &columna = columnas.at(m_indices.at(i));
        int cortadoDe = 0;
        try {
            // value() gives a null cell when the row is shorter than columnaHoja or the index is
            // -1, so the column is stored as null instead of failing.
            m_registro.setValor(m_indices.at(i),
                                ConvertirCelda(columna, celdas.value(m_campos.at(i).columnaHoja), &cortadoDe));
        } catch (const EImportacion &e) {
            convertida = false;
            Anotar(QStringLiteral("%1: %2; la fila no se importó.").arg(celda(i), e.Mensaje()));
            continue;
        }
        // Cuts are held back until the whole row has converted, so a rejected row adds nothing to
        // the count of cut texts.
        if (cortadoDe > 0)
            m_cortes.emplace_back(int(i), cortadoDe);
    }
    if (!convertida) {
        ++m_resumen.conErrores;
        return;
    }
    for (const auto &[i, cortadoDe] : m_cortes) {
        ++m_resumen.cortadas;
        Anotar(QStringLiteral("%1: el texto de %2 caracteres se cortó a %3.")
                   .arg(celda(i))
                   .arg(cortadoDe)
                   .arg(columnas.at(m_indices.at(i)).ancho));
    }
    // Runs after the cells are set, so its values win over those of the sheet, and only for rows
    // about to be inserted.
    if (m_antesDeGuardar)
        m_antesDeGuardar(m_registro);
    Db::TableWriter::Changes cambios;
    // The pairs belong to the vector that Asignados() returns, so moving the values out leaves
    // m_registro intact.
    for (auto &[nombre, valor] : m_registro.Asignados()) {
        // The first use of a name creates an empty entry, which is then filled from the table;
        // later rows reuse the spelling found.
        QString &escrito = m_nombresTabla[nombre];
        if (escrito.isEmpty())
            escrito = m_tabla.column(nombre);
        cambios.push_back({escrito, std::move(valor)});
    }
    m_tabla.insert(cambios);
    // Counted after the insert, so a failing row is not included. The progress callback gets this
    // count, not the sheet's row number.
    ++m_resumen.importadas;
    if (m_avance)
        m_avance(m_resumen.importadas);
}
