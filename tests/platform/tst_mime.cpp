// Messages built by Mime::MessageBuilder, read back by Python's email package.
#include "SmtpPeer.h"
#include "mime/MessageBuilder.h"
#include "smtp/SmtpClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <functional>

#include <ctime>

using Mime::Error;
using Mime::Mailbox;
using Mime::MessageBuilder;
using Change = std::function<void(MessageBuilder &)>;

// Lets a table row carry code: each Change is a function applied to the builder when its row runs.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Error::Kind)

namespace {

// The accents in the names force header encoding, while the addresses stay ASCII, as the builder
// requires before the @.
const Mailbox kFrom{QStringLiteral("José Pérez"), QStringLiteral("jose@ejemplo.mx")};
const Mailbox kTo{QStringLiteral("Ana Núñez"), QStringLiteral("ana@ejemplo.mx")};
// Its accented letters make the file name need the encoded filename* form in the attachment's
// header.
const QString kPdfName = QStringLiteral("Presentación de la compañía.pdf");

// The least that toBytes() accepts: it refuses a message without a sender, but one without a body
// is built as an empty text/plain.
MessageBuilder withSender()
{
    MessageBuilder builder;
    builder.setFrom(kFrom);
    builder.addTo(kTo);
    return builder;
}

// Since 7 is odd, the values run through all 256 bytes before repeating: 0, 7, 14, and at i = 37
// it is 259 % 256 = 3. From 256 bytes up the data holds zeros, CR, LF and bytes above 0x7F, which
// a part sent as text would not survive.
QByteArray fileContent(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 7 % 256);
    return data;
}

// False also for a short write. The file is closed on return, so its content is there for the
// builder to read.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// What SMTP needs: 7-bit, CRLF only, no line over 998 characters.
QString wireProblem(const QByteArray &raw)
{
    // Index of the first byte of the current line; it moves on past each LF.
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const uchar c = uchar(raw.at(i));
        if (c >= 0x80)
            return QStringLiteral("byte 0x%1 at %2").arg(c, 0, 16).arg(i);
        // Testing for the end first keeps at(i + 1) inside the array when the CR is the last byte.
        if (c == '\r' && (i + 1 == raw.size() || raw.at(i + 1) != '\n'))
            return QStringLiteral("bare CR at %1").arg(i);
        if (c == '\n') {
            if (i == 0 || raw.at(i - 1) != '\r')
                return QStringLiteral("bare LF at %1").arg(i);
            // The CR stands at i - 1, so the difference is the length without the line end: for
            // "abc" plus CRLF at the start, the LF is at 4 and the length is 3.
            if (i - 1 - lineStart > 998)
                return QStringLiteral("line of %1 characters at %2").arg(i - 1 - lineStart).arg(lineStart);
            lineStart = i + 1;
        }
    }
    // An empty string means no problem; the callers print anything else as the reason of the
    // failure.
    return {};
}

// A top-level header as written, unfolded, without its name.
QByteArray rawHeader(const QByteArray &raw, const QByteArray &name)
{
    // The header block ends at the first empty line, so the headers of inner parts are not
    // searched.
    QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    // A line that begins with a blank or a tab continues the one before. Joining them first lets a
    // long value be matched as one line.
    head.replace("\r\n\t", " ").replace("\r\n ", " ");
    // Splitting at LF leaves a CR at each line's end, which trimmed() removes. The name is
    // compared with its case; a header that is not there gives an empty array.
    for (const QByteArray &line : head.split('\n')) {
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    }
    return {};
}

// Walks down from the root by child index: {} is the message itself and {0, 1} the second child of
// its first child. An index that does not exist gives an empty object, so the comparison that
// follows fails instead of crashing.
QJsonObject part(const QJsonObject &summary, std::initializer_list<int> path)
{
    QJsonObject node = summary.value(QStringLiteral("mime")).toObject();
    for (const int index : path)
        node = node.value(QStringLiteral("parts")).toArray().at(index).toObject();
    return node;
}

// The summary's keys are in lower case, so the name must be too. A missing header reads as an
// empty string.
QString header(const QJsonObject &summary, const QString &lowerName)
{
    return summary.value(QStringLiteral("header")).toObject().value(lowerName).toString();
}

// A missing key or a value that is not a string also gives an empty string, so numbers such as
// "size" are read with toInt() instead.
QString str(const QJsonObject &node, const char *key)
{
    return node.value(QLatin1String(key)).toString();
}

} // namespace

// Most tests build a message, check its raw bytes against the limits of SMTP and then compare what
// an independent parser reads from it. Two table tests cover errors instead: bad header values are
// refused by the call that sets them, whereas files and structure are judged when toBytes() writes
// the message. The files the tests attach live in one temporary folder shared by all of them.
class tst_Mime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void testMail();
    void headersOfACampaignMail();
    void textIsUtf8QuotedPrintable_data();
    void textIsUtf8QuotedPrintable();
    void structure_data();
    void structure();
    void picturesReferencedByCidAndAttachments();
    void refusesBadHeaderInput_data();
    void refusesBadHeaderInput();
    void failsToBuild_data();
    void failsToBuild();
    void acceptedBySmtpPeer();

private:
    // Deletes the folder with its files when the test object goes.
    QTemporaryDir m_dir;
    QString m_logo;
    // Only a path at first: initTestCase() does not create this file.
    QString m_pdf;
    // An extension that no known type claims, so the part is expected as application/octet-stream.
    QString m_unknown;
};

void tst_Mime::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_logo = m_dir.filePath(QStringLiteral("logo.png"));
    m_pdf = m_dir.filePath(kPdfName);
    m_unknown = m_dir.filePath(QStringLiteral("datos.qqz"));
    // These bytes are no PNG image, yet structure() expects image/png, so the type has to come
    // from the file name.
    QVERIFY(writeFile(m_logo, fileContent(300)));
    QVERIFY(writeFile(m_unknown, fileContent(10)));
    // m_pdf is written by the test that needs it, after the part is added.
}

void tst_Mime::testMail()
{
    // The Date is now in the system's zone, with its offset.
    const QByteArray zonaAntes = qgetenv("TZ");
    // A fixed zone makes the expected offset the same on any machine. The C library takes up a
    // changed TZ when tzset() is called.
    qputenv("TZ", "America/Mexico_City");
    ::tzset();
    // A failing check returns from the function early, so the old zone is restored by a guard and
    // not by a last statement.
    const auto restaurar = qScopeGuard([&] {
        // A null array means that TZ was not set before; setting it to an empty value would not
        // bring that state back.
        if (zonaAntes.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zonaAntes);
        ::tzset();
    });
    MessageBuilder builder = withSender();
    builder.setSubject(QStringLiteral("Mensaje de prueba de configuración"));
    builder.setTextBody(QStringLiteral("Ésta es una prueba.\n"));
    const QByteArray raw = builder.toBytes();
    const QString problem = wireProblem(raw);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(rawHeader(raw, "From").startsWith("=?UTF-8?"));
    // rawHeader() trims the value, so the blank before the encoded word proves that something
    // precedes it: the subject is not one single encoded word.
    QVERIFY(rawHeader(raw, "Subject").contains(" =?UTF-8?"));

    const QJsonObject summary = SmtpPeer::parseBytes(raw);
    QVERIFY(!summary.isEmpty());
    // The parser lists what it had to tolerate; an empty list means that it read the message
    // without complaint.
    QCOMPARE(summary.value(QStringLiteral("defects")).toArray().size(), 0);
    QCOMPARE(header(summary, QStringLiteral("from")), QStringLiteral("José Pérez <jose@ejemplo.mx>"));
    QCOMPARE(header(summary, QStringLiteral("to")), QStringLiteral("Ana Núñez <ana@ejemplo.mx>"));
    QCOMPARE(header(summary, QStringLiteral("subject")), QStringLiteral("Mensaje de prueba de configuración"));
    QCOMPARE(header(summary, QStringLiteral("mime-version")), QStringLiteral("1.0"));
    const QString fecha = header(summary, QStringLiteral("date"));
    QVERIFY2(fecha.endsWith(QStringLiteral(" -0600")), qPrintable(fecha));
    const QDateTime cuando = QDateTime::fromString(fecha, Qt::RFC2822Date);
    // Allows five minutes between building and checking. secsTo() compares instants, so the two
    // offsets need not match.
    QVERIFY2(qAbs(cuando.secsTo(QDateTime::currentDateTime())) < 300, qPrintable(fecha));
    // No Message-ID was set, so the builder makes one, with the domain of the sender's address.
    QVERIFY(header(summary, QStringLiteral("message-id")).endsWith(QStringLiteral("@ejemplo.mx>")));
    QCOMPARE(SmtpPeer::structure(summary), QStringLiteral("text/plain"));
    QCOMPARE(str(part(summary, {}), "text"), QStringLiteral("Ésta es una prueba.\n"));
}

// Sets every optional header, with a fixed date and identifier so that they can be compared
// exactly.
void tst_Mime::headersOfACampaignMail()
{
    MessageBuilder builder = withSender();
    builder.addCc({QStringLiteral("Luis Gómez"), QStringLiteral("luis@ejemplo.mx")});
    // Without a name the address is written bare, with no angle brackets; the expected Cc below
    // shows both forms in one header.
    builder.addCc({QString(), QStringLiteral("eva@ejemplo.mx")});
    builder.setReplyTo({QString(), QStringLiteral("respuestas@ejemplo.mx")});
    builder.setOrganization(QStringLiteral("Compañía Ñandú, S.A. de C.V."));
    builder.addAddressHeader("Disposition-Notification-To", {kFrom});
    builder.addAddressHeader("Return-Receipt-To", {kFrom});
    // The double blank and the blank before the comma are easily lost when a header is encoded and
    // folded; they must come back as they are.
    builder.setSubject(QStringLiteral("Hola  Ana , ¿cómo está?"));
    // The zone is an offset of -21600 seconds, written as -0600. The one-digit day, hour, minute
    // and second check the zero padding.
    builder.setDate(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3), QTimeZone(-6 * 3600)));
    builder.setMessageId(QStringLiteral("<campana-17.ana@ejemplo.mx>"));
    builder.setHtmlBody(QStringLiteral("<p>Hola</p>"));
    const QByteArray raw = builder.toBytes();
    const QString problem = wireProblem(raw);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(rawHeader(raw, "Organization").contains("=?UTF-8?"));
    QVERIFY(rawHeader(raw, "Disposition-Notification-To").startsWith("=?UTF-8?"));

    const QJsonObject summary = SmtpPeer::parseBytes(raw);
    QVERIFY(!summary.isEmpty());
    QCOMPARE(header(summary, QStringLiteral("cc")), QStringLiteral("Luis Gómez <luis@ejemplo.mx>, eva@ejemplo.mx"));
    QCOMPARE(header(summary, QStringLiteral("reply-to")), QStringLiteral("respuestas@ejemplo.mx"));
    QCOMPARE(header(summary, QStringLiteral("organization")), QStringLiteral("Compañía Ñandú, S.A. de C.V."));
    QCOMPARE(header(summary, QStringLiteral("disposition-notification-to")), QStringLiteral("José Pérez <jose@ejemplo.mx>"));
    QCOMPARE(header(summary, QStringLiteral("return-receipt-to")), QStringLiteral("José Pérez <jose@ejemplo.mx>"));
    QCOMPARE(header(summary, QStringLiteral("subject")), QStringLiteral("Hola  Ana , ¿cómo está?"));
    QCOMPARE(header(summary, QStringLiteral("date")), QStringLiteral("Tue, 05 Mar 2024 09:07:03 -0600"));
    QCOMPARE(header(summary, QStringLiteral("message-id")), QStringLiteral("<campana-17.ana@ejemplo.mx>"));
    QVERIFY(!summary.value(QStringLiteral("header")).toObject().contains(QStringLiteral("bcc")));
}

// Each row gives a body and what the parser should read back. The two differ only where line ends
// are made uniform.
void tst_Mime::textIsUtf8QuotedPrintable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");

    // A body's last line always ends with a line break in a one-part message.
    const QString spanish = QStringLiteral("Canción, niño, ¿qué tal? Ñandú, pingüino, 50 € — 日本\n");
    QTest::newRow("accents and beyond Latin-1") << spanish << spanish;
    // CRLF, a lone CR and a lone LF each count as one line break, and the reader sees LF for all
    // of them.
    QTest::newRow("CRLF, lone CR and LF") << QStringLiteral("uno\r\ndos\rtres\ncuatro\r\n") << QStringLiteral("uno\ndos\ntres\ncuatro\n");
    // Each of these letters is two UTF-8 bytes and takes six characters in quoted-printable, so
    // the line becomes 15000 characters and has to be cut by soft breaks that vanish on decoding.
    const QString longLine = QString(2500, u'ñ') + QStringLiteral(" fin\n");
    QTest::newRow("line longer than 998") << longLine << longLine;
    // Text that mail transport tends to damage: a line with a lone dot, a line that starts with
    // "From ", the escape character itself and a blank at the end of a line.
    const QString dots = QStringLiteral(".\n.. punto\nFrom aquí\n= igual y espacio final \n");
    QTest::newRow("dots, From, equals, trailing blank") << dots << dots;
}

void tst_Mime::textIsUtf8QuotedPrintable()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);

    // The same text goes through both body kinds, as they must encode alike and differ only in
    // content type.
    for (const bool html : {false, true}) {
        MessageBuilder builder = withSender();
        if (html)
            builder.setHtmlBody(text);
        else
            builder.setTextBody(text);
        const QByteArray raw = builder.toBytes();
        const QString problem = wireProblem(raw);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        const QJsonObject body = part(SmtpPeer::parseBytes(raw), {});
        QCOMPARE(str(body, "content_type"), html ? QStringLiteral("text/html") : QStringLiteral("text/plain"));
        QCOMPARE(str(body, "charset"), QStringLiteral("utf-8"));
        QCOMPARE(str(body, "transfer_encoding"), QStringLiteral("quoted-printable"));
        QCOMPARE(str(body, "text"), decoded);
    }
}

// Describes each layout as nested types in the order of the parts. The first four columns say what
// is added, and forceMixed and flat change how it is arranged; an empty flat keeps the nested
// layout.
void tst_Mime::structure_data()
{
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("html");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("attachments");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("forceMixed");
    QTest::addColumn<QByteArray>("flat");

    const QString related = QStringLiteral("multipart/related(text/html,image/png,image/png)");
    // The two attachments that structure() adds: the logo again, now as a file, and the one with
    // the unknown extension.
    const QString files = QStringLiteral("image/png,application/octet-stream");
    // A message with no content still needs a body, so an empty text/plain takes its place.
    QTest::newRow("nothing") << false << false << 0 << false << QStringLiteral("text/plain") << false << QByteArray();
    QTest::newRow("text") << true << false << 0 << false << QStringLiteral("text/plain") << false << QByteArray();
    QTest::newRow("html") << false << true << 0 << false << QStringLiteral("text/html") << false << QByteArray();
    QTest::newRow("text and html") << true << true << 0 << false
                                   << QStringLiteral("multipart/alternative(text/plain,text/html)") << false << QByteArray();
    QTest::newRow("html, pictures") << false << true << 2 << false << related << false << QByteArray();
    // Pictures sit with the HTML that shows them inside related, while attachments stay outside,
    // next to it.
    QTest::newRow("html, pictures, attachments") << false << true << 2 << true
                                                 << QStringLiteral("multipart/mixed(%1,%2)").arg(related, files) << false << QByteArray();
    QTest::newRow("all") << true << true << 2 << true
                         << QStringLiteral("multipart/mixed(multipart/alternative(text/plain,%1),%2)").arg(related, files) << false << QByteArray();
    QTest::newRow("attachments only") << false << false << 0 << true << QStringLiteral("multipart/mixed(%1)").arg(files) << false << QByteArray();
    // Forcing adds a multipart/mixed around the whole even when it has a single child.
    QTest::newRow("forced: html, pictures") << false << true << 2 << false
                                            << QStringLiteral("multipart/mixed(%1)").arg(related) << true << QByteArray();
    // This message is mixed already, so forcing must not wrap it a second time.
    QTest::newRow("forced: all") << true << true << 2 << true
                                 << QStringLiteral("multipart/mixed(multipart/alternative(text/plain,%1),%2)").arg(related, files)
                                 << true << QByteArray();
    QTest::newRow("forced: nothing") << false << false << 0 << false << QStringLiteral("multipart/mixed(text/plain)") << true << QByteArray();
    // Side by side, whatever there is.
    QTest::newRow("flat related: text") << true << false << 0 << false << QStringLiteral("multipart/related(text/plain)")
                                        << false << QByteArray("related");
    // Both settings at once still give one multipart/mixed, not one inside another.
    QTest::newRow("flat mixed: text and html") << true << true << 0 << false
                                               << QStringLiteral("multipart/mixed(text/plain,text/html)") << true
                                               << QByteArray("mixed");
    // Flat drops the alternative and related levels but keeps the order: text, HTML, pictures,
    // attachments.
    QTest::newRow("flat related: all") << true << true << 2 << true
                                       << QStringLiteral("multipart/related(text/plain,text/html,image/png,image/png,%1)").arg(files)
                                       << false << QByteArray("related");
    QTest::newRow("flat mixed: nothing") << false << false << 0 << false << QStringLiteral("multipart/mixed(text/plain)")
                                         << false << QByteArray("mixed");
}

void tst_Mime::structure()
{
    QFETCH(bool, text);
    QFETCH(bool, html);
    QFETCH(int, pictures);
    QFETCH(bool, attachments);
    QFETCH(QString, expected);
    QFETCH(bool, forceMixed);
    QFETCH(QByteArray, flat);

    MessageBuilder builder = withSender();
    builder.setForceMixed(forceMixed);
    // The call is skipped for an empty value, so those rows test a builder on which no flat layout
    // was ever set.
    if (!flat.isEmpty())
        builder.setFlatLayout(flat);
    if (text)
        builder.setTextBody(QStringLiteral("texto"));
    if (html)
        builder.setHtmlBody(QStringLiteral("<p>html</p>"));
    // The same file is added each time. This works because each call makes its own Content-ID; a
    // repeated one is refused, as refusesBadHeaderInput_data() shows.
    for (int i = 0; i < pictures; ++i)
        builder.addInlinePicture(m_logo);
    if (attachments) {
        builder.addAttachment(m_logo);
        builder.addAttachment(m_unknown);
    }
    const QJsonObject summary = SmtpPeer::parseBytes(builder.toBytes());
    QCOMPARE(SmtpPeer::structure(summary), expected);
}

// Follows pictures from the identifier that addInlinePicture() returns, through the HTML, to the
// Content-ID of the finished part, next to an attachment read from disk.
void tst_Mime::picturesReferencedByCidAndAttachments()
{
    MessageBuilder builder = withSender();
    builder.addAttachment(m_pdf); // the file does not exist yet: it is read by toBytes()
    const QString fromFile = builder.addInlinePicture(m_logo);
    // The literal macro takes the length from the array, so the zero bytes inside are kept: 6 + 7
    // + 1 = 14 bytes.
    const QByteArray gif = QByteArrayLiteral("GIF89a\x01\x00\x01\x00\x00\x00\x00;");
    const QString fromBytes = builder.addInlinePicture(gif, QStringLiteral("punto.gif"), QStringLiteral("<punto@velora>"));
    // The angle brackets given above are taken off, so the returned text fits directly after
    // "cid:".
    QCOMPARE(fromBytes, QStringLiteral("punto@velora"));
    QVERIFY(fromFile.contains(u'@'));
    QVERIFY(fromFile != fromBytes);
    // Set after the pictures, because their identifiers are known only once they have been added.
    builder.setHtmlBody(QStringLiteral("<p>Logotipo: <img src=\"cid:%1\"> y <img src=\"cid:%2\"></p>").arg(fromFile, fromBytes));
    const QByteArray pdf = fileContent(3000);
    // Written after addAttachment(), so the content checked below can only have been read by
    // toBytes().
    QVERIFY(writeFile(m_pdf, pdf));

    const QByteArray raw = builder.toBytes();
    const QString problem = wireProblem(raw);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The accented letter is the bytes C3 B3 in UTF-8, written as percent escapes after the
    // charset name.
    QVERIFY(raw.contains("filename*=UTF-8''Presentaci%C3%B3n"));
    const QJsonObject summary = SmtpPeer::parseBytes(raw);
    QCOMPARE(SmtpPeer::structure(summary),
             QStringLiteral("multipart/mixed(multipart/related(text/html,image/png,image/gif),application/pdf)"));

    const QString html = str(part(summary, {0, 0}), "text");
    const QJsonObject logo = part(summary, {0, 1});
    const QJsonObject dot = part(summary, {0, 2});
    for (const QJsonObject &picture : {logo, dot}) {
        const QString cid = str(picture, "content_id");
        QVERIFY2(cid.startsWith(u'<') && cid.endsWith(u'>'), qPrintable(cid));
        // The header has the identifier in angle brackets and the HTML has it without, so the
        // first and last characters are cut before the search.
        QVERIFY2(html.contains(QStringLiteral("\"cid:") + cid.mid(1, cid.size() - 2) + u'"'), qPrintable(cid));
        QCOMPARE(str(picture, "disposition"), QStringLiteral("inline"));
        QCOMPARE(str(picture, "transfer_encoding"), QStringLiteral("base64"));
    }
    QCOMPARE(str(logo, "content_id"), u'<' + fromFile + u'>');
    QCOMPARE(str(logo, "filename"), QStringLiteral("logo.png"));
    QCOMPARE(logo.value(QStringLiteral("size")).toInt(), 300);
    QCOMPARE(dot.value(QStringLiteral("size")).toInt(), gif.size());

    const QJsonObject attachment = part(summary, {1});
    QCOMPARE(str(attachment, "disposition"), QStringLiteral("attachment"));
    QCOMPARE(str(attachment, "transfer_encoding"), QStringLiteral("base64"));
    QCOMPARE(str(attachment, "filename"), kPdfName);
    QCOMPARE(attachment.value(QStringLiteral("size")).toInt(), pdf.size());
    // An attachment added without an identifier has no Content-ID at all; the summary then holds
    // null.
    QVERIFY(attachment.value(QStringLiteral("content_id")).isNull());
}

// Each row makes one call that has to throw. Some hold line ends that would start a new header,
// others are values that would change the meaning of the header they go into.
void tst_Mime::refusesBadHeaderInput_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Error::Kind>("kind");

    const auto bad = Error::Kind::InvalidHeader;
    // Written as it is, the part after the line end would be a Bcc header of its own.
    const QString injected = QStringLiteral("Hola\r\nBcc: victima@ejemplo.mx");
    const Mailbox injectedName{injected, QStringLiteral("ana@ejemplo.mx")};
    QTest::newRow("subject") << Change([=](MessageBuilder &b) { b.setSubject(injected); }) << bad;
    QTest::newRow("subject, bare LF") << Change([](MessageBuilder &b) { b.setSubject(QStringLiteral("a\nb")); }) << bad;
    QTest::newRow("From name") << Change([=](MessageBuilder &b) { b.setFrom(injectedName); }) << bad;
    QTest::newRow("To address")
        << Change([](MessageBuilder &b) { b.addTo({QString(), QStringLiteral("ana@ejemplo.mx\r\nX: y")}); }) << bad;
    QTest::newRow("Cc name") << Change([=](MessageBuilder &b) { b.addCc(injectedName); }) << bad;
    QTest::newRow("Reply-To") << Change([=](MessageBuilder &b) { b.setReplyTo(injectedName); }) << bad;
    QTest::newRow("Organization") << Change([=](MessageBuilder &b) { b.setOrganization(injected); }) << bad;
    QTest::newRow("extra header value") << Change([=](MessageBuilder &b) { b.addHeader("X-Campana", injected); }) << bad;
    QTest::newRow("read-receipt address")
        << Change([=](MessageBuilder &b) { b.addAddressHeader("Return-Receipt-To", {injectedName}); }) << bad;
    // A reader takes the name up to the first colon, so this one would turn into X-A with another
    // value.
    QTest::newRow("header name with colon") << Change([](MessageBuilder &b) { b.addHeader("X-A: b", {}); }) << bad;
    // Given in lower case on purpose: header names ignore case, so the check for the builder's own
    // headers must too.
    QTest::newRow("header the builder writes") << Change([](MessageBuilder &b) { b.addHeader("content-type", {}); }) << bad;
    QTest::newRow("Bcc header") << Change([](MessageBuilder &b) { b.addHeader("Bcc", {}); }) << bad;
    QTest::newRow("empty address") << Change([](MessageBuilder &b) { b.addTo({QStringLiteral("Ana"), {}}); }) << bad;
    QTest::newRow("address beyond ASCII before @")
        << Change([](MessageBuilder &b) { b.addTo({{}, QStringLiteral("josé@ejemplo.mx")}); }) << bad;
    // The comma separates addresses in a header, so one recipient would become two.
    QTest::newRow("list as one address")
        << Change([](MessageBuilder &b) { b.addTo({{}, QStringLiteral("ana@ejemplo.mx,victima@ejemplo.mx")}); }) << bad;
    QTest::newRow("Message-ID") << Change([](MessageBuilder &b) { b.setMessageId(QStringLiteral("a b@c")); }) << bad;
    // The line end is in the file name, which goes into the part's headers. The call must refuse
    // it at once, without waiting for the file to be read.
    QTest::newRow("attachment name")
        << Change([](MessageBuilder &b) { b.addAttachment(QStringLiteral("/tmp/a\nX: y.pdf")); }) << bad;
    QTest::newRow("Content-ID with space")
        << Change([](MessageBuilder &b) { b.addInlinePicture(QByteArray("x"), QStringLiteral("a.png"), QStringLiteral("a b@c")); })
        << Error::Kind::InvalidContentId;
    QTest::newRow("attachment Content-ID with space")
        << Change([](MessageBuilder &b) { b.addAttachment(QStringLiteral("/tmp/a.pdf"), QStringLiteral("1 2")); })
        << Error::Kind::InvalidContentId;
    // The subtype becomes part of the Content-Type header, where a semicolon would add a
    // parameter.
    QTest::newRow("flat subtype with parameter")
        << Change([](MessageBuilder &b) { b.setFlatLayout("related; type=x"); }) << Error::Kind::InvalidStructure;
    // The brackets are removed before comparing, so a@c and <a@c> are the same identifier. With
    // two equal ones a cid: link could not tell the pictures apart.
    QTest::newRow("Content-ID used twice") << Change([](MessageBuilder &b) {
        b.addInlinePicture(QByteArray("x"), QStringLiteral("a.png"), QStringLiteral("a@c"));
        b.addInlinePicture(QByteArray("y"), QStringLiteral("b.png"), QStringLiteral("<a@c>"));
    }) << Error::Kind::InvalidContentId;
}

void tst_Mime::refusesBadHeaderInput()
{
    QFETCH(Change, change);
    QFETCH(Error::Kind, kind);

    MessageBuilder builder = withSender();
    // The row that repeats a Content-ID leaves its first picture in the builder, and pictures need
    // an HTML body for toBytes() to succeed below.
    builder.setHtmlBody(QStringLiteral("<p>x</p>"));
    try {
        change(builder);
        // Reached when the change did not throw; QFAIL returns from the test.
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.kind(), kind);
        QVERIFY(!error.message().isEmpty());
    }
    // Nothing of the refused value reached the message.
    const QByteArray raw = builder.toBytes();
    QVERIFY(!raw.contains("victima"));
    QVERIFY(!raw.contains("X: y"));
}

// These changes are accepted when made and fail when the message is written. The message column is
// compared in full, since it is the text given to the user.
void tst_Mime::failsToBuild_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Error::Kind>("kind");
    QTest::addColumn<QString>("message");

    // The process number in the name makes it unlikely that such a file exists.
    const QString missing = QDir::temp().filePath(QStringLiteral("no-existe-%1.pdf").arg(QCoreApplication::applicationPid()));
    const auto html = [](MessageBuilder &b) { b.setHtmlBody(QStringLiteral("<p>x</p>")); };
    QTest::newRow("missing attachment")
        << Change([=](MessageBuilder &b) { b.addAttachment(missing); })
        << Error::Kind::UnreadableFile << QStringLiteral("No se puede leer el archivo %1: el archivo no existe.").arg(missing);
    // The HTML body is set so that the missing file is the only thing wrong; without it the row
    // could fail for having pictures and no HTML.
    QTest::newRow("missing picture")
        << Change([=](MessageBuilder &b) { html(b); b.addInlinePicture(missing); })
        << Error::Kind::UnreadableFile << QStringLiteral("No se puede leer el archivo %1: el archivo no existe.").arg(missing);
    QTest::newRow("folder as attachment")
        << Change([](MessageBuilder &b) { b.addAttachment(QDir::tempPath()); })
        << Error::Kind::UnreadableFile << QStringLiteral("No se puede leer el archivo %1: no es un archivo.").arg(QDir::tempPath());
    QTest::newRow("pictures without HTML")
        << Change([](MessageBuilder &b) { b.addInlinePicture(QByteArray("x"), QStringLiteral("a.png")); })
        << Error::Kind::InvalidStructure << QStringLiteral("Las imágenes incrustadas necesitan un cuerpo HTML que las muestre.");
    // Replaces the prepared builder by an empty one, which removes the sender that withSender()
    // had set.
    QTest::newRow("no sender")
        << Change([](MessageBuilder &b) { b = MessageBuilder(); b.setTextBody(QStringLiteral("x")); })
        << Error::Kind::InvalidStructure << QStringLiteral("Falta el remitente del mensaje.");
    // An address has no place to fold, so 1000 letters before the @ cannot fit in a line of 998
    // characters.
    QTest::newRow("address too long for a line")
        << Change([](MessageBuilder &b) { b.addCc({{}, QString(1000, u'a') + QStringLiteral("@ejemplo.mx")}); })
        << Error::Kind::WriteFailed
        << QStringLiteral("El mensaje tendría una línea de más de 998 caracteres (una dirección o un identificador demasiado largo).");
}

void tst_Mime::failsToBuild()
{
    QFETCH(Change, change);
    QFETCH(Error::Kind, kind);
    QFETCH(QString, message);

    MessageBuilder builder = withSender();
    change(builder); // accepted: files and structure are checked when the message is written
    try {
        // Nothing may have thrown before this call; an error from the change itself would end the
        // test as an unexpected exception.
        builder.toBytes();
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.kind(), kind);
        QCOMPARE(error.message(), message);
    }
}

// Sends a built message through the real SMTP client, to show that builder, client and server
// agree on the same bytes.
void tst_Mime::acceptedBySmtpPeer()
{
    const SmtpPeer peer;
    QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));

    MessageBuilder builder = withSender();
    builder.setSubject(QStringLiteral("Campaña de primavera"));
    // A line with a lone dot ends the data in SMTP, so the client must double the leading dot and
    // the server must take it off again.
    builder.setTextBody(QStringLiteral(".\nLínea con punto arriba."));
    builder.setHtmlBody(QStringLiteral("<p>Línea</p>"));
    builder.addAttachment(m_unknown);
    const QByteArray raw = builder.toBytes();

    Smtp::Settings settings;
    settings.host = peer.host();
    settings.port = peer.port();
    Smtp::Client client;
    QVERIFY2(client.connectToServer(settings), qPrintable(client.lastError().message));
    // Sender and recipients go in the envelope as separate arguments; they are not taken from the
    // message headers.
    QVERIFY2(client.sendMail(kFrom.address.toUtf8(), {kTo.address.toUtf8()}, raw), qPrintable(client.lastError().message));
    client.disconnectFromServer();

    const QList<SmtpPeer::Message> received = peer.messages();
    QCOMPARE(received.size(), 1);
    // Compares byte by byte: nothing may be recoded, folded again or lost on the way.
    QCOMPARE(received.first().raw, raw);
    const QJsonObject summary = peer.parse(0);
    QCOMPARE(header(summary, QStringLiteral("subject")), QStringLiteral("Campaña de primavera"));
    // Path {0, 0} is the plain text inside alternative inside mixed. It has no final line break
    // here, because in a multipart the break before the boundary belongs to the boundary.
    QCOMPARE(str(part(summary, {0, 0}), "text"), QStringLiteral(".\nLínea con punto arriba."));
}

QTEST_GUILESS_MAIN(tst_Mime)
#include "tst_mime.moc"
