#pragma once

#include "MimeError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Mime {

// Whether `address` is one RFC 5321 mailbox: a dot-atom local part, "@", and a domain of
// letter-digit-hyphen labels (letters beyond ASCII allowed, as RFC 6531 and IDNA do). No
// list separators, comments, quotes or blanks: the text could otherwise carry other
// recipients into the envelope.
bool isMailbox(QStringView address);

// One address with its optional display name. The builder refuses an address that is not
// one mailbox (isMailbox).
struct Mailbox
{
    QString name;
    QString address;

    bool operator==(const Mailbox &other) const = default;
};

// The first mailbox of an address text such as "Name <user@host>" or "user@host", read by
// GMime's address parser (RFC 2047 words decoded); a group yields its first member. Empty
// when the text holds none. The address is not checked (isMailbox does that).
Mailbox parseMailbox(const QString &text);

// Builds one Internet message (RFC 5322 / MIME) and writes it as bytes for SMTP.
//
// What goes on the wire is 7-bit: text parts are UTF-8, quoted-printable, with
// charset=UTF-8; file parts are base64; header texts and display names with letters
// beyond ASCII are RFC 2047 encoded words in UTF-8, file names RFC 2231 parameters.
// Lines end in CRLF and none is longer than 998 characters.
//
// Structure, from what was set (empty parts are left out):
//   multipart/mixed                       only with attachments or setForceMixed(true)
//     multipart/alternative               only when there are both bodies
//       text/plain
//       multipart/related                 only when there are inline pictures
//         text/html
//         pictures, in the order added
//     attachments, in the order added
// With no body at all and no attachments the message is one empty text/plain part.
// setFlatLayout() puts every part side by side in one multipart instead.
//
// Setters refuse (Mime::Error, InvalidHeader) any value that holds a line break or other
// control character, so no caller input can add headers; also addresses that are empty,
// hold blanks or angle brackets, or have letters beyond ASCII before the '@'. Files are
// opened and read only by toBytes(). The object holds plain values: a copy of a prepared
// builder takes one recipient's headers and builds that recipient's message.
class MessageBuilder
{
public:
    void setFrom(const Mailbox &from);
    void addTo(const Mailbox &to);
    void addCc(const Mailbox &cc);
    void setReplyTo(const Mailbox &replyTo);
    void setSubject(const QString &subject);
    void setOrganization(const QString &organization);
    // A further header with free text, e.g. "X-Mailer". The headers that this class
    // writes itself (From, To, Subject, Content-*, ...) and Bcc are refused.
    void addHeader(const QByteArray &name, const QString &text);
    // A further header that holds addresses, e.g. "Disposition-Notification-To".
    void addAddressHeader(const QByteArray &name, const QList<Mailbox> &mailboxes);
    // Default: the time of toBytes().
    void setDate(const QDateTime &date);
    // "left@right", with or without angle brackets. Default: a new unique id at every
    // toBytes(), in the sender's domain.
    void setMessageId(const QString &messageId);

    void setTextBody(const QString &text);
    void setHtmlBody(const QString &html);
    // multipart/mixed at the top even without attachments, for mail whose form must not
    // depend on whether it carries files.
    void setForceMixed(bool force) { m_forceMixed = force; }
    // Every part side by side in one multipart of `subtype` ("mixed", "related", ...), also
    // without attachments: text/plain, text/html, pictures, then the attachments, with no
    // alternative or nested related part. A related one names its first part's type, as
    // RFC 2387 asks. Takes precedence over setForceMixed. Throws InvalidStructure for a
    // subtype that is not a MIME token.
    void setFlatLayout(const QByteArray &subtype);

    // What the SMTP envelope needs: the sender, and every To and Cc address in order.
    Mailbox from() const { return m_from; }
    QStringList recipients() const;

    // A picture shown by the HTML body. Returns its Content-ID without angle brackets:
    // the HTML refers to it as "cid:" followed by that text. A given id ("left@right",
    // letters, digits and . _ + = $ -) is kept; an empty one is generated.
    QString addInlinePicture(const QString &filePath, const QString &contentId = {});
    // The same from bytes; fileName names the part and gives its type.
    QString addInlinePicture(const QByteArray &data, const QString &fileName, const QString &contentId = {});
    // A file attached under its own name, its type from the name's extension. A given
    // Content-ID (letters, digits and . _ + = $ -, with or without "@" and a domain) is
    // written with the part; by default it has none.
    void addAttachment(const QString &filePath, const QString &contentId = {});

    // The complete message. Throws Mime::Error: UnreadableFile for a picture or attachment
    // that is missing, not a plain file or not readable; InvalidStructure without a sender
    // or with pictures but no HTML body; WriteFailed when a file fails while being read or
    // a line would exceed 998 characters (an overlong address or id).
    QByteArray toBytes() const;
    // Throws the UnreadableFile error that toBytes() would for a picture or attachment at
    // `filePath`; does nothing when it could be read.
    static void checkFile(const QString &filePath);

private:
    struct FilePart
    {
        QString path;         // read when the message is written; empty: `data` holds it
        QByteArray data;
        QString fileName;
        QByteArray mimeType;
        QByteArray contentId; // pictures only
    };
    struct ExtraHeader
    {
        QByteArray name;
        QString text;
        QList<Mailbox> mailboxes;
        bool holdsAddresses = false;
    };
    class Writer; // the GMime side, in the .cpp

    static FilePart fileOnDisk(const QString &filePath);
    QString addPicture(FilePart part, const QString &contentId);

    Mailbox m_from;
    QList<Mailbox> m_to;
    QList<Mailbox> m_cc;
    std::optional<Mailbox> m_replyTo;
    std::optional<QString> m_subject;
    QString m_organization;
    QList<ExtraHeader> m_extraHeaders;
    QDateTime m_date;
    QByteArray m_messageId;
    std::optional<QString> m_text;
    std::optional<QString> m_html;
    QList<FilePart> m_pictures;
    QList<FilePart> m_attachments;
    bool m_forceMixed = false;
    QByteArray m_flatSubtype;
};

} // namespace Mime
