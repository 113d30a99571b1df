// The HTTP client against a real HTTP(S) server on loopback.
#include "HttpPeer.h"
#include "Fixtures.h"
#include "http/HttpClient.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <memory>

using Http::Request;
using Http::Result;

// Lets the type travel as a test-table column: addColumn() stores each value through Qt's
// meta-type system and QFETCH takes it out again by its type.
Q_DECLARE_METATYPE(Http::Request)
Q_DECLARE_METATYPE(Result::Error)
Q_DECLARE_METATYPE(HttpPeer::Options)

namespace {

// Three letters beyond ASCII make the 31 characters 34 bytes in UTF-8, so a length counted in
// characters, or a body recoded on the way, fails the comparisons.
const QByteArray kText = "Hola, mundo. Ñandú y pingüino.\n";

// The body expected from the peer's /large and /trickle. Byte i holds i % 256, so byte 255 is 0xFF
// and byte 256 is 0 again; a block lost or repeated shifts what follows, unless its length is a
// multiple of 256.
QByteArray pattern(qint64 size)
{
    // The loop assigns every byte, so filling the array first would be wasted work.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 256);
    return bytes;
}

// With the default of 0 redirects, a redirect answer is itself an error, so a row that expects one
// to be followed has to pass a limit. The two 10-second limits keep a hung peer from blocking the
// run; the timeout rows lower them.
Request requestFor(const QString &url, int maxRedirects = 0)
{
    Request request;
    request.url = url;
    request.maxRedirects = maxRedirects;
    request.connectTimeoutSeconds = 10;
    request.stallTimeoutSeconds = 10;
    return request;
}

// Hidden files are listed too, so a temporary file with a leading dot left beside a download would
// show up in the comparisons.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot with its
// name plus _data. The tests share one peer but make their own clients, because a client carries
// state such as cookies and the CA file. The certificate tests start a peer per row, since its
// options are given on construction.
class tst_Http : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fetches_data();
    void fetches();
    void fails_data();
    void fails();
    void streamsLargeBodyToFile();
    void slowServerIsNotAStall();
    void cancelFromProgress();
    void progressCannotReenter();
    void certificateFailures_data();
    void certificateFailures();
    void trustsSslCertFile();
    void cookiesLastForTheClient();
    void sendsHeaders();
    void clientsOnWorkerThreads();

private:
    // One request of a fresh client that trusts the peer's test CA.
    Result getWithCa(const Request &request) const;
    Result downloadWithCa(const Request &request, const QString &target) const;

    // Set by initTestCase() and used by later slots without a null check, including the _data
    // slots, which need the peer's addresses to build their URLs.
    std::unique_ptr<HttpPeer> m_peer;
};

void tst_Http::initTestCase()
{
    m_peer = std::make_unique<HttpPeer>();
    // When this fails, Qt Test skips the other tests, so they may count on a running peer.
    QVERIFY2(m_peer->isReady(), qPrintable(m_peer->errorString()));
    m_peer->addFile(QStringLiteral("a.txt"), kText);
    // Twice the text, so that serving one file in place of the other cannot go unnoticed.
    m_peer->addFile(QStringLiteral("sub/b.txt"), kText + kText);
}

// The client lives for this one call, so no cookie or setting passes from one row to the next.
Result tst_Http::getWithCa(const Request &request) const
{
    Http::Client client;
    client.setCaFile(m_peer->caFile());
    return client.get(request);
}

// Same as getWithCa(), but the body goes to the target file; fetches() runs both on the same
// request to compare the two ways.
Result tst_Http::downloadWithCa(const Request &request, const QString &target) const
{
    Http::Client client;
    client.setCaFile(m_peer->caFile());
    return client.download(request, target);
}

// Each row gives a request, the body after decoding and the URL where the redirects end. The final
// URL differs from the requested one only in the redirect rows.
void tst_Http::fetches_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("finalUrl");

    const HttpPeer &p = *m_peer;
    QTest::newRow("http") << requestFor(p.httpUrl("/a.txt")) << kText << p.httpUrl("/a.txt");
    QTest::newRow("https") << requestFor(p.httpsUrl("/sub/b.txt")) << kText + kText << p.httpsUrl("/sub/b.txt");
    // The expected body is the plain text: the client undoes the compression before handing the
    // body over, here and in the deflate row.
    QTest::newRow("gzip") << requestFor(p.httpUrl("/gzip/a.txt")) << kText << p.httpUrl("/gzip/a.txt");
    QTest::newRow("deflate") << requestFor(p.httpsUrl("/deflate/a.txt")) << kText << p.httpsUrl("/deflate/a.txt");
    // The limit is inclusive: three redirects pass with a limit of 3, while the same URL with a
    // limit of 2 is an error in fails_data().
    QTest::newRow("redirects up to the limit")
        << requestFor(p.httpUrl("/redirect/3/a.txt"), 3) << kText << p.httpUrl("/a.txt");
    QTest::newRow("redirect to gzip, few of 35")
        << requestFor(p.httpsUrl("/redirect/2/gzip/a.txt"), 35) << kText << p.httpsUrl("/gzip/a.txt");
    // Moving up from http to https is followed; the opposite direction is refused in fails_data(),
    // whatever the limit.
    QTest::newRow("http to https")
        << requestFor(p.httpUrl("/redirect/1/a.txt?scheme=https"), 35) << kText << p.httpsUrl("/a.txt");
}

void tst_Http::fetches()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, body);
    QFETCH(QString, finalUrl);

    const Result inMemory = getWithCa(request);
    QVERIFY2(inMemory.ok(), qPrintable(inMemory.text()));
    QCOMPARE(inMemory.status, 200);
    QCOMPARE(inMemory.body, body);
    // Counts decoded bytes: in the gzip row this is the length of the text, not of what crossed
    // the wire.
    QCOMPARE(inMemory.bytes, body.size());
    QCOMPARE(inMemory.finalUrl, finalUrl);

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("descarga.bin"));
    const Result toFile = downloadWithCa(request, target);
    QVERIFY2(toFile.ok(), qPrintable(toFile.text()));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
    // After a success the folder holds the target alone, so a helper file used while downloading
    // must be gone or renamed by now.
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("descarga.bin")});
}

// The status column is that of the response that led to the error, and 0 where no response came: a
// refused connection, or a request turned down as invalid.
void tst_Http::fails_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<Result::Error>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("words"); // part of the Spanish message

    using E = Result::Error;
    const HttpPeer &p = *m_peer;
    QTest::newRow("404") << requestFor(p.httpUrl("/status/404")) << E::HttpStatus << 404 << "HTTP 404 Not Found";
    QTest::newRow("missing file") << requestFor(p.httpsUrl("/nada.txt")) << E::HttpStatus << 404 << "HTTP 404";
    QTest::newRow("500") << requestFor(p.httpUrl("/status/500")) << E::HttpStatus << 500 << "HTTP 500";
    QTest::newRow("redirect not followed")
        << requestFor(p.httpsUrl("/redirect/1/a.txt")) << E::Redirect << 302 << "no sigue redirecciones";
    QTest::newRow("more redirects than allowed")
        << requestFor(p.httpUrl("/redirect/3/a.txt"), 2) << E::Redirect << 302 << "más de 2 redirecciones";
    QTest::newRow("https to http")
        << requestFor(p.httpsUrl("/redirect/1/a.txt?scheme=http"), 35) << E::Redirect << 302 << "conexión segura";

    // The status is still 200 because the response headers arrive before the server goes silent.
    Request stall = requestFor(p.httpUrl("/stall"));
    stall.stallTimeoutSeconds = 1;
    QTest::newRow("stall") << stall << E::Stalled << 200 << "dejó de enviar datos durante 1 segundos";
    // A row copies the request when it is streamed in, so this change does not reach the row
    // above. Even with a floor set, complete silence must be reported as a stall and not as a slow
    // transfer.
    stall.minBytesPerSecond = 1024;
    QTest::newRow("stall under a floor") << stall << E::Stalled << 200 << "dejó de enviar datos durante 1 segundos";
    // Data keeps coming here, so it is no silence; but 100 bytes in all can never reach 1024 in
    // one second, so the floor ends the transfer.
    Request trickle = requestFor(p.httpUrl("/trickle?bytes=100&every=100"));
    trickle.stallTimeoutSeconds = 1;
    trickle.minBytesPerSecond = 1024;
    QTest::newRow("below the floor") << trickle << E::Stalled << 200 << "menos de 1 KB por segundo durante 1 segundos";
    // No floor is set and the stall limit stays at 10 seconds, which leaves the 1-second limit on
    // the whole transfer to end it.
    Request slow = requestFor(p.httpUrl("/trickle?bytes=100&every=100"));
    slow.totalTimeoutSeconds = 1;
    QTest::newRow("whole transfer too long") << slow << E::Timeout << 200 << "no terminó en 1 segundos";

    // 300000 bytes against a cap of 200000, with the length announced, so the excess can be known
    // from the headers.
    Request announcedTooBig = requestFor(p.httpUrl("/large?size=300000"));
    announcedTooBig.maxBytes = 200'000;
    QTest::newRow("size cap, announced") << announcedTooBig << E::TooLarge << 200 << "200000 bytes";
    // Without an announced length the excess shows only as the bytes are counted on arrival; the
    // error must be the same.
    Request unannouncedTooBig = requestFor(p.httpsUrl("/large?size=300000&nolength=1"));
    unannouncedTooBig.maxBytes = 200'000;
    QTest::newRow("size cap, no length") << unannouncedTooBig << E::TooLarge << 200 << "tamaño máximo";

    QTest::newRow("connection refused")
        << requestFor(QStringLiteral("http://127.0.0.1:%1/a.txt").arg(Fixtures::closedPort()))
        << E::Connection << 0 << "No se pudo conectar";
    QTest::newRow("other scheme") << requestFor(QStringLiteral("ftp://127.0.0.1/a.txt"))
                                  << E::InvalidRequest << 0 << "http:// o https://";
    // Sent as it is, the line end would close X-Prueba after "a" and make X-Otra a header of its
    // own. The message has to name the header that was refused.
    Request injected = requestFor(p.httpUrl("/a.txt"));
    injected.headers.append(qMakePair(QByteArray("X-Prueba"), QByteArray("a\r\nX-Otra: b")));
    QTest::newRow("header with a line end") << injected << E::InvalidRequest << 0 << "X-Prueba";
}

// Uses a download and not an in-memory get, because the fate of the target file is part of what is
// checked for each error.
void tst_Http::fails()
{
    QFETCH(Request, request);
    QFETCH(Result::Error, error);
    QFETCH(int, status);
    QFETCH(QString, words);

    // A failed download keeps what the target held and leaves nothing beside it.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("imagen.png"));
    {
        // The inner block closes the file, which writes out its buffer, before the download
        // touches the same path.
        QFile before(target);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("anterior");
    }
    const Result result = downloadWithCa(request, target);
    QCOMPARE(result.error, error);
    QCOMPARE(result.status, status);
    // Compares a fragment only, so the rest of the wording may change without breaking the row.
    QVERIFY2(result.message.contains(words), qPrintable(result.message));
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("imagen.png")});
    QFile after(target);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("anterior"));
}

// Checks that a large body goes to the file and not to memory, and that progress is reported along
// the way.
void tst_Http::streamsLargeBodyToFile()
{
    const qint64 size = 3'000'000;
    Request request = requestFor(m_peer->httpsUrl(QStringLiteral("/large?size=%1").arg(size)));
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    int calls = 0;
    bool wentBack = false;
    // Returning true lets the transfer go on; false would cancel it, as cancelFromProgress()
    // shows. The captured locals outlive the download call that uses them.
    request.progress = [&](qint64 done, qint64 total) {
        // Remembers any step back during the run; a repeated value is allowed.
        wentBack = wentBack || done < lastDone;
        lastDone = done;
        lastTotal = total;
        ++calls;
        return true;
    };
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("grande.zip"));
    const Result result = downloadWithCa(request, target);
    QVERIFY2(result.ok(), qPrintable(result.text()));
    QCOMPARE(result.bytes, size);
    QVERIFY(result.body.isEmpty());
    // More than one call shows that progress came during the transfer and not just once at its
    // end.
    QVERIFY(calls > 1);
    QVERIFY(!wentBack);
    // The last report must reach the full size, so that a progress bar ends at 100 percent.
    QCOMPARE(lastDone, size);
    QCOMPARE(lastTotal, size);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pattern(size));
}

// Five bytes 300 ms apart take more than the 1-second stall limit in total, but no single gap
// reaches it. The limit therefore has to restart whenever data arrives.
void tst_Http::slowServerIsNotAStall()
{
    Request request = requestFor(m_peer->httpUrl(QStringLiteral("/trickle?bytes=5&every=300")));
    request.stallTimeoutSeconds = 1;
    const Result result = getWithCa(request);
    QVERIFY2(result.ok(), qPrintable(result.text()));
    QCOMPARE(result.body, pattern(5));
}

void tst_Http::cancelFromProgress()
{
    Request request = requestFor(m_peer->httpsUrl(QStringLiteral("/trickle?bytes=200&every=20")));
    // Turns false once three bytes are done, which cancels the transfer.
    request.progress = [](qint64 done, qint64) { return done < 3; };
    QTemporaryDir folder;
    const Result result = downloadWithCa(request, folder.filePath(QStringLiteral("x.bin")));
    QCOMPARE(result.error, Result::Error::Cancelled);
    // Several bytes may arrive together, so the count can pass 3; staying below 200 proves that
    // the transfer stopped early.
    QVERIFY(result.bytes >= 3 && result.bytes < 200);
    // With no earlier file at the target, a cancelled download must not leave one, not even a
    // partial one.
    QVERIFY(filesIn(folder.path()).isEmpty());
}

// A client handles one request at a time: a call made from its own progress callback gets Busy at
// once, and the outer request goes on undisturbed.
void tst_Http::progressCannotReenter()
{
    Http::Client client;
    Result inner;
    Request request = requestFor(m_peer->httpUrl(QStringLiteral("/a.txt")));
    request.progress = [&](qint64, qint64) {
        // A default Result counts as ok, so the first callback makes the nested call; its error
        // then stops later callbacks from repeating it.
        if (inner.ok())
            inner = client.get(requestFor(m_peer->httpUrl(QStringLiteral("/a.txt"))));
        return true;
    };
    const Result outer = client.get(request);
    QVERIFY2(outer.ok(), qPrintable(outer.text()));
    QCOMPARE(inner.error, Result::Error::Busy);
    // Busy must end with the outer request: the same client works again afterwards.
    QCOMPARE(client.get(requestFor(m_peer->httpUrl(QStringLiteral("/a.txt")))).body, kText);
}

// Each row spoils one thing about the HTTPS peer, or about the client's trust in it, and names the
// error and the words that tell it from the others.
void tst_Http::certificateFailures_data()
{
    QTest::addColumn<HttpPeer::Options>("options");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<Result::Error>("error");
    QTest::addColumn<QString>("words");

    using E = Result::Error;
    QTest::newRow("unknown authority") << HttpPeer::Options() << false << E::Certificate
                                       << "autoridad que no es de confianza";
    // The client trusts the CA here, so the host name is what is left to fail.
    QTest::newRow("wrong host") << HttpPeer::Options{HttpPeer::Certificate::WrongHost, false} << true
                                << E::Certificate << "no corresponde al nombre 127.0.0.1";
    QTest::newRow("self-signed") << HttpPeer::Options{HttpPeer::Certificate::SelfSigned, false} << true
                                 << E::Certificate << "autofirmado";
    // The certificate is good; the second option holds the server to TLS 1.1, so the error kind is
    // Tls and not Certificate.
    QTest::newRow("TLS 1.1 at most") << HttpPeer::Options{HttpPeer::Certificate::Trusted, true} << true
                                     << E::Tls << "anteriores a TLS 1.2";
}

void tst_Http::certificateFailures()
{
    QFETCH(HttpPeer::Options, options);
    QFETCH(bool, trustTestCa);
    QFETCH(Result::Error, error);
    QFETCH(QString, words);

    const HttpPeer peer(options);
    QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
    // The requested file exists, so a failure comes from the secure connection and not from a 404.
    peer.addFile(QStringLiteral("a.txt"), kText);
    Http::Client client;
    if (trustTestCa)
        client.setCaFile(peer.caFile());
    const Result result = client.get(requestFor(peer.httpsUrl(QStringLiteral("/a.txt"))));
    QCOMPARE(result.error, error);
    QVERIFY2(result.message.contains(words), qPrintable(result.text()));
    QVERIFY(!result.detail.isEmpty());
    QVERIFY(result.body.isEmpty());
}

void tst_Http::trustsSslCertFile()
{
    // Set before the client exists, and no setCaFile() is called, so trust in the test CA can come
    // from this variable alone.
    qputenv("SSL_CERT_FILE", QFile::encodeName(m_peer->caFile()));
    Http::Client client;
    const Result result = client.get(requestFor(m_peer->httpsUrl(QStringLiteral("/a.txt"))));
    // Removed before the checks, because a failing QVERIFY2 leaves the function and the variable
    // would then reach the later tests.
    qunsetenv("SSL_CERT_FILE");
    QVERIFY2(result.ok(), qPrintable(result.text()));
    QCOMPARE(result.body, kText);
}

// The peer sets a cookie and /headers returns the request headers as JSON, which shows whether the
// next request carried it. Cookies last as long as the client object.
void tst_Http::cookiesLastForTheClient()
{
    Http::Client client;
    client.setCaFile(m_peer->caFile());
    QVERIFY(client.get(requestFor(m_peer->httpUrl(QStringLiteral("/cookie/set?sabor=mango")))).ok());
    const Result sameRun = client.get(requestFor(m_peer->httpUrl(QStringLiteral("/headers"))));
    QVERIFY2(sameRun.ok(), qPrintable(sameRun.text()));
    QCOMPARE(QJsonDocument::fromJson(sameRun.body).object().value("Cookie").toString(), QStringLiteral("sabor=mango"));

    // A second client in the same process starts without the first one's cookies.
    Http::Client otherRun;
    const Result fresh = otherRun.get(requestFor(m_peer->httpUrl(QStringLiteral("/headers"))));
    QVERIFY(!QJsonDocument::fromJson(fresh.body).object().contains("Cookie"));
}

// Reads back from the peer what was sent, first with the headers set by the caller and then with
// the optional ones turned off.
void tst_Http::sendsHeaders()
{
    Request request = requestFor(m_peer->httpsUrl(QStringLiteral("/headers")));
    request.accept = "text/html, */*";
    request.userAgent = "Mozilla/5.0 (Windows NT 5.1; rv:2.0b8) Gecko/20100101 Firefox/4.0b8";
    request.headers.append(qMakePair(QByteArray("X-Prueba"), QByteArray("sí")));
    const Result result = getWithCa(request);
    QVERIFY2(result.ok(), qPrintable(result.text()));
    const QJsonObject sent = QJsonDocument::fromJson(result.body).object();
    QCOMPARE(sent.value("Accept").toString(), QStringLiteral("text/html, */*"));
    QCOMPARE(sent.value("User-Agent").toString().toUtf8(), request.userAgent);
    QVERIFY(sent.value("Accept-Encoding").toString().contains("gzip"));
    QVERIFY(sent.value("Accept-Encoding").toString().contains("deflate"));
    // The peer reads header bytes as Latin-1, so the two UTF-8 bytes of the accented letter come
    // back as two characters; toLatin1() turns them into the original bytes again.
    QCOMPARE(sent.value("X-Prueba").toString().toLatin1(), QByteArray("sí"));

    // Without decompression the client must not offer any encoding, or it could receive a
    // compressed body that it would hand over as it came.
    request.decompress = false;
    request.accept.clear();
    const QJsonObject plain = QJsonDocument::fromJson(getWithCa(request).body).object();
    QVERIFY(!plain.contains("Accept-Encoding"));
    QVERIFY(!plain.value("Accept").toString().contains("text/html"));
}

// Runs three clients at once, each made and used on its own thread, against the one shared peer.
void tst_Http::clientsOnWorkerThreads()
{
    const Request request = requestFor(m_peer->httpsUrl(QStringLiteral("/large?size=500000")));
    // A fixed array, so the references held by the threads stay valid; each thread writes its own
    // element and no lock is needed.
    std::array<Result, 3> results;
    std::vector<std::unique_ptr<QThread>> threads;
    for (Result &result : results) {
        threads.emplace_back(QThread::create([this, &request, &result] {
            Http::Client client;
            client.setCaFile(m_peer->caFile());
            result = client.get(request);
        }));
        threads.back()->start();
    }
    // The results may be read only after their threads have finished; a QThread must not be
    // destroyed while it still runs either.
    for (const auto &thread : threads)
        QVERIFY(thread->wait(60'000));
    for (const Result &result : results) {
        QVERIFY2(result.ok(), qPrintable(result.text()));
        QCOMPARE(result.body, pattern(500'000));
    }
}

QTEST_GUILESS_MAIN(tst_Http)
#include "tst_http.moc"
