#pragma once

#include "http/HttpClient.h"

#include <QString>

#include <functional>

// The downloads of one update run: one HTTP client (its cookies live as long as the run),
// with the updaters' request settings, and the signature check of what comes down.
class TDescargador
{
public:
    // Bytes so far and the size announced (0 when none); false cancels the download.
    using Progreso = std::function<bool(qint64 recibidos, qint64 total)>;

    // `confianza`: the trust file whose code-signing signers are accepted.
    explicit TDescargador(QString confianza);

    void setProgreso(Progreso progreso) { m_progreso = std::move(progreso); }
    // Seconds a download may run below 1 KB/s (or without a byte) before it fails.
    void setEsperaMaxima(int segundos) { m_esperaMaxima = segundos; }

    // GETs `url` into `archivo` (created or replaced only when the whole body arrived).
    // Throws EActualizacion with the client's text.
    void Bajar(const QString &url, const QString &archivo);
    // Bajar, then the detached signature `url`.sig beside it as `archivo`.sig, and checks it.
    // Throws EActualizacion naming the file when either download fails or the check does.
    void BajarFirmado(const QString &url, const QString &archivo);
    // Throws EActualizacion naming the file when `archivo`.sig does not verify.
    void Verificar(const QString &archivo) const;

private:
    Http::Client m_http;
    QString m_confianza;
    Progreso m_progreso;
    int m_esperaMaxima = 60;
};
