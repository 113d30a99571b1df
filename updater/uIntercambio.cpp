/*
 * Applies an update to the program folder as a list of renames and new folders, planned in full
 * before the first one runs. Apartar, Colocar and ColocarCarpeta only add steps and track in
 * m_planeado what the folder will look like. Comenzar writes the plan to a journal on disk;
 * EjecutarHasta and Terminar run the steps and record them, and Deshacer walks back over those
 * done, counted by m_hechos. The constructor locks the folder and first deals with a journal left
 * there. setPreparacion must come before Colocar, which builds paths from it.
 */
#include "uIntercambio.h"

#include "uErrores.h"

#include "OsError.h"
#include "files/FileNames.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDiario = QStringLiteral(".diario-actualizacion");
const QString kGuardados = QStringLiteral("guardados");
constexpr const char *kCabecera = "diario-actualizacion 1";

QByteArray nombre(const QString &ruta)
{
    return QFile::encodeName(ruta);
}

// Something is there, also a link that leads nowhere.
bool hay(const QString &ruta)
{
    struct stat info = {};
    return ::lstat(nombre(ruta).constData(), &info) == 0;
}

// For a file this forces its bytes to disk; for a folder, its entries, without which a rename or a
// new folder could be lost in a power cut.
bool sincronizar(const QString &ruta, bool carpeta)
{
    const FileDescriptor fd(::open(nombre(ruta).constData(), O_RDONLY | O_CLOEXEC | (carpeta ? O_DIRECTORY : 0)));
    return fd.isValid() && ::fsync(fd.get()) == 0;
}

QString padre(const QString &ruta)
{
    return QFileInfo(ruta).path();
}

// A rename that never replaces what is there, so each step can be told done or not from the
// files; where the file system cannot promise that, the check just before stands in.
int renombrar(const QString &de, const QString &a)
{
    const QByteArray origen = nombre(de);
    const QByteArray destino = nombre(a);
    if (::renameat2(AT_FDCWD, origen.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL means the file system does not know the flag, ENOSYS that the kernel lacks the call.
    // Other errors, such as EEXIST, are the real answer and go to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (hay(a)) {
        // Set by hand so the caller reports the same error renameat2 would have given.
        errno = EEXIST;
        return -1;
    }
    return ::rename(origen.constData(), destino.constData());
}

// The journal separates fields with spaces and records with line ends, so both must be escaped
// inside a path: "doc/a b.txt" becomes "doc/a%20b.txt". The slash stays readable.
QByteArray codificar(const QString &ruta)
{
    return ruta.toUtf8().toPercentEncoding("/");
}

QString decodificar(const QByteArray &texto)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(texto));
}

} // namespace

QString TIntercambio::NombreDiario()
{
    return kDiario;
}

TIntercambio::TIntercambio(const QString &carpeta)
    : m_carpeta(QDir::cleanPath(carpeta))
    , m_candado(m_carpeta.path())
{
    // The lock comes before the journal is looked at, so that a journal another holder of the lock
    // is still writing is not taken for an interrupted one.
    if (!m_candado.isLocked())
        throw EActualizacion(QStringLiteral("No se pudo reservar la carpeta del programa %1: %2").arg(m_carpeta.path(), m_candado.errorString()));
    if (hay(ruta(kDiario)))
        recuperar();
}

TIntercambio::~TIntercambio() = default;

QString TIntercambio::relativo(const QString &ruta) const
{
    return QDir::cleanPath(m_carpeta.relativeFilePath(ruta));
}

// Kept relative to the program folder, like the paths of the steps; Comenzar and escribirDiario
// compare and write it in that form.
void TIntercambio::setPreparacion(const QString &preparacion)
{
    m_preparacion = relativo(preparacion);
}

// Has three answers: true when the path will be there after the plan, false when it will be gone,
// and no value when the plan does not touch it and the disk decides. With "bin" planned to move
// away, "bin/a" finds no entry of its own, climbs to "bin" and gives false.
std::optional<bool> TIntercambio::planeado(const QString &relativo) const
{
    const auto propio = m_planeado.constFind(relativo);
    if (propio != m_planeado.cend())
        return propio.value();
    // Below a planned path only what is planned itself will be there: a folder moved away
    // takes its content along, a new folder starts empty.
    for (QString arriba = padre(relativo); arriba != QLatin1String(".") && !arriba.isEmpty(); arriba = padre(arriba)) {
        if (m_planeado.contains(arriba))
            return false;
    }
    return std::nullopt;
}

bool TIntercambio::existe(const QString &relativo) const
{
    return planeado(relativo).value_or(hay(ruta(relativo)));
}

bool TIntercambio::esCarpeta(const QString &relativo) const
{
    const std::optional<bool> plan = planeado(relativo);
    if (plan)
        return *plan && m_carpetasNuevas.contains(relativo);
    return QFileInfo(ruta(relativo)).isDir();
}

// Answers for the folder as it will be once the plan has run, so it can be asked before anything
// moves. A planned destination counts as a file unless the plan creates it as a folder.
bool TIntercambio::SeraArchivo(const QString &archivo) const
{
    const QString r = QDir::cleanPath(archivo);
    const std::optional<bool> plan = planeado(r);
    if (plan)
        return *plan && !m_carpetasNuevas.contains(r);
    return QFileInfo(ruta(r)).isFile();
}

void TIntercambio::planear(const Paso &paso)
{
    // A folder step has no origin, so only a move marks one as gone.
    if (!paso.carpeta)
        m_planeado.insert(paso.origen, false);
    m_planeado.insert(paso.destino, true);
    if (paso.carpeta)
        m_carpetasNuevas.insert(paso.destino);
    else
        m_carpetasNuevas.remove(paso.destino);
    // The order of planning is the order of execution: each step may rely on the ones before it,
    // such as a folder created for the file that follows.
    m_pasos << paso;
}

bool TIntercambio::Apartar(const QString &archivo, const QString &respaldo)
{
    const QString origen = QDir::cleanPath(archivo);
    const QString destino = QDir::cleanPath(respaldo);
    // The destination must be free, because the rename that runs later refuses to replace
    // anything.
    if (!existe(origen) || existe(destino))
        return false;
    planear({false, origen, destino});
    return true;
}

void TIntercambio::crearCarpetas(const QString &relativo)
{
    const QString arriba = padre(relativo);
    // esCarpeta also knows the folders already planned, so a second file for the same new folder
    // adds no second step.
    if (arriba == QLatin1String(".") || arriba.isEmpty() || esCarpeta(arriba))
        return;
    // Parents first: for "a/b/c.txt" the plan gets "a", then "a/b".
    crearCarpetas(arriba);
    planear({true, QString(), arriba});
}

void TIntercambio::Colocar(const QString &origen, const QString &archivo)
{
    const QString destino = QDir::cleanPath(archivo);
    crearCarpetas(destino);
    // Replacing a file takes two moves, the old one out and the new one in. For "app" with staging
    // folder "prep", the first such replacement plans "app" to "prep/guardados/0" and then the
    // staged file to "app". The counter gives each saved file its own name.
    if (existe(destino))
        planear({false, destino, m_preparacion + u'/' + kGuardados + u'/' + QString::number(m_guardados++)});
    planear({false, relativo(origen), destino});
}

void TIntercambio::ColocarCarpeta(const QString &carpetaPreparada)
{
    const QDir base(carpetaPreparada);
    QDirIterator it(carpetaPreparada, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList archivos;
    while (it.hasNext())
        archivos << base.relativeFilePath(it.next());
    // Sorting makes the order of the steps independent of how the file system lists the folder.
    archivos.sort();
    for (const QString &archivo : archivos)
        Colocar(base.filePath(archivo), archivo);
}

// Makes the plan durable and opens the way for the steps; no file of the program has moved when it
// returns. On an exception m_comenzado stays false, so Deshacer does nothing.
void TIntercambio::Comenzar()
{
    if (m_preparacion.isEmpty())
        throw EActualizacion(QStringLiteral("No hay carpeta de preparación para la actualización."));
    // The folder for saved files is not a step of the plan, so it must exist before the first move
    // into it.
    if (!QDir().mkpath(ruta(m_preparacion + u'/' + kGuardados)))
        throw EActualizacion(QStringLiteral("No se pudo crear la carpeta %1.").arg(ruta(m_preparacion + u'/' + kGuardados)));
    // What the journal will move must be on disk before the journal is.
    for (const Paso &paso : std::as_const(m_pasos)) {
        if (!paso.carpeta && paso.origen.startsWith(m_preparacion + u'/') && QFileInfo(ruta(paso.origen)).isFile()
            && !sincronizar(ruta(paso.origen), false))
            throw EActualizacion(QStringLiteral("No se pudo asegurar en disco %1: %2").arg(paso.origen, EOSError::TextoSistema(errno)));
    }
    sincronizar(ruta(m_preparacion), true);
    escribirDiario();
    m_comenzado = true;
    m_hechos = 0;
    // An empty line writes no record; it only lets the m_tras hook, when set, run once before the
    // first step.
    registrar(QByteArray());
}

// Writes a header, the staging folder, one line per step and "fin". A new file in a new folder
// gives "carpeta doc" and then "mover prep/doc/a.txt doc/a.txt". The records of registrar follow
// after "fin".
void TIntercambio::escribirDiario()
{
    QByteArray texto = QByteArray(kCabecera) + '\n';
    texto += "preparacion " + codificar(m_preparacion) + '\n';
    for (const Paso &paso : std::as_const(m_pasos)) {
        texto += paso.carpeta ? "carpeta " + codificar(paso.destino) + '\n'
                              : "mover " + codificar(paso.origen) + ' ' + codificar(paso.destino) + '\n';
    }
    texto += "fin\n";

    // Written aside and renamed: the journal is there whole or not at all.
    const QString temporal = ruta(kDiario + QStringLiteral(".nuevo"));
    {
        FileDescriptor fd(::open(nombre(temporal).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        // A short write counts as a failure, and the bytes are synced before the rename, so the
        // final name does not appear over an incomplete plan.
        if (!fd.isValid() || ::write(fd.get(), texto.constData(), size_t(texto.size())) != texto.size() || ::fsync(fd.get()) != 0)
            throw EActualizacion(QStringLiteral("No se pudo escribir el diario de la actualización %1: %2").arg(temporal, EOSError::TextoSistema(errno)));
    }
    if (::rename(nombre(temporal).constData(), nombre(ruta(kDiario)).constData()) != 0) {
        // Kept aside because unlink may change errno before the message is built.
        const int error = errno;
        ::unlink(nombre(temporal).constData());
        throw EActualizacion(QStringLiteral("No se pudo escribir el diario de la actualización %1: %2").arg(ruta(kDiario), EOSError::TextoSistema(error)));
    }
    // Opened for appending, so records land after the plan. The folder sync that follows makes the
    // journal's new name itself durable before any step runs.
    m_diario = FileDescriptor(::open(nombre(ruta(kDiario)).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!m_diario.isValid() || !sincronizar(m_carpeta.path(), true)) {
        // Nothing has moved: a journal left behind would only be taken back.
        const int error = errno;
        ::unlink(nombre(ruta(kDiario)).constData());
        throw EActualizacion(QStringLiteral("No se pudo escribir el diario de la actualización %1: %2").arg(ruta(kDiario), EOSError::TextoSistema(error)));
    }
}

// Appends one record: "+3" for step 3 done, "-3" for step 3 taken back, "deshacer" when the
// direction turns. The hook m_tras is called with a running count even if the write failed.
void TIntercambio::registrar(const QByteArray &linea)
{
    if (!linea.isEmpty()) {
        const QByteArray texto = linea + '\n';
        // A record that does not reach the disk is found out from the files themselves.
        if (::write(m_diario.get(), texto.constData(), size_t(texto.size())) == texto.size())
            ::fdatasync(m_diario.get());
    }
    if (m_tras)
        m_tras(++m_registros);
}

void TIntercambio::cerrar()
{
    // The staging folder first: a journal whose steps all ran has nothing left to do.
    if (!m_preparacion.isEmpty() && m_preparacion != QLatin1String("."))
        QDir(ruta(m_preparacion)).removeRecursively();
    m_diario.close();
    ::unlink(nombre(ruta(kDiario)).constData());
    sincronizar(m_carpeta.path(), true);
    m_comenzado = false;
    if (m_tras)
        m_tras(++m_registros);
}

bool TIntercambio::hacer(const Paso &paso, QString &error) const
{
    if (paso.carpeta) {
        if (::mkdir(nombre(ruta(paso.destino)).constData(), 0755) != 0) {
            error = QStringLiteral("No se pudo crear la carpeta %1: %2").arg(paso.destino, EOSError::TextoSistema(errno));
            return false;
        }
    } else if (renombrar(ruta(paso.origen), ruta(paso.destino)) != 0) {
        error = QStringLiteral("No se pudo colocar %1: %2").arg(paso.destino, EOSError::TextoSistema(errno));
        return false;
    }
    // A move between folders changes two of them, so both are synced; within one folder a single
    // sync is enough.
    sincronizar(padre(ruta(paso.destino)), true);
    if (!paso.carpeta && padre(paso.origen) != padre(paso.destino))
        sincronizar(padre(ruta(paso.origen)), true);
    return true;
}

bool TIntercambio::deshacer(const Paso &paso, QString &error) const
{
    if (paso.carpeta) {
        // A folder the user filled meanwhile stays.
        ::rmdir(nombre(ruta(paso.destino)).constData());
        sincronizar(padre(ruta(paso.destino)), true);
        return true;
    }
    // The origin's folder may no longer be there, and the rename back does not create it.
    QDir().mkpath(padre(ruta(paso.origen)));
    // Does not replace either: when something else now stands at the origin, the step fails with a
    // message and both files stay as they are.
    if (renombrar(ruta(paso.destino), ruta(paso.origen)) != 0) {
        error = QStringLiteral("No se pudo restaurar %1 desde %2: %3").arg(paso.origen, paso.destino, EOSError::TextoSistema(errno));
        return false;
    }
    sincronizar(padre(ruta(paso.origen)), true);
    if (padre(paso.origen) != padre(paso.destino))
        sincronizar(padre(ruta(paso.destino)), true);
    return true;
}

// Tells from the disk alone whether a step ran. A move counts only when the origin is gone and the
// destination is there; since renames here do not replace, the two sides tell the states apart. A
// folder step is planned only where no folder was, so finding one means it ran.
bool TIntercambio::hechoEnArchivos(const Paso &paso) const
{
    if (paso.carpeta)
        return QFileInfo(ruta(paso.destino)).isDir();
    return !hay(ruta(paso.origen)) && hay(ruta(paso.destino));
}

bool TIntercambio::deshechoEnArchivos(const Paso &paso) const
{
    if (paso.carpeta)
        return !hay(ruta(paso.destino));
    return hay(ruta(paso.origen)) && !hay(ruta(paso.destino));
}

// Continues from m_hechos, so it can be called again with a higher mark. A failed step is not
// counted, which leaves m_hechos at the number of steps there are to take back.
bool TIntercambio::ejecutarHasta(int marca, QString &error)
{
    for (; m_hechos < marca && m_hechos < m_pasos.size(); ++m_hechos) {
        if (!hacer(m_pasos.at(m_hechos), error))
            return false;
        // The record comes after the step, so it does not claim work that has not happened; an end
        // of the process in between leaves a step without its record, which leerDiario looks for.
        registrar('+' + QByteArray::number(m_hechos));
    }
    return true;
}

// After an exception the steps done so far stay in place and the journal stays open; the caller
// can then call Deshacer.
void TIntercambio::EjecutarHasta(int marca)
{
    QString error;
    if (!ejecutarHasta(marca, error))
        throw EActualizacion(error);
}

// Once cerrar has run, the staging folder with the saved files is gone and m_comenzado is false,
// so there is no way back.
void TIntercambio::Terminar()
{
    EjecutarHasta(Pasos());
    cerrar();
}

QStringList TIntercambio::deshacerTodo(bool &completo)
{
    QStringList lineas;
    completo = true;
    // Written before the first step back, so that a later start goes on undoing instead of
    // applying the update again.
    registrar("deshacer");
    for (; m_hechos > 0; --m_hechos) {
        // m_hechos counts steps and indexes start at 0: with 3 done, the one to take back is step
        // 2. Going backwards moves the new file out before the old one returns to the same path.
        const Paso &paso = m_pasos.at(m_hechos - 1);
        QString error;
        if (!deshacer(paso, error)) {
            lineas << error;
            completo = false;
        } else if (!paso.carpeta) {
            // Files of the folder come back; new ones go back to the staging folder.
            const bool nuevo = paso.origen.startsWith(m_preparacion + u'/');
            lineas << (nuevo ? QStringLiteral("Eliminado %1").arg(paso.destino) : QStringLiteral("Restaurado %1").arg(paso.origen));
        }
        registrar('-' + QByteArray::number(m_hechos - 1));
    }
    return lineas;
}

QStringList TIntercambio::Deshacer()
{
    // Before Comenzar nothing has moved, and after Terminar the change is final; both cases return
    // no lines.
    if (!m_comenzado)
        return {};
    bool completo = true;
    QStringList lineas = deshacerTodo(completo);
    if (completo)
        cerrar();
    // When a file could not come back the journal stays, for the next start to try again.
    return lineas;
}

// Rebuilds the plan and the number of steps done from the journal. It returns false with a reason
// when the file cannot be opened, the header differs, a plan line is not valid, "fin" is missing
// or a path leads outside the program folder; no step may run in those cases.
bool TIntercambio::leerDiario(QString &error)
{
    QFile archivo(ruta(kDiario));
    if (!archivo.open(QIODevice::ReadOnly)) {
        error = archivo.errorString();
        return false;
    }
    const QList<QByteArray> lineas = archivo.readAll().split('\n');
    if (lineas.value(0) != kCabecera) {
        error = QStringLiteral("formato desconocido");
        return false;
    }
    bool plan = true;
    bool deshaciendo = false;
    m_hechos = 0;
    // The text after the last line end is a record cut short by the end of the process.
    for (qsizetype i = 1; i + 1 < lineas.size(); ++i) {
        const QByteArray &linea = lineas.at(i);
        const QList<QByteArray> partes = linea.split(' ');
        bool ok = false;
        if (plan) {
            if (linea == "fin")
                plan = false;
            else if (partes.size() == 2 && partes.at(0) == "preparacion")
                m_preparacion = decodificar(partes.at(1));
            else if (partes.size() == 2 && partes.at(0) == "carpeta")
                m_pasos << Paso{true, QString(), decodificar(partes.at(1))};
            else if (partes.size() == 3 && partes.at(0) == "mover")
                m_pasos << Paso{false, decodificar(partes.at(1)), decodificar(partes.at(2))};
            else {
                error = QStringLiteral("línea %1 no válida").arg(i + 1);
                return false;
            }
        } else if (linea == "deshacer") {
            deshaciendo = true;
        } else if (linea.startsWith('+') || linea.startsWith('-')) {
            const int paso = linea.mid(1).toInt(&ok);
            if (ok && paso >= 0 && paso < m_pasos.size())
                m_hechos = linea.startsWith('+') ? paso + 1 : paso;
        }
    }
    if (plan) {
        error = QStringLiteral("el plan está incompleto");
        return false;
    }
    // Every path of the journal lies inside the program folder.
    QStringList rutas{m_preparacion};
    for (const Paso &paso : std::as_const(m_pasos))
        rutas << paso.destino << (paso.carpeta ? paso.destino : paso.origen);
    for (const QString &r : std::as_const(rutas)) {
        if (r.isEmpty() || !FileNames::isInsideFolder(ruta(r), m_carpeta.path())) {
            error = QStringLiteral("nombra %1, fuera de la carpeta del programa").arg(r);
            return false;
        }
    }
    // The one step after the last record may have run without its record.
    if (!deshaciendo && m_hechos < m_pasos.size() && hechoEnArchivos(m_pasos.at(m_hechos)))
        ++m_hechos;
    else if (deshaciendo && m_hechos > 0 && deshechoEnArchivos(m_pasos.at(m_hechos - 1)))
        --m_hechos;
    m_comenzado = !deshaciendo; // a journal that was being taken back goes on that way
    return true;
}

// Goes forward first and turns back only when a step fails or the journal was already being
// undone. It runs from the constructor and puts its outcome in m_recuperado; step failures come
// back as text through ejecutarHasta, so they lead to the undo instead of an exception.
void TIntercambio::recuperar()
{
    using R = Recuperacion::Resultado;
    QStringList &lineas = m_recuperado.lineas;
    QString error;
    if (!leerDiario(error)) {
        // Unreadable: nothing can be told about the files; it stays for a person to look at.
        m_recuperado.resultado = R::Incompleta;
        lineas << QStringLiteral("No se pudo leer el diario de una actualización interrumpida (%1): %2").arg(ruta(kDiario), error);
        // Steps read before the fault was found must not be mistaken for a new plan.
        m_pasos.clear();
        m_preparacion.clear();
        return;
    }
    // Opened again because the steps that run below add their records to the same journal.
    m_diario = FileDescriptor(::open(nombre(ruta(kDiario)).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    // leerDiario leaves the direction in m_comenzado; it is read here before the flag takes its
    // usual meaning of a run under way.
    const bool adelante = m_comenzado;
    lineas << QStringLiteral("Se encontró una actualización interrumpida (%1 de %2 pasos hechos).").arg(m_hechos).arg(m_pasos.size());
    m_comenzado = true;
    if (adelante && ejecutarHasta(Pasos(), error)) {
        cerrar();
        m_recuperado.resultado = R::Completada;
        lineas << QStringLiteral("Se terminó de aplicar la actualización interrumpida: la carpeta del programa tiene la versión nueva completa.");
    } else {
        if (adelante)
            lineas << QStringLiteral("No se pudo terminar de aplicar: %1").arg(error);
        bool completo = true;
        lineas << deshacerTodo(completo);
        if (completo) {
            cerrar();
            m_recuperado.resultado = R::Deshecha;
            lineas << QStringLiteral("Se deshizo la actualización interrumpida: la carpeta del programa tiene la versión anterior completa.");
        } else {
            m_recuperado.resultado = R::Incompleta;
            lineas << QStringLiteral("No se pudo deshacer la actualización interrumpida; el diario %1 se conserva para el siguiente intento.").arg(ruta(kDiario));
        }
    }
    // The recovered plan is not this object's: planning starts afresh.
    m_pasos.clear();
    m_planeado.clear();
    m_carpetasNuevas.clear();
    m_preparacion.clear();
    m_hechos = 0;
    // cerrar clears this too, but it does not run when the undo was incomplete.
    m_comenzado = false;
}
