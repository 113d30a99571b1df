#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVariant>

// What sending runs hand on to later runs, per campaign file and recipient: outcomes of sent
// mails that could not be saved yet (those recipients are never sent again; each run first
// saves them), and how often a server refused a recipient for now while the program runs.
// The outcomes are kept in memory and in a small file beside the campaign whose space is
// taken before a run's first mail, so that they outlive the program even on a full disk.
// Used by one run at a time; thread-safe all the same.
class TMemoriaEnvios
{
public:
    using TValores = QList<QPair<QString, QVariant>>; // column, value

    struct TResultado
    {
        QString Correo;
        TValores Valores;    // the row's columns; empty when the row was written
        bool Contado = true; // the day's counter took the mail
        QDate Dia;           // the day the mail went out
    };

    // Before a run of `archivo` sends anything: the space for its outcomes on the disk.
    // Throws EOSError when it cannot be had.
    static void Reservar(const QString &archivo);
    // After the run: the file goes when it keeps nothing.
    static void Liberar(const QString &archivo);
    // That file, beside the campaign file `archivo`.
    static QString ArchivoReserva(const QString &archivo);

    // Keeps an outcome for later runs. False when it could be kept in memory only, for as
    // long as the program runs.
    bool GuardarResultado(const QString &archivo, const TResultado &resultado);
    // What earlier runs of `archivo` kept, one per recipient. Throws EOSError when the file
    // is there but cannot be read.
    QList<TResultado> Resultados(const QString &archivo) const;
    bool TieneResultado(const QString &archivo, const QString &correo) const;
    // Forgets the kept outcomes of `archivo`, once they are saved. Throws EOSError when the
    // file cannot be emptied.
    void QuitarResultados(const QString &archivo);

    // One more temporary refusal of `correo`; returns how many there were so far.
    int RechazoTemporal(const QString &archivo, const QString &correo);
    void OlvidarRechazos(const QString &archivo, const QString &correo);

private:
    mutable QMutex m_mutex;
    QHash<QString, QList<TResultado>> m_resultados;   // by campaign file
    QHash<QString, QHash<QString, int>> m_rechazos;  // by campaign file, then address
};
