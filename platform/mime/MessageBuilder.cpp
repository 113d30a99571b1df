/*
 * Checks the values of a mail as they are set and turns them into the bytes of a MIME message
 * through GMime. The setters throw on a value that cannot be written; toBytes then checks the
 * rules that span several values and hands the builder to Writer, which sets the headers, builds
 * the tree of parts and writes it all to memory. Files on disk are kept as paths and opened only
 * at that point, so one that vanished after being added shows up in toBytes. Writing leaves the
 * builder unchanged, so it can be repeated.
 */
#include "MessageBuilder.h"

#include "OsError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

// GIO, pulled in by GMime, names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>

namespace Mime {

namespace {

// RFC 5322: the longest line a message may carry, line break excluded.
constexpr int kMaxLineLength = 998;
constexpr char kCharset[] = "UTF-8";
constexpr char kOctetStream[] = "application/octet-stream";
// Right-hand side of generated Content-IDs: they need to be unique, not routable.
constexpr char kContentIdDomain[] = "velora.invalid";

// Headers this class writes itself; Bcc must never reach the wire.
const char *const kOwnHeaders[] = {"From", "Sender", "To", "Cc", "Bcc", "Reply-To", "Subject",
                                   "Organization", "Date", "Message-ID", "MIME-Version"};

// Deleter that carries the release function in its type and holds no state. The call is a template
// because g_object_unref takes an untyped pointer while the other release functions take their own
// type.
template <auto Release>
struct Releaser
{
    template <typename T>
    void operator()(T *handle) const { Release(handle); }
};
// Owns one reference. GMime's add and set calls used here take a reference of their own, so a part
// passed with get() can be released here while the message tree keeps it alive.
template <typename T>
using GObjectPtr = std::unique_ptr<T, Releaser<g_object_unref>>;
using FormatOptionsPtr = std::unique_ptr<GMimeFormatOptions, Releaser<g_mime_format_options_free>>;
using TimeZonePtr = std::unique_ptr<GTimeZone, Releaser<g_time_zone_unref>>;
using DateTimePtr = std::unique_ptr<GDateTime, Releaser<g_date_time_unref>>;
// g_string_free wants a second argument, TRUE to free the characters along with the struct, so it
// does not fit Releaser.
struct GStringFree
{
    void operator()(GString *text) const { g_string_free(text, TRUE); }
};
using GStringPtr = std::unique_ptr<GString, GStringFree>;

// parseMailbox and toBytes both come through here before they use GMime. Threads that arrive while
// the first is still initialising wait for it to finish.
void ensureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Line breaks and other control characters would end the header and start another.
void requireHeaderText(const QString &value, const QString &header)
{
    for (const QChar c : value) {
        // Refuses 0x00 to 0x1f except the tab, which is legal blank space in a header, and DEL
        // (0x7f). A subject with a line break followed by "Bcc: x" is stopped at the break.
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f)
            throw Error(Error::Kind::InvalidHeader,
                        QStringLiteral("El encabezado %1 contiene saltos de línea u otros caracteres de control.")
                            .arg(header));
    }
}

// Characters of an unquoted local part. Everything from 0x80 up passes here; requireMailbox is
// stricter and keeps the local part to ASCII.
bool isAtomText(QChar c)
{
    static constexpr QLatin1StringView specials("!#$%&'*+-/=?^_`{|}~");
    return c.unicode() >= 0x80 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || specials.contains(c);
}

// Characters of one domain label. Letters beyond ASCII pass because a domain can be converted
// later; where a hyphen may stand is judged in dotSeparated.
bool isLabelText(QChar c)
{
    return c.unicode() >= 0x80 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || c == u'-';
}

// Parts separated by dots, none empty, each made of `allowed` characters.
template <typename Allowed>
bool dotSeparated(QStringView text, Allowed allowed, bool noEdgeHyphen)
{
    if (text.isEmpty())
        return false;
    for (const QStringView part : text.tokenize(u'.')) {
        // Two dots in a row, or a dot at either end, yield an empty part, so "a..b" and ".a" are
        // refused. This test also has to come before front() and back() below, which need a part
        // with at least one character.
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), allowed))
            return false;
        if (noEdgeHyphen && (part.front() == u'-' || part.back() == u'-'))
            return false;
    }
    return true;
}

} // namespace

// Wants exactly one @ with something before it: "@b.mx" gives position 0 and "ab" gives -1, and
// both are refused. An empty domain fails in dotSeparated. Quoted local parts and bracketed
// address literals are refused too, since neither quotes nor brackets are among the allowed
// characters. A domain of a single label, as in "ana@localhost", passes.
bool isMailbox(QStringView address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || address.indexOf(u'@', at + 1) >= 0)
        return false;
    const QStringView local = address.left(at);
    const QStringView domain = address.mid(at + 1);
    return dotSeparated(local, isAtomText, false) && dotSeparated(domain, isLabelText, true);
}

namespace {

// The first mailbox of a list, looking into groups.
std::optional<Mailbox> firstMailbox(InternetAddressList *list)
{
    // A null list, which GMime returns for text without addresses, counts as empty.
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char *name = internet_address_get_name(address);
            const char *addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            return Mailbox{QString::fromUtf8(name ? name : ""), QString::fromUtf8(addr ? addr : "")};
        }
        // Members of a group are searched before the next entry of the list. A group without a
        // mailbox gives nothing and the loop goes on, so an empty group does not hide a mailbox
        // after it.
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            if (auto member = firstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address))))
                return member;
        }
    }
    return std::nullopt;
}

} // namespace

// Text without a mailbox gives empty fields instead of an error, and the address found is not
// checked here. Both are left to requireMailbox when the result is passed to a setter.
Mailbox parseMailbox(const QString &text)
{
    ensureGMime();
    const GObjectPtr<InternetAddressList> list(internet_address_list_parse(nullptr, text.toUtf8().constData()));
    return firstMailbox(list.get()).value_or(Mailbox{});
}

namespace {

// Common gate for the setters that take addresses; `header` only serves to name the culprit in the
// error text. Control characters are tested first, then a missing address, then its form.
void requireMailbox(const Mailbox &mailbox, const QString &header)
{
    requireHeaderText(mailbox.name, header);
    requireHeaderText(mailbox.address, header);
    if (mailbox.address.isEmpty())
        throw Error(Error::Kind::InvalidHeader,
                    QStringLiteral("Falta la dirección de correo del encabezado %1.").arg(header));
    // Only the domain can be made ASCII (IDNA); a local part beyond ASCII cannot be declared.
    const QString local = mailbox.address.left(mailbox.address.lastIndexOf(u'@'));
    const bool asciiLocal = std::all_of(local.cbegin(), local.cend(), [](QChar c) { return c.unicode() < 0x80; });
    // Blanks and angle brackets would end the address inside its "<...>".
    const bool endsAngleAddr = std::any_of(mailbox.address.cbegin(), mailbox.address.cend(),
                                           [](QChar c) { return c.isSpace() || c == u'<' || c == u'>'; });
    if (!asciiLocal || endsAngleAddr || !isMailbox(mailbox.address))
        throw Error(Error::Kind::InvalidHeader,
                    QStringLiteral("La dirección de correo \"%1\" del encabezado %2 no puede escribirse en el mensaje.")
                        .arg(mailbox.address, header));
}

QByteArray checkedHeaderName(const QByteArray &name)
{
    // RFC 5322 field name: printable ASCII without the colon.
    const bool printable = std::all_of(name.cbegin(), name.cend(), [](char c) { return c > ' ' && c < 0x7f && c != ':'; });
    if (name.isEmpty() || !printable)
        throw Error(Error::Kind::InvalidHeader,
                    QStringLiteral("\"%1\" no es un nombre de encabezado válido.").arg(QString::fromLatin1(name)));
    // Case does not matter, so "BCC" is refused like "Bcc". The whole "Content-" family is closed
    // because those headers describe the body, which Writer builds. "X-Mailer" passes.
    const bool own = name.toLower().startsWith("content-")
                     || std::any_of(std::begin(kOwnHeaders), std::end(kOwnHeaders),
                                    [&name](const char *own) { return qstricmp(name.constData(), own) == 0; });
    if (own)
        throw Error(Error::Kind::InvalidHeader,
                    QStringLiteral("El encabezado %1 no puede agregarse como encabezado adicional.")
                        .arg(QString::fromLatin1(name)));
    return name;
}

// The part of a Message-ID or Content-ID between the angle brackets. Kept to characters
// that need no escaping in a "cid:" URL or an HTML attribute. An attachment's id may go
// without its domain, as some mail programs write them.
enum class IdDomain { Required, Optional };
QByteArray checkedId(const QString &given, Error::Kind kind, const QString &what,
                     IdDomain domain = IdDomain::Required)
{
    static const QRegularExpression withDomain(QStringLiteral("^<?([A-Za-z0-9._+=$-]+@[A-Za-z0-9._-]+)>?$"));
    static const QRegularExpression anyId(QStringLiteral("^<?([A-Za-z0-9._+=$-]+(?:@[A-Za-z0-9._-]+)?)>?$"));
    const QRegularExpressionMatch match = (domain == IdDomain::Required ? withDomain : anyId).match(given);
    // Each pattern makes the two brackets optional on their own, so "<a@b" matches; the comparison
    // demands both or neither. What is returned is the captured part, without brackets. With
    // Optional a bare "logo1" passes, with Required it needs an @ and a domain.
    if (!match.hasMatch() || given.startsWith(u'<') != given.endsWith(u'>'))
        throw Error(kind, QStringLiteral("%1 \"%2\" no es válido.").arg(what, given));
    return match.captured(1).toLatin1();
}

// Sixteen bytes from the process's generator: ids and boundaries need to be unique, not
// secret, and the system's generator costs a device read each.
QByteArray randomBytes()
{
    std::array<quint32, 4> words;
    QRandomGenerator::global()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words));
}

// A random (version 4) UUID.
QByteArray uniqueId(const QByteArray &domain)
{
    QByteArray bytes = randomBytes();
    // The masks fix four bits here and two in byte 8 and leave the other 122 random: 0xff becomes
    // 0x4f in byte 6 and 0xbf in byte 8.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toByteArray(QUuid::Id128) + '@' + domain;
}

// Right-hand side for a generated Message-ID, taken from the sender. toAce gives an empty result
// for a domain it cannot encode; that case and an address without @ fall back to "localhost", so
// the id is never left without a domain.
QByteArray domainOf(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    const QByteArray ace = at < 0 ? QByteArray() : QUrl::toAce(address.mid(at + 1));
    return ace.isEmpty() ? QByteArrayLiteral("localhost") : ace;
}

// An invalid type has an empty name, and filePart needs text on both sides of a slash, so such a
// type becomes the general one.
QByteArray mimeTypeOf(const QMimeType &type)
{
    return type.isValid() && !type.isDefault() ? type.name().toLatin1() : QByteArray(kOctetStream);
}

// The type a file's name gives. A run builds a mail for each recipient with the same few files,
// and each look into the database costs a global lock and a walk over its name patterns.
QByteArray mimeTypeOfName(const QString &fileName)
{
    // Held during the database search too, so builders in several threads can share the table. The
    // clear runs before the insertion once 256 names are stored, so the table never grows beyond
    // that and starts again with one entry.
    static QMutex mutex;
    static QHash<QString, QByteArray> known;
    QMutexLocker lock(&mutex);
    if (const auto found = known.constFind(fileName); found != known.cend())
        return *found;
    if (known.size() >= 256)
        known.clear(); // a bound for a long-running process
    // MatchExtension judges by the name alone and opens nothing, so a file can be added before it
    // exists. The key and the search both use the bare file name, without its folder.
    const QByteArray type = mimeTypeOf(QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension));
    known.insert(fileName, type);
    return type;
}

Error unreadable(const QString &path, const QString &reason)
{
    return Error(Error::Kind::UnreadableFile,
                 QStringLiteral("No se puede leer el archivo %1: %2.").arg(path, reason), path);
}

QString reasonFor(int error)
{
    switch (error) {
    case ENOENT:
    // Comes from a path such as "lista.txt/foto.png", where a plain file stands in the place of a
    // folder.
    case ENOTDIR:
        return QStringLiteral("el archivo no existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para leerlo");
    default:
        return EOSError::TextoSistema(error);
    }
}

// Opened now, read by GMime while the message is written. Only plain files: a FIFO or a
// device would block or never end.
GObjectPtr<GMimeStream> openFile(const QString &path)
{
    // Without blocking: opening a FIFO for reading would wait for a writer for good.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw unreadable(path, reasonFor(errno));
    GObjectPtr<GMimeStream> stream(g_mime_stream_fs_new(fd)); // owns fd from here on
    struct stat info;
    // Asks the open descriptor and not the path, so the file tested is the one that will be read.
    // A throw from here on closes the descriptor through `stream`.
    if (::fstat(fd, &info) != 0)
        throw unreadable(path, reasonFor(errno));
    // A folder can be opened for reading, so it is this test that refuses it. Links were followed
    // by open, so a link to a plain file passes.
    if (!S_ISREG(info.st_mode))
        throw unreadable(path, QStringLiteral("no es un archivo"));
    return stream;
}

// GMime copies the bytes into the stream, so a temporary such as the result of toUtf8() may be
// passed.
GObjectPtr<GMimeStream> memoryStream(const QByteArray &bytes)
{
    return GObjectPtr<GMimeStream>(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void setContent(GMimePart *part, GObjectPtr<GMimeStream> stream, GMimeContentEncoding encoding)
{
    // The encoding given here describes the bytes in the stream, which are not encoded yet. The
    // one set on the part below is what GMime applies when it writes the message.
    const GObjectPtr<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    g_mime_part_set_content_encoding(part, encoding);
}

GObjectPtr<GMimeObject> textPart(const char *subtype, QString text)
{
    // One line-break form in; the writer turns every break into CRLF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Must follow the CRLF replacement: done first, it would turn each CRLF into two line breaks.
    text.replace(u'\r', u'\n');
    GObjectPtr<GMimeTextPart> part(g_mime_text_part_new_with_subtype(subtype));
    setContent(GMIME_PART(part.get()), memoryStream(text.toUtf8()), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    g_mime_text_part_set_charset(part.get(), kCharset);
    // release() hands the one reference over to the new pointer. GMIME_OBJECT is a cast and adds
    // none.
    return GObjectPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

GObjectPtr<GMimeObject> multipart(const char *subtype)
{
    GObjectPtr<GMimeObject> part(GMIME_OBJECT(g_mime_multipart_new_with_subtype(subtype)));
    // GMime's own boundary costs a read of the system's random device per part. The "=-" start
    // cannot occur in quoted-printable or base64 lines.
    const QByteArray boundary = "=-" + randomBytes().toBase64(QByteArray::OmitTrailingEquals);
    // Sixteen bytes make 24 base64 characters, 22 without the padding, so the boundary has 24 with
    // its prefix, well within the 70 that MIME allows.
    g_mime_multipart_set_boundary(GMIME_MULTIPART(part.get()), boundary.constData());
    return part;
}

void add(GMimeObject *multipart, const GObjectPtr<GMimeObject> &part)
{
    g_mime_multipart_add(GMIME_MULTIPART(multipart), part.get());
}

// Does nothing when the list or the parameter is missing, so filePart can call it without testing
// first.
void setUtf8Charset(GMimeParamList *parameters, const char *name)
{
    if (GMimeParam *param = parameters ? g_mime_param_list_get_parameter(parameters, name) : nullptr)
        g_mime_param_set_charset(param, kCharset);
}

InternetAddressList *append(InternetAddressList *list, const Mailbox &mailbox)
{
    const GObjectPtr<InternetAddress> address(
        internet_address_mailbox_new(mailbox.name.toUtf8().constData(), mailbox.address.toUtf8().constData()));
    internet_address_set_charset(address.get(), kCharset);
    internet_address_list_add(list, address.get());
    return list;
}

void checkLineLengths(const QByteArray &message)
{
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype end = message.indexOf('\n', start);
        if (end < 0)
            end = message.size();
        // Counts the line without its CR: for "ab" and CRLF at the start, end is 3 and the length
        // 3 - 0 - 1 = 2. The test end > start keeps at(end - 1) from looking before an empty line.
        // A last line without a break is measured up to the end of the message. A length of 998
        // passes and 999 throws.
        const qsizetype length = end - start - (end > start && message.at(end - 1) == '\r' ? 1 : 0);
        if (length > kMaxLineLength)
            throw Error(Error::Kind::WriteFailed,
                        QStringLiteral("El mensaje tendría una línea de más de %1 caracteres "
                                       "(una dirección o un identificador demasiado largo).")
                            .arg(kMaxLineLength));
        start = end + 1;
    }
}

} // namespace

// Turns the builder's values into a GMime message and writes it.
class MessageBuilder::Writer
{
public:
    explicit Writer(const MessageBuilder &builder)
        : m_builder(builder)
        , m_options(g_mime_format_options_new())
    {
        // appendAddressHeader encodes with the same options, so its folded lines break like those
        // of the other headers.
        g_mime_format_options_set_newline_format(m_options.get(), GMIME_NEWLINE_FORMAT_DOS);
    }

    QByteArray write() const
    {
        // TRUE makes GMime lay out the standard headers in its customary order, whatever the order
        // of the calls in setHeaders.
        const GObjectPtr<GMimeMessage> message(g_mime_message_new(TRUE));
        setHeaders(message.get());
        // Opens the files on disk. One that cannot be opened throws here with its own path, while
        // a read that fails midway only shows as the negative result below, which no longer tells
        // which file it was.
        const GObjectPtr<GMimeObject> content = body();
        g_mime_message_set_mime_part(message.get(), content.get());

        const GObjectPtr<GMimeStream> out(g_mime_stream_mem_new());
        if (g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), m_options.get(), out.get()) < 0)
            throw Error(Error::Kind::WriteFailed,
                        QStringLiteral("No se pudo escribir el mensaje: falló la lectura de una imagen o "
                                       "de un archivo adjunto."));
        const GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
        // A copy, because the array belongs to `out` and goes away with it when this method
        // returns.
        QByteArray result(reinterpret_cast<const char *>(bytes->data), static_cast<qsizetype>(bytes->len));
        checkLineLengths(result);
        return result;
    }

private:
    void setHeaders(GMimeMessage *message) const
    {
        const MessageBuilder &b = m_builder;
        append(g_mime_message_get_from(message), b.m_from);
        for (const Mailbox &to : b.m_to)
            append(g_mime_message_get_to(message), to);
        for (const Mailbox &cc : b.m_cc)
            append(g_mime_message_get_cc(message), cc);
        if (b.m_replyTo)
            append(g_mime_message_get_reply_to(message), *b.m_replyTo);
        // A subject set to an empty text is still passed on, unlike one that was never set. For
        // the organization the two cases are the same.
        if (b.m_subject)
            g_mime_message_set_subject(message, b.m_subject->toUtf8().constData(), kCharset);
        GMimeObject *object = GMIME_OBJECT(message);
        if (!b.m_organization.isEmpty())
            g_mime_object_set_header(object, "Organization", b.m_organization.toUtf8().constData(), kCharset);
        // Appended and not set, so a name added twice gives two headers, in the order they were
        // added.
        for (const ExtraHeader &header : b.m_extraHeaders) {
            if (header.holdsAddresses)
                appendAddressHeader(object, header);
            else
                g_mime_object_append_header(object, header.name.constData(), header.text.toUtf8().constData(),
                                            kCharset);
        }
        setDate(message);
        // Made afresh for each call, so writing the same builder twice gives two different ids
        // unless setMessageId was used. Both forms come without angle brackets, which GMime adds.
        const QByteArray id = b.m_messageId.isEmpty() ? uniqueId(domainOf(b.m_from.address)) : b.m_messageId;
        g_mime_message_set_message_id(message, id.constData());
    }

    // GMime would re-parse such a value and pick its own charset for the names; the
    // encoded list is set as the raw value instead.
    void appendAddressHeader(GMimeObject *object, const ExtraHeader &header) const
    {
        const GObjectPtr<InternetAddressList> list(internet_address_list_new());
        for (const Mailbox &mailbox : header.mailboxes)
            append(list.get(), mailbox);
        const QByteArray prefix = header.name + ':';
        // The encoder counts what is already in the string as part of the line when it decides
        // where to fold, so the text starts with the header's name and colon. They are cut off
        // again below.
        const GStringPtr encoded(g_string_new((prefix + ' ').constData()));
        internet_address_list_encode(list.get(), m_options.get(), encoded.get());

        // A raw value can only be given to a header that exists, so an empty one is appended
        // first. It is then the last of the list, which finds it even when the same name occurs
        // earlier.
        g_mime_object_append_header(object, header.name.constData(), "", nullptr);
        GMimeHeaderList *headers = g_mime_object_get_header_list(object);
        GMimeHeader *added = g_mime_header_list_get_header_at(headers, g_mime_header_list_get_count(headers) - 1);
        // Skips the name and colon but keeps the blank after them: for "X-Copia" the prefix has 8
        // characters, and the raw value starts at the ninth, the blank.
        g_mime_header_set_raw_value(added, encoded->str + prefix.size());
    }

    void setDate(GMimeMessage *message) const
    {
        std::time_t seconds = 0;
        int offset = 0;
        // An invalid date counts as not set, and the time is then taken when the message is
        // written, not when the builder was filled.
        if (m_builder.m_date.isValid()) {
            seconds = m_builder.m_date.toSecsSinceEpoch();
            offset = m_builder.m_date.offsetFromUtc();
        } else {
            // Now in local time. Not g_date_time_new_now_local: this GLib reads the zone file
            // again for every call when TZ is not set.
            seconds = std::time(nullptr);
            ::tzset();
            // localtime_r is not bound to look at the zone settings itself, hence the tzset before
            // it. tm_gmtoff counts seconds east of UTC with summer time included, so six hours
            // behind is -21600.
            std::tm local{};
            ::localtime_r(&seconds, &local);
            offset = int(local.tm_gmtoff);
        }
        const TimeZonePtr zone(g_time_zone_new_offset(offset));
        const DateTimePtr utc(g_date_time_new_from_unix_utc(seconds));
        // The instant stays the same and only the clock time and offset shown change: 18:00 UTC
        // with an offset of -21600 is written as 12:00 -0600.
        const DateTimePtr local(g_date_time_to_timezone(utc.get(), zone.get()));
        g_mime_message_set_date(message, local.get());
    }

    // Puts the parts side by side in a single multipart of the subtype given to setFlatLayout. The
    // kinds follow a fixed order of text, HTML, pictures and attachments, whatever order they were
    // added in.
    GObjectPtr<GMimeObject> flatBody() const
    {
        const MessageBuilder &b = m_builder;
        GObjectPtr<GMimeObject> flat = multipart(b.m_flatSubtype.constData());
        QByteArray firstType;
        // The type of the first part is kept for the parameter set at the end. While it is empty,
        // no part has been added yet.
        const auto put = [&](const GObjectPtr<GMimeObject> &part, const QByteArray &type) {
            if (firstType.isEmpty())
                firstType = type;
            add(flat.get(), part);
        };
        if (b.m_text)
            put(textPart("plain", *b.m_text), "text/plain");
        if (b.m_html)
            put(textPart("html", *b.m_html), "text/html");
        for (const FilePart &picture : b.m_pictures)
            put(filePart(picture, "inline"), picture.mimeType);
        for (const FilePart &attachment : b.m_attachments)
            put(filePart(attachment, "attachment"), attachment.mimeType);
        // A multipart needs at least one part.
        if (firstType.isEmpty())
            put(textPart("plain", QString()), "text/plain");
        // multipart/related names the type of its root, which is the first part: text/plain here
        // when both text and HTML are set. setFlatLayout stores the subtype in lower case, so a
        // plain comparison is enough.
        if (b.m_flatSubtype == "related")
            g_mime_object_set_content_type_parameter(flat.get(), "type", firstType.constData());
        return flat;
    }

    // Builds from the inside out and adds a layer only when it is needed. Text, HTML, one picture
    // and one attachment give mixed(alternative(text/plain, related(text/html, picture)),
    // attachment), while text alone stays a single part.
    GObjectPtr<GMimeObject> body() const
    {
        const MessageBuilder &b = m_builder;
        if (!b.m_flatSubtype.isEmpty())
            return flatBody();
        GObjectPtr<GMimeObject> result;
        if (b.m_html) {
            result = textPart("html", *b.m_html);
            if (!b.m_pictures.isEmpty()) {
                GObjectPtr<GMimeObject> related = multipart("related");
                g_mime_object_set_content_type_parameter(related.get(), "type", "text/html");
                add(related.get(), result);
                for (const FilePart &picture : b.m_pictures)
                    add(related.get(), filePart(picture, "inline"));
                result = std::move(related);
            }
        }
        if (b.m_text) {
            GObjectPtr<GMimeObject> text = textPart("plain", *b.m_text);
            if (result) {
                GObjectPtr<GMimeObject> alternative = multipart("alternative");
                // Order matters: mail programs take the last alternative they can show as the best
                // one, so plain text goes before HTML.
                add(alternative.get(), text);
                add(alternative.get(), result);
                result = std::move(alternative);
            } else {
                result = std::move(text);
            }
        }
        if (!b.m_attachments.isEmpty() || b.m_forceMixed) {
            GObjectPtr<GMimeObject> mixed = multipart("mixed");
            // A multipart needs at least one part.
            if (!result && b.m_attachments.isEmpty())
                result = textPart("plain", QString());
            // Still null when there are attachments but no text or HTML; the attachments then
            // stand alone in the mixed part.
            if (result)
                add(mixed.get(), result);
            for (const FilePart &attachment : b.m_attachments)
                add(mixed.get(), filePart(attachment, "attachment"));
            result = std::move(mixed);
        }
        // Null only when there is no text, HTML or attachment and no forced mixed layer. An empty
        // text part then serves as the body.
        return result ? std::move(result) : textPart("plain", QString());
    }

    static GObjectPtr<GMimeObject> filePart(const FilePart &file, const char *disposition)
    {
        // For "image/png" the slash is at 5, which gives "image" and "png". The types come from
        // mimeTypeOf, so the slash is there.
        const qsizetype slash = file.mimeType.indexOf('/');
        GObjectPtr<GMimePart> part(g_mime_part_new_with_type(file.mimeType.left(slash).constData(),
                                                             file.mimeType.mid(slash + 1).constData()));
        // An empty path means the content is held in memory. A file opened here keeps its
        // descriptor until the message tree is released, so a mail with many files holds one for
        // each while it is written.
        setContent(part.get(), file.path.isEmpty() ? memoryStream(file.data) : openFile(file.path),
                   GMIME_CONTENT_ENCODING_BASE64);
        GMimeObject *object = GMIME_OBJECT(part.get());
        g_mime_object_set_disposition(object, disposition);
        const QByteArray name = file.fileName.toUtf8();
        if (!name.isEmpty())
            g_mime_part_set_filename(part.get(), name.constData());
        // GMime would pick ISO-8859-1 for names that fit it; UTF-8 for every name.
        if (name.size() != file.fileName.size()) {
            // The sizes differ only for a name beyond ASCII: "año.png" has 7 UTF-16 units and 8
            // UTF-8 bytes. The name stands in both Content-Type and Content-Disposition, so both
            // parameters need the charset.
            setUtf8Charset(g_mime_content_type_get_parameters(g_mime_object_get_content_type(object)), "name");
            setUtf8Charset(g_mime_content_disposition_get_parameters(g_mime_object_get_content_disposition(object)),
                           "filename");
        }
        if (!file.contentId.isEmpty())
            g_mime_part_set_content_id(part.get(), file.contentId.constData());
        return GObjectPtr<GMimeObject>(GMIME_OBJECT(part.release()));
    }

    // A reference, so the builder must outlive the Writer. toBytes sees to that by using the
    // Writer within a single expression.
    const MessageBuilder &m_builder;
    FormatOptionsPtr m_options;
};

// Checks first and stores afterwards, as the other setters do, so a refused value leaves the
// builder as it was. A second call replaces the sender, whereas addTo and addCc append.
void MessageBuilder::setFrom(const Mailbox &from)
{
    requireMailbox(from, QStringLiteral("From"));
    m_from = from;
}

void MessageBuilder::addTo(const Mailbox &to)
{
    requireMailbox(to, QStringLiteral("To"));
    m_to << to;
}

void MessageBuilder::addCc(const Mailbox &cc)
{
    requireMailbox(cc, QStringLiteral("Cc"));
    m_cc << cc;
}

void MessageBuilder::setReplyTo(const Mailbox &replyTo)
{
    requireMailbox(replyTo, QStringLiteral("Reply-To"));
    m_replyTo = replyTo;
}

void MessageBuilder::setSubject(const QString &subject)
{
    requireHeaderText(subject, QStringLiteral("Subject"));
    m_subject = subject;
}

void MessageBuilder::setOrganization(const QString &organization)
{
    requireHeaderText(organization, QStringLiteral("Organization"));
    m_organization = organization;
}

void MessageBuilder::addHeader(const QByteArray &name, const QString &text)
{
    const QString header = QString::fromLatin1(checkedHeaderName(name));
    requireHeaderText(text, header);
    // The last value picks the path in Writer::setHeaders: false for free text that GMime encodes,
    // true in addAddressHeader for a list that appendAddressHeader encodes.
    m_extraHeaders << ExtraHeader{name, text, {}, false};
}

void MessageBuilder::addAddressHeader(const QByteArray &name, const QList<Mailbox> &mailboxes)
{
    const QString header = QString::fromLatin1(checkedHeaderName(name));
    if (mailboxes.isEmpty())
        throw Error(Error::Kind::InvalidHeader,
                    QStringLiteral("Falta la dirección de correo del encabezado %1.").arg(header));
    // The whole list is checked before anything is stored, so one bad mailbox refuses the header.
    for (const Mailbox &mailbox : mailboxes)
        requireMailbox(mailbox, header);
    m_extraHeaders << ExtraHeader{name, {}, mailboxes, true};
}

// To first and then Cc, each in the order of adding, with repeats kept and domains as they were
// given. Reply-To and the extra address headers are not included.
QStringList MessageBuilder::recipients() const
{
    QStringList addresses;
    for (const QList<Mailbox> *list : {&m_to, &m_cc}) {
        for (const Mailbox &mailbox : *list)
            addresses << mailbox.address;
    }
    return addresses;
}

void MessageBuilder::setDate(const QDateTime &date)
{
    m_date = date;
}

void MessageBuilder::setMessageId(const QString &messageId)
{
    // In checkedId's pattern, $ also matches just before a final line break, so control characters
    // are refused here first.
    requireHeaderText(messageId, QStringLiteral("Message-ID"));
    m_messageId = checkedId(messageId, Error::Kind::InvalidHeader, QStringLiteral("El identificador de mensaje"));
}

// An empty text still counts as a body and gives an empty part. Line breaks are welcome here,
// unlike in headers.
void MessageBuilder::setTextBody(const QString &text)
{
    m_text = text;
}

void MessageBuilder::setHtmlBody(const QString &html)
{
    m_html = html;
}

// Looks only at the path's text: whether the file exists and can be read is found out by checkFile
// or toBytes. A relative path is resolved then too, against the folder current at that time. The
// name is checked because it goes into a header, and file systems allow line breaks in names.
MessageBuilder::FilePart MessageBuilder::fileOnDisk(const QString &filePath)
{
    FilePart part;
    part.path = filePath;
    part.fileName = QFileInfo(filePath).fileName();
    requireHeaderText(part.fileName, QStringLiteral("Content-Disposition"));
    part.mimeType = mimeTypeOfName(part.fileName);
    return part;
}

QString MessageBuilder::addInlinePicture(const QString &filePath, const QString &contentId)
{
    return addPicture(fileOnDisk(filePath), contentId);
}

QString MessageBuilder::addInlinePicture(const QByteArray &data, const QString &fileName, const QString &contentId)
{
    FilePart part;
    part.data = data;
    part.fileName = fileName;
    requireHeaderText(fileName, QStringLiteral("Content-Disposition"));
    // The bytes are at hand here, so name and content decide together, and the table of types by
    // name cannot serve.
    part.mimeType = mimeTypeOf(QMimeDatabase().mimeTypeForFileNameAndData(fileName, data));
    return addPicture(std::move(part), contentId);
}

QString MessageBuilder::addPicture(FilePart part, const QString &contentId)
{
    const QString what = QStringLiteral("El identificador de contenido");
    part.contentId = contentId.isEmpty() ? uniqueId(kContentIdDomain)
                                         : checkedId(contentId, Error::Kind::InvalidContentId, what);
    // Compares ids already stripped of their brackets, so "<a@b>" clashes with "a@b".
    const bool taken = std::any_of(m_pictures.cbegin(), m_pictures.cend(),
                                   [&part](const FilePart &other) { return other.contentId == part.contentId; });
    if (taken)
        throw Error(Error::Kind::InvalidContentId,
                    QStringLiteral("%1 \"%2\" ya se usa en este mensaje.").arg(what, contentId));
    m_pictures << part;
    // Without brackets, ready to follow "cid:" in the HTML. When no id was given, this is how the
    // caller learns the generated one.
    return QString::fromLatin1(part.contentId);
}

void MessageBuilder::addAttachment(const QString &filePath, const QString &contentId)
{
    FilePart part = fileOnDisk(filePath);
    // Without an id none is generated, and filePart then writes no Content-ID for the attachment.
    if (!contentId.isEmpty())
        part.contentId = checkedId(contentId, Error::Kind::InvalidContentId,
                                   QStringLiteral("El identificador de contenido"), IdDomain::Optional);
    m_attachments << part;
}

void MessageBuilder::setFlatLayout(const QByteArray &subtype)
{
    // RFC 2045 token characters.
    static constexpr QLatin1StringView tspecials("()<>@,;:\\\"/[]?=");
    const bool token = std::all_of(subtype.cbegin(), subtype.cend(), [](char c) {
        return c > ' ' && c < 0x7f && !tspecials.contains(QLatin1Char(c));
    });
    if (subtype.isEmpty() || !token)
        throw Error(Error::Kind::InvalidStructure,
                    QStringLiteral("\"%1\" no es un subtipo de MIME válido.").arg(QString::fromLatin1(subtype)));
    // A stored subtype is what makes body() choose flatBody. Since an empty one is refused above,
    // this method can change the flat layout but not return to the nested one.
    m_flatSubtype = subtype.toLower();
}

// The returned stream is dropped at once, which closes the file. A bad path throws the same error
// as in toBytes, only earlier; the file can still change before the message is written.
void MessageBuilder::checkFile(const QString &filePath)
{
    openFile(filePath);
}

QByteArray MessageBuilder::toBytes() const
{
    if (m_from.address.isEmpty())
        throw Error(Error::Kind::InvalidStructure, QStringLiteral("Falta el remitente del mensaje."));
    // Tested here and not in addInlinePicture, because setHtmlBody may be called after it.
    if (!m_pictures.isEmpty() && !m_html)
        throw Error(Error::Kind::InvalidStructure,
                    QStringLiteral("Las imágenes incrustadas necesitan un cuerpo HTML que las muestre."));
    // Has to come before the Writer, whose constructor already calls GMime.
    ensureGMime();
    return Writer(*this).write();
}

} // namespace Mime
