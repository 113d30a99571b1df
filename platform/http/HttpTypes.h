#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace Http {

// Bytes received so far and the size the server announced (0 when it did not).
// Returning false cancels the transfer. Runs on the thread that called the client,
// so a window can let its pending events run here.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// One GET and the rules it runs under.
struct Request
{
    QString url;                 // http:// or https:// only
    int maxRedirects = 0;        // 0: a redirect answer fails the request
    QByteArray accept;           // Accept header; empty: none sent
    QByteArray userAgent;        // User-Agent header; empty: none sent
    QList<QPair<QByteArray, QByteArray>> headers; // further request headers
    bool decompress = true;      // ask for gzip/deflate and hand over the decoded body
    int connectTimeoutSeconds = 30; // connection and TLS handshake
    int stallTimeoutSeconds = 60;   // below minBytesPerSecond for this long: the transfer fails
    int minBytesPerSecond = 1;      // the floor; 1: only a server that sends nothing fails
    int totalTimeoutSeconds = 0;    // the whole transfer, however slowly it moves; 0: none
    qint64 maxBytes = 0;         // cap on the (decoded) body; 0: none
    Progress progress;
};

struct Result
{
    enum class Error {
        None,
        InvalidRequest, // the address or a header cannot be sent
        Connection,     // name lookup, refused or broken connection
        Timeout,        // connecting, or the whole transfer, took too long
        Stalled,        // the server stopped sending, or sent below the floor
        Tls,            // handshake failed, e.g. only protocol versions older than TLS 1.2
        Certificate,    // the server's certificate did not verify
        Redirect,       // redirect not followed, too many, or from https to http
        HttpStatus,     // the final answer is not 2xx
        TooLarge,       // the body exceeds Request::maxBytes
        Cancelled,      // the progress callback said stop
        File,           // the target file cannot be created or written
        Busy,           // the client is already running a request (re-entered)
        Other
    };

    Error error = Error::None;
    QString message;   // Spanish, for a person
    QString detail;    // libcurl's own text, for support; may be empty
    int status = 0;    // final HTTP status; 0 when none arrived
    QString finalUrl;  // after the redirects that were followed
    qint64 bytes = 0;  // body bytes delivered (decoded)
    QByteArray body;   // Client::get only

    bool ok() const { return error == Error::None; }
    // The message, with libcurl's text after it when there is one.
    QString text() const;
};

} // namespace Http
