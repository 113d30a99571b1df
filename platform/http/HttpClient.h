#pragma once

#include "HttpTypes.h"

#include <QString>

#include <memory>

namespace Http {

// A blocking HTTP(S) GET client on libcurl. One client is one run: cookies the servers
// set are kept and sent back for the client's life, and connections are reused.
//
// Always: TLS 1.2 or later, the server's chain and host name verified against the
// system store (plus SSL_CERT_FILE and the CA file of setCaFile), no redirect from
// https to http, any final status other than 2xx a failure.
//
// Not thread-safe: one client per thread. A progress callback may run pending events
// of a window (QCoreApplication::processEvents); a call that re-enters the busy
// client fails with Error::Busy.
class Client
{
public:
    Client();
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // A PEM file of CA certificates trusted besides the system store; empty: none.
    void setCaFile(const QString &path);

    // The body into Result::body.
    Result get(const Request &request);
    // The body streamed into `filePath` as it arrives, through a temporary file that
    // replaces `filePath` only on success; a failure leaves `filePath` as it was.
    Result download(const Request &request, const QString &filePath);

private:
    class Transfer;
    std::unique_ptr<Transfer> m_transfer;
    bool m_busy = false;
};

} // namespace Http
