#pragma once

#include "HttpTypes.h"

#include <curl/curl.h>

#include <QString>

// How a failed transfer is told to a person: one place for every Spanish text of the client.
namespace Http::Errors {

// What the transfer knew when libcurl gave up.
struct Context
{
    QString url;
    QString host;
    bool secure = false;         // https
    bool connected = false;      // the TCP connection was made
    bool handshaken = false;     // the TLS handshake finished
    long verifyResult = 0;       // OpenSSL's verification result
    int stallTimeoutSeconds = 0;
    int minBytesPerSecond = 1;
    bool bytesInWindow = false;  // body bytes arrived during the last stallTimeoutSeconds
    int totalTimeoutSeconds = 0; // 0: none
    qint64 elapsedMicroseconds = 0;
    qint64 maxBytes = 0;
    bool tooLarge = false;       // the body passed the cap
    bool writeFailed = false;    // the target refused the bytes
    QString writeError;          // and why
    QString target;              // the file being written; empty: memory
};

// Fills error, message and detail of `result` for a libcurl failure.
void fromCurl(CURLcode code, const QString &curlText, const Context &context, Result &result);

void invalidAddress(const QString &url, Result &result);
void invalidHeader(const QByteArray &name, Result &result);
void redirectNotFollowed(const QString &url, int status, const QString &location, Result &result);
void tooManyRedirects(const QString &url, int maxRedirects, Result &result);
void insecureRedirect(const QString &from, const QString &to, Result &result);
void unsupportedRedirect(const QString &to, Result &result);
void badStatus(const QString &url, int status, const QString &reason, Result &result);
void fileFailed(const QString &path, const QString &why, Result &result);
void busy(Result &result);

} // namespace Http::Errors
