#pragma once

#include "files/FileDescriptor.h"
#include "files/FolderLock.h"
#include "process/HeldSignals.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The swap of an update's files into the program folder, journaled so that however the process
// ends the folder holds the complete old set or the complete new set.
//
// First every move is planned (nothing moves), then the plan is written to a journal in the
// program folder and flushed, then the moves run, each one recorded as it completes. A run that
// fails takes its moves back, recording those too. Whoever opens the folder next (every start
// of reneva and renup, and every swap) finishes an unfinished journal from local files alone:
// it completes the moves, or takes them back when it was taking them back or cannot complete.
//
// The object holds the folder's lock (a second updater waits) and keeps SIGTERM, SIGINT and
// SIGHUP from ending the process for as long as it lives.
class TIntercambio
{
public:
    struct Recuperacion
    {
        enum class Resultado { Nada, Completada, Deshecha, Incompleta };
        Resultado resultado = Resultado::Nada;
        QStringList lineas; // for the log; the last one says which set the folder holds
    };
    // Runs after every record of the journal, with its number from 1 (tests end the process here).
    using TrasRegistro = std::function<void(int)>;

    // `carpeta`: the program folder. Takes its lock and finishes a journal left there.
    explicit TIntercambio(const QString &carpeta);
    ~TIntercambio();
    TIntercambio(const TIntercambio &) = delete;
    TIntercambio &operator=(const TIntercambio &) = delete;

    // What was found and done with an unfinished journal when the object was made.
    const Recuperacion &Recuperado() const { return m_recuperado; }
    // The first termination signal that arrived while the object held them; 0 when none.
    int Senal() const { return HeldSignals::received(); }
    void setTrasRegistro(TrasRegistro tras) { m_tras = std::move(tras); }

    // Planning. `preparacion`: the run's staging folder inside the program folder; the files
    // that make way for new ones are kept in it and it is removed with the journal.
    void setPreparacion(const QString &preparacion);
    // Plans renaming `archivo` to `respaldo` (both relative to the folder). False when there is
    // nothing to rename or `respaldo` is taken: the file then stays in place.
    bool Apartar(const QString &archivo, const QString &respaldo);
    // Plans moving `origen` (a staged file) to `archivo`, creating folders as needed; a file
    // already there is kept in the staging folder to come back on an undo.
    void Colocar(const QString &origen, const QString &archivo);
    // Colocar for every file below a staging folder, under the same relative names.
    void ColocarCarpeta(const QString &carpetaPreparada);
    // Whether `archivo` (relative) is a file once the planned moves have run.
    bool SeraArchivo(const QString &archivo) const;
    // Moves planned so far: a mark for EjecutarHasta.
    int Pasos() const { return static_cast<int>(m_pasos.size()); }

    // Flushes the staged files and writes the journal. Throws EActualizacion.
    void Comenzar();
    // Runs the planned moves up to `marca` (exclusive). Throws EActualizacion; the moves done
    // so far stay done until Deshacer.
    void EjecutarHasta(int marca);
    // Runs what is left; then the staging folder goes, then the journal.
    void Terminar();
    // Takes back every move that ran, last first, and removes staging folder and journal; one
    // line per file for the log.
    QStringList Deshacer();
    // A journal is left in the folder (the swap runs, or a file could not come back): its
    // staging folder must stay too.
    bool Pendiente() const { return m_comenzado; }

    static QString NombreDiario();

private:
    struct Paso
    {
        bool carpeta = false; // create `destino` (a folder); else rename `origen` to `destino`
        QString origen;
        QString destino;
    };

    QString ruta(const QString &relativo) const { return m_carpeta.filePath(relativo); }
    QString relativo(const QString &ruta) const;
    // What the plan says will be at `relativo`; nothing when the plan does not touch it.
    std::optional<bool> planeado(const QString &relativo) const;
    bool existe(const QString &relativo) const;
    bool esCarpeta(const QString &relativo) const;
    void crearCarpetas(const QString &relativo);
    void planear(const Paso &paso);

    void escribirDiario();
    void registrar(const QByteArray &linea);
    // Removes the staging folder, then the journal: the swap is over.
    void cerrar();
    bool leerDiario(QString &error);
    void recuperar();

    // One step and its reverse on the files; false (with `error`) when it cannot be done.
    bool hacer(const Paso &paso, QString &error) const;
    bool deshacer(const Paso &paso, QString &error) const;
    bool hechoEnArchivos(const Paso &paso) const;
    bool deshechoEnArchivos(const Paso &paso) const;
    // Runs the planned moves up to `marca` (exclusive); false when a step failed (`error` says which).
    bool ejecutarHasta(int marca, QString &error);
    // Takes back every step that ran; the lines of what could not be.
    QStringList deshacerTodo(bool &completo);

    QDir m_carpeta;
    FolderLock m_candado;
    HeldSignals m_senales;
    QString m_preparacion; // relative
    QList<Paso> m_pasos;
    // The planned state: relative path -> whether something will be there.
    QHash<QString, bool> m_planeado;
    QSet<QString> m_carpetasNuevas;
    int m_guardados = 0;

    FileDescriptor m_diario; // open for appending while the swap runs
    bool m_comenzado = false;
    int m_hechos = 0;
    int m_registros = 0;
    TrasRegistro m_tras;
    Recuperacion m_recuperado;
};
