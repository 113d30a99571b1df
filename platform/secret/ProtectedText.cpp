/*
 * Turns a secret into prefixed text and back by one of two routes. protect() tries the keyring
 * first and falls back to sealing under the key file; the prefix it writes tells unprotect() which
 * route to take. The sealing route makes the key on first use, while the opening route only reads
 * it. Failing to seal throws, whereas failing to open gives an empty result.
 */
#include "ProtectedText.h"

#include "OsError.h"
#include "files/FileDescriptor.h"
#include "files/OwnerOnly.h"

// GLib's headers use "signals" as a name; Qt defines it as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sizes in bytes for AES-256-GCM. They also fix the layout of the sealed text and the length of
// the key file, so changing one makes what is already stored unreadable.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// The prefixes are part of the stored format: unprotect() picks its route by them and protect()
// finds a reusable entry id behind the second.
const QString kSealedPrefix = QStringLiteral("gcm1:");
const QString kKeyringPrefix = QStringLiteral("ss1:");
const QString kSecretsBus = QStringLiteral("org.freedesktop.secrets");

// Storing and looking up must use the same schema and attributes, as an entry is found by its
// service and id. The null name ends the attribute list.
const SecretSchema *schema()
{
    static const SecretSchema s = {
        "mx.dravik.ProtectedText", SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

struct GErrorFree
{
    void operator()(GError *e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct CipherFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Read in full and only when it is a regular file of the key's size. A key file or folder
// that was opened up to others is closed again each time the key is used.
std::optional<QByteArray> readKey(const QString &path)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const QByteArray native = QFile::encodeName(path);
    const FileDescriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.isValid())
        return std::nullopt;
    OwnerOnly::tighten(fd.get());
    OwnerOnly::tighten(QFileInfo(path).absolutePath());
    // One byte more than a key, so that a longer file shows: it reads as 33 bytes and is refused
    // rather than cut to 32.
    QByteArray key(kKeySize + 1, '\0');
    const ssize_t n = ::read(fd.get(), key.data(), key.size());
    if (n != kKeySize)
        return std::nullopt;
    key.truncate(kKeySize);
    return key;
}

[[noreturn]] void keyFailure(const QString &path, const QString &why)
{
    throw std::runtime_error(
        QStringLiteral("No se pudo preparar la llave para proteger la contraseña (%1): %2").arg(path, why).toStdString());
}

// The user's key, made on first use. A file that is not a key is replaced: nothing sealed
// with it could be opened anyway.
QByteArray keyForSealing(const QString &path)
{
    if (const auto key = readKey(path))
        return *key;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        keyFailure(path, QStringLiteral("no se pudo crear la carpeta"));
    OwnerOnly::tighten(folder);
    QByteArray key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeySize) != 1)
        keyFailure(path, QStringLiteral("no hay datos aleatorios"));
    // Created 0600 from the start: never readable by others, not even for a moment.
    const QString temp = path + QStringLiteral(".nueva");
    // A temporary file left by an interrupted run is removed first, since O_EXCL refuses a name
    // that exists.
    const QByteArray native = QFile::encodeName(temp);
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        keyFailure(path, EOSError::TextoSistema(errno));
    // A short write counts as failure. The data is flushed before the rename, so that the final
    // name does not come to stand for a file whose contents never reached the disk.
    const bool written = ::write(fd, key.constData(), key.size()) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    // The rename replaces the old file in one step; a reader finds either the former file or the
    // whole new key.
    if (!written || ::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(native.constData());
        keyFailure(path, EOSError::TextoSistema(errno));
    }
    return key;
}

// Gives the prefix and then, in base64, nonce, ciphertext and tag. Five bytes of text make 12 + 5
// + 16 = 33 bytes, which are 44 base64 characters, 49 with the prefix.
QString seal(const QByteArray &key, const QString &plain)
{
    const QByteArray data = plain.toUtf8();
    QByteArray out(kNonceSize + data.size() + kTagSize, '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int fin = 0;
    // The nonce is drawn anew at each call, because GCM loses its protection when a nonce repeats
    // under the same key. The chain stops at the first step that fails.
    const bool ok = ctx && RAND_bytes(bytes, kNonceSize) == 1
        && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), bytes) == 1
        && EVP_EncryptUpdate(ctx.get(), bytes + kNonceSize, &len,
                             reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), bytes + kNonceSize + len, &fin) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes + kNonceSize + data.size()) == 1;
    if (!ok)
        throw std::runtime_error("No se pudo cifrar la contraseña.");
    return kSealedPrefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> openSealed(const QByteArray &key, const QString &sealed)
{
    // Strict decoding: a stray character gives an empty array, which the size check then turns
    // away.
    const QByteArray in = QByteArray::fromBase64(sealed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty text still seals to 28 bytes, nonce and tag alone, so exactly that length is
    // accepted.
    if (in.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(in.constData());
    const int dataSize = int(in.size()) - kNonceSize - kTagSize;
    QByteArray plain(dataSize, '\0');
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int fin = 0;
    QByteArray tag = in.right(kTagSize);
    // The tag is checked in the final step, so it has to be set before it. Another key or a
    // changed byte fails there, and the bytes decrypted so far are dropped.
    const bool ok = ctx
        && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), bytes) == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, bytes + kNonceSize,
                             dataSize) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + len, &fin) == 1;
    if (!ok)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace

ProtectedText::ProtectedText(const QString &keyFile, const QString &service)
    : m_keyFile(keyFile)
    , m_service(service)
{
}

bool ProtectedText::secretServiceAvailable()
{
    // Asked through Qt first: without a session bus libsecret would try to start one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(kSecretsBus).value())
        return true;
    // A service that is not running but can be started by the bus counts too, as a call to it
    // brings it up.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kSecretsBus);
}

QString ProtectedText::protect(const QString &plain, const QString &previous) const
{
    if (secretServiceAvailable()) {
        // Storing under the same attributes replaces the entry, so the id is taken over from a
        // previous keyring form. A sealed or empty previous value gets a fresh id.
        const QString id = previous.startsWith(kKeyringPrefix)
            ? previous.mid(kKeyringPrefix.size())
            : QUuid::createUuid().toString(QUuid::WithoutBraces);
        GError *raw = nullptr;
        const QByteArray label = m_service.toUtf8();
        const QByteArray secret = plain.toUtf8();
        // The arguments after the error pointer are name and value pairs for the schema, closed by
        // a null.
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                           secret.constData(), nullptr, &raw, "service",
                                                           label.constData(), "id", id.toUtf8().constData(), nullptr);
        const GErrorPtr error(raw);
        if (stored)
            return kKeyringPrefix + id;
        // A locked or refusing keyring: the key file still protects it.
    }
    // Also reached when the keyring refused, so the stored form can change from one call to the
    // next for the same slot.
    return seal(keyForSealing(m_keyFile), plain);
}

std::optional<QString> ProtectedText::unprotect(const QString &stored) const
{
    if (stored.startsWith(kSealedPrefix)) {
        // Reads without creating: a newly made key could not open text sealed under a lost one.
        const auto key = readKey(m_keyFile);
        return key ? openSealed(*key, stored.mid(kSealedPrefix.size())) : std::nullopt;
    }
    if (stored.startsWith(kKeyringPrefix) && secretServiceAvailable()) {
        GError *raw = nullptr;
        const QByteArray label = m_service.toUtf8();
        gchar *secret = secret_password_lookup_sync(schema(), nullptr, &raw, "service", label.constData(), "id",
                                                    stored.mid(kKeyringPrefix.size()).toUtf8().constData(), nullptr);
        const GErrorPtr error(raw);
        if (!secret)
            return std::nullopt;
        // Copied before the release below, which wipes libsecret's buffer.
        const QString plain = QString::fromUtf8(secret);
        secret_password_free(secret);
        return plain;
    }
    // Text with neither prefix ends here, and so does a keyring entry while no Secret Service can
    // be reached.
    return std::nullopt;
}
