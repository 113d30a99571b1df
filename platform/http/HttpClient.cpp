/*
 * Runs one blocking GET at a time over a single libcurl handle that lives as long as its client,
 * so cookies and connections carry over. A call takes the busy flag, picks a sink in memory or in
 * a file and hands both request and sink to the transfer, which asks for one address per round and
 * decides itself whether to go on to a redirect target. While libcurl works, its callbacks and the
 * transfer share the state of the current round. Failures end as an error in the returned result,
 * and the body is handed over only after success.
 */
#include "HttpClient.h"

#include "HttpError.h"
#include "tls/TlsPolicy.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <memory>
#include <mutex>

namespace Http {

namespace {

void initCurlOnce()
{
    // Global setup has to precede the first handle, and call_once keeps two clients made on
    // different threads from doing it together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool isHttpScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isSecure(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSuccess(long status)
{
    return status >= 200 && status < 300;
}

// A header line goes out as typed, so nothing in it may end the line early.
bool isSafeHeader(const QByteArray &name, const QByteArray &value)
{
    // A colon would move the border between name and value: A:B with value c would go out as
    // header A with value B: c.
    if (name.isEmpty() || name.contains(':'))
        return false;
    for (const QByteArray &part : {name, value}) {
        for (const char c : part) {
            if (c == '\r' || c == '\n' || c == '\0')
                return false;
        }
    }
    return true;
}

// Where the body of a successful answer goes.
class Sink
{
public:
    virtual ~Sink() = default;
    // False stops the transfer; errorString() is then asked for the reason.
    virtual bool write(const char *data, qint64 size) = 0;
    virtual QString errorString() const = 0;
};

class MemorySink final : public Sink
{
public:
    explicit MemorySink(QByteArray &body) : m_body(body) {}
    bool write(const char *data, qint64 size) override
    {
        m_body.append(data, size);
        return true;
    }
    QString errorString() const override { return QString(); }

private:
    QByteArray &m_body;
};

class FileSink final : public Sink
{
public:
    explicit FileSink(QSaveFile &file) : m_file(file) {}
    bool write(const char *data, qint64 size) override { return m_file.write(data, size) == size; }
    QString errorString() const override { return m_file.errorString(); }

private:
    QSaveFile &m_file;
};

} // namespace

// The one easy handle of a client (its cookies and connections) and the state of the
// hop in flight, which libcurl's callbacks read and write.
class Client::Transfer
{
public:
    Transfer()
    {
        initCurlOnce();
        m_easy.reset(curl_easy_init());
    }

    QString caFile;

    qint64 delivered() const { return m_delivered; }

    // Each round is one GET; a redirect that passes the checks only replaces the address and
    // loops. delivered() starts from zero once per run, not per round, and only a 2xx body adds to
    // it.
    Result run(const Request &request, Sink &sink, const QString &target)
    {
        Result result;
        m_delivered = 0;
        if (!m_easy) {
            Errors::fromCurl(CURLE_FAILED_INIT, QString(), Errors::Context(), result);
            return result;
        }
        QList<QPair<QByteArray, QByteArray>> headers = request.headers;
        headers << qMakePair(QByteArray("Accept"), request.accept)
                << qMakePair(QByteArray("User-Agent"), request.userAgent);
        for (const auto &[name, value] : std::as_const(headers)) {
            if (!isSafeHeader(name, value)) {
                Errors::invalidHeader(name, result);
                return result;
            }
        }

        QUrl url(request.url);
        // Counts the redirects already followed: with maxRedirects at 2 there can be three
        // requests, and a redirect in the third answer is refused.
        for (int redirects = 0;; ++redirects) {
            if (!url.isValid() || !isHttpScheme(url) || url.host().isEmpty()) {
                Errors::invalidAddress(request.url, result);
                return result;
            }
            const QString current = url.toString(QUrl::FullyEncoded);
            result.finalUrl = current;
            if (!perform(request, current, sink, target, result))
                return result;
            // A redirect status without a target falls through and is reported as a bad status.
            if (isRedirect(result.status) && !m_location.isEmpty()) {
                const QUrl next(m_location);
                if (request.maxRedirects <= 0) {
                    Errors::redirectNotFollowed(current, result.status, m_location, result);
                    return result;
                }
                if (redirects >= request.maxRedirects) {
                    Errors::tooManyRedirects(request.url, request.maxRedirects, result);
                    return result;
                }
                // Comes before the https test, so that a target such as ftp gets its own message
                // rather than the one about a lost secure connection.
                if (!isHttpScheme(next)) {
                    Errors::unsupportedRedirect(m_location, result);
                    return result;
                }
                if (isSecure(url) && !isSecure(next)) {
                    Errors::insecureRedirect(current, m_location, result);
                    return result;
                }
                url = next;
                continue;
            }
            if (!isSuccess(result.status))
                Errors::badStatus(current, result.status, m_reason, result);
            return result;
        }
    }

private:
    // One GET of `url`; false when libcurl failed (`result` then says why).
    bool perform(const Request &request, const QString &url, Sink &sink, const QString &target, Result &result)
    {
        CURL *easy = m_easy.get();
        // Reset keeps cookies and live connections: the client's run goes on.
        curl_easy_reset(easy);
        // State left by the round before must go, or an old reason, target or error text would be
        // reported for this one.
        m_request = &request;
        m_sink = &sink;
        m_tooLarge = false;
        m_writeFailed = false;
        m_lastBody.invalidate();
        m_reason.clear();
        m_location.clear();
        m_errorBuffer[0] = '\0';

        HeaderList headers;
        auto addHeader = [&headers](const QByteArray &line) {
            // Appending to a list returns the same head again, so the old pointer is released
            // first; reset() alone would free the list just grown.
            curl_slist *grown = curl_slist_append(headers.get(), line.constData());
            if (grown) {
                (void)headers.release();
                headers.reset(grown);
            }
        };
        if (!request.accept.isEmpty())
            addHeader("Accept: " + request.accept);
        for (const auto &[name, value] : request.headers)
            addHeader(name + ": " + value);

        const QByteArray urlBytes = url.toUtf8();
        curl_easy_setopt(easy, CURLOPT_URL, urlBytes.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L); // followed here, under our rules
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
        if (!request.userAgent.isEmpty())
            curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.constData());
        // libcurl then unpacks the body before onWrite() sees it, so delivered bytes and the size
        // cap there count unpacked data.
        if (request.decompress)
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // the cookie engine, in memory only
        // The floor of 1 matters: libcurl takes 0 as its default connect timeout, and as no stall
        // check at all for the two settings below.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(qMax(1, request.connectTimeoutSeconds)));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(qMax(1, request.minBytesPerSecond)));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(qMax(1, request.stallTimeoutSeconds)));
        if (request.totalTimeoutSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(request.totalTimeoutSeconds));
        // Lets libcurl refuse early by the announced length; onWrite() enforces the same cap on
        // what really arrives.
        if (request.maxBytes > 0)
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));

        curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Transfer::onSslContext);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);

        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);

        const CURLcode code = curl_easy_perform(easy);

        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = int(status);
        char *location = nullptr;
        // With following switched off, libcurl names the address it would have gone to, already
        // made absolute: a Location of /b comes back with scheme and host in front. The text
        // belongs to the handle, so it is copied.
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            m_location = QString::fromUtf8(location);
        if (code == CURLE_OK)
            return true;

        Errors::Context context;
        const QUrl parsed(url);
        context.url = url;
        context.host = parsed.host();
        context.secure = isSecure(parsed);
        curl_off_t connectTime = 0;
        curl_off_t handshakeTime = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
        curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &handshakeTime);
        // Both times stay 0 until their phase is done, which lets the timeout messages tell where
        // the time went.
        context.connected = connectTime > 0;
        context.handshaken = handshakeTime > 0;
        curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &context.verifyResult);
        // Clamped like the options above, so the messages state the values in force.
        context.stallTimeoutSeconds = qMax(1, request.stallTimeoutSeconds);
        context.minBytesPerSecond = qMax(1, request.minBytesPerSecond);
        // Tells a slow server from a silent one: with a 30 second window, body bytes 5 seconds ago
        // give true; no body yet or a gap of 30 seconds gives false.
        context.bytesInWindow = m_lastBody.isValid() && m_lastBody.elapsed() < qint64(context.stallTimeoutSeconds) * 1000;
        context.totalTimeoutSeconds = qMax(0, request.totalTimeoutSeconds);
        curl_off_t totalTime = 0;
        curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &totalTime);
        context.elapsedMicroseconds = qint64(totalTime);
        context.maxBytes = request.maxBytes;
        context.tooLarge = m_tooLarge;
        context.writeFailed = m_writeFailed;
        context.writeError = m_writeFailed ? sink.errorString() : QString();
        context.target = target;
        Errors::fromCurl(code, QString::fromUtf8(m_errorBuffer).trimmed(), context, result);
        return false;
    }

    long currentStatus() const
    {
        long status = 0;
        curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    static size_t onWrite(char *data, size_t size, size_t count, void *self)
    {
        // Returning less than was offered makes libcurl stop with CURLE_WRITE_ERROR; the flags
        // record whether the cap or the sink was the cause.
        auto *transfer = static_cast<Transfer *>(self);
        const qint64 length = qint64(size * count);
        // Bodies of redirects and error answers are not the download.
        if (!isSuccess(transfer->currentStatus()))
            return size * count;
        // The block that would pass the cap is dropped whole: at a cap of 1000 with 900 delivered,
        // 200 more are refused while 100 are still taken.
        const qint64 cap = transfer->m_request->maxBytes;
        if (cap > 0 && transfer->m_delivered + length > cap) {
            transfer->m_tooLarge = true;
            return 0;
        }
        if (!transfer->m_sink->write(data, length)) {
            transfer->m_writeFailed = true;
            return 0;
        }
        transfer->m_delivered += length;
        transfer->m_lastBody.start();
        return size * count;
    }

    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        auto *transfer = static_cast<Transfer *>(self);
        const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
        // "HTTP/1.1 404 Not Found": the words after the code, of the latest answer.
        if (line.startsWith("HTTP/")) {
            // An HTTP/2 status line has no words, so only two parts are left and an earlier reason
            // is cleared.
            const QList<QByteArray> parts = line.split(' ');
            transfer->m_reason = parts.size() > 2
                ? QString::fromLatin1(parts.mid(2).join(' '))
                : QString();
        }
        return size * count;
    }

    static int onProgress(void *self, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
    {
        auto *transfer = static_cast<Transfer *>(self);
        const Progress &progress = transfer->m_request->progress;
        if (!progress)
            return 0;
        // Only the body of the answer that becomes the download counts.
        const bool body = isSuccess(transfer->currentStatus());
        // The callback is asked even while redirects or error answers arrive, with zeros, so
        // cancelling works then too. Its true means go on, as 0 does for libcurl; 1 ends in
        // CURLE_ABORTED_BY_CALLBACK.
        return progress(body ? qint64(done) : 0, body ? qint64(total) : 0) ? 0 : 1;
    }

    // Trust besides the system store that libcurl loads: SSL_CERT_FILE and the client's CA file.
    static CURLcode onSslContext(CURL *, void *sslContext, void *self)
    {
        auto *transfer = static_cast<Transfer *>(self);
        X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
        QStringList files = TlsPolicy::extraTrustFiles();
        if (!transfer->caFile.isEmpty())
            files << transfer->caFile;
        // One file that cannot be loaded ends the connection; going on with the rest would hide
        // the fault in a vaguer certificate error.
        for (const QString &file : files) {
            if (X509_STORE_load_file(store, QFile::encodeName(file).constData()) != 1)
                return CURLE_SSL_CACERT_BADFILE;
        }
        return CURLE_OK;
    }

private:
    EasyHandle m_easy;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    // Borrowed from the caller of run() and set anew for each round; not to be used once run() has
    // returned.
    const Request *m_request = nullptr;
    Sink *m_sink = nullptr;
    qint64 m_delivered = 0;
    bool m_tooLarge = false;
    bool m_writeFailed = false;
    QElapsedTimer m_lastBody; // when the latest body bytes arrived
    QString m_reason;
    QString m_location;
};

namespace {

// Marks the client busy for one call, so a progress callback cannot re-enter it.
class BusyGuard
{
public:
    // m_entered takes the old flag before the body sets it. A nested guard finds it true, reports
    // not entered and leaves clearing it to the outer one.
    explicit BusyGuard(bool &busy) : m_busy(busy), m_entered(!busy) { m_busy = true; }
    ~BusyGuard()
    {
        if (m_entered)
            m_busy = false;
    }
    bool entered() const { return m_entered; }

private:
    bool &m_busy;
    bool m_entered;
};

} // namespace

Client::Client()
    : m_transfer(std::make_unique<Transfer>())
{
}

// Defined here, where Transfer is complete, as the unique_ptr must be able to delete it.
Client::~Client() = default;

// Only stored here; the file is loaded when the next TLS connection is set up, and a bad one shows
// up there as a certificate error.
void Client::setCaFile(const QString &path)
{
    m_transfer->caFile = path;
}

Result Client::get(const Request &request)
{
    Result result;
    const BusyGuard guard(m_busy);
    if (!guard.entered()) {
        Errors::busy(result);
        return result;
    }
    QByteArray body;
    MemorySink sink(body);
    result = m_transfer->run(request, sink, QString());
    result.bytes = m_transfer->delivered();
    // A partial body is dropped on failure, though bytes still tells how much had arrived.
    if (result.ok())
        result.body = std::move(body);
    return result;
}

Result Client::download(const Request &request, const QString &filePath)
{
    Result result;
    const BusyGuard guard(m_busy);
    if (!guard.entered()) {
        Errors::busy(result);
        return result;
    }
    // Written beside the target and renamed over it only when complete; dropped otherwise.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        Errors::fileFailed(filePath, file.errorString(), result);
        return result;
    }
    FileSink sink(file);
    result = m_transfer->run(request, sink, filePath);
    result.bytes = m_transfer->delivered();
    if (!result.ok()) {
        file.cancelWriting();
        return result;
    }
    // Success of the transfer is not yet success of the call: the rename can still fail and turns
    // the result into a file error. A 2xx answer without a body leaves an empty file.
    if (!file.commit())
        Errors::fileFailed(filePath, file.errorString(), result);
    return result;
}

} // namespace Http
