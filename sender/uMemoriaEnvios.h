#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVariant>

// What sending runs hand on to later runs while the program runs, per campaign file and
// recipient: outcomes of sent mails that could not be written into the file yet (those
// recipients are never sent again; each run first tries to write them), and how often a
// server refused a recipient for now. Used by one run at a time; thread-safe all the same.
class TMemoriaEnvios
{
public:
    using TValores = QList<QPair<QString, QVariant>>; // column, value

    struct TResultado
    {
        QString Correo;
        TValores Valores;
    };

    void GuardarResultado(const QString &archivo, const TResultado &resultado);
    QList<TResultado> Resultados(const QString &archivo) const;
    bool TieneResultado(const QString &archivo, const QString &correo) const;
    void QuitarResultado(const QString &archivo, const QString &correo);

    // One more temporary refusal of `correo`; returns how many there were so far.
    int RechazoTemporal(const QString &archivo, const QString &correo);
    void OlvidarRechazos(const QString &archivo, const QString &correo);

private:
    mutable QMutex m_mutex;
    QHash<QString, QList<TResultado>> m_resultados;   // by campaign file
    QHash<QString, QHash<QString, int>> m_rechazos;  // by campaign file, then address
};
