/*
 * Checks a detached signature with OpenSSL in a fixed order: open the inputs, load the trust file
 * into a fresh store, run CMS_verify(), then look at what the signers' certificates permit. The
 * first step that fails ends the check through failure(), which words the result for the user.
 * OpenSSL's per-thread error queue is the shared state: verify() empties it at the start,
 * verifyError() reads it, and failure() clears it before returning.
 */
#include "CodeSignature.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct BioFree { void operator()(BIO *p) const { BIO_free(p); } };
struct CmsFree { void operator()(CMS_ContentInfo *p) const { CMS_ContentInfo_free(p); } };
struct StoreFree { void operator()(X509_STORE *p) const { X509_STORE_free(p); } };
// The stack from CMS_get0_signers() is the caller's, but its certificates still belong to the CMS
// structure: sk_X509_pop_free() here would free them twice.
struct SignersFree { void operator()(STACK_OF(X509) *p) const { sk_X509_free(p); } };

// Why CMS_verify refused, in words for the user; OpenSSL's own text only for the unusual.
QString verifyError()
{
    // Peeks at the oldest entry, the first cause. That it stems from this check relies on verify()
    // having emptied the queue.
    const unsigned long code = ERR_peek_error();
    ERR_clear_error();
    if (ERR_GET_LIB(code) == ERR_LIB_CMS) {
        switch (ERR_GET_REASON(code)) {
        case CMS_R_CERTIFICATE_VERIFY_ERROR:
            return QStringLiteral("el firmante no es de confianza");
        case CMS_R_VERIFICATION_FAILURE:
        case CMS_R_CONTENT_VERIFY_ERROR:
            return QStringLiteral("el contenido no coincide con la firma");
        default:
            break;
        }
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QStringLiteral("no se pudo comprobar (%1)").arg(QString::fromLatin1(text));
}

CodeSignature::Result failure(const QString &file, const QString &why)
{
    ERR_clear_error();
    return {false, QStringLiteral("La firma de %1 no es válida: %2").arg(QFileInfo(file).fileName(), why)};
}

bool maySignCode(X509 *signer)
{
    const uint32_t flags = X509_get_extension_flags(signer);
    // OpenSSL returns all bits set for an absent extension, so the flag must be tested too:
    // without it a certificate with no extended key usage would pass the XKU_CODE_SIGN test.
    if (!(flags & EXFLAG_XKUSAGE) || !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN))
        return false;
    return !(flags & EXFLAG_KUSAGE) || (X509_get_key_usage(signer) & KU_DIGITAL_SIGNATURE);
}

} // namespace

CodeSignature::Result CodeSignature::verify(const QString &file, const QString &signatureFile, const QString &trustFile)
{
    ERR_clear_error();
    if (!QFileInfo::exists(trustFile))
        return failure(file, QStringLiteral("no se encontró el archivo de confianza %1").arg(trustFile));
    const std::unique_ptr<BIO, BioFree> signature(BIO_new_file(QFile::encodeName(signatureFile).constData(), "rb"));
    if (!signature)
        return failure(file, QStringLiteral("no se pudo leer la firma %1").arg(QFileInfo(signatureFile).fileName()));
    const std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_bio(signature.get(), nullptr));
    if (!cms)
        return failure(file, QStringLiteral("la firma %1 no es una firma CMS").arg(QFileInfo(signatureFile).fileName()));
    const std::unique_ptr<BIO, BioFree> content(BIO_new_file(QFile::encodeName(file).constData(), "rb"));
    if (!content)
        return failure(file, QStringLiteral("no se pudo leer el archivo"));

    const std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    if (!store || X509_STORE_load_file(store.get(), QFile::encodeName(trustFile).constData()) != 1)
        return failure(file, QStringLiteral("no se pudo leer el archivo de confianza %1").arg(trustFile));
    // The usage is checked below on the signer itself; the chain only has to reach the trust file.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);

    // CMS_BINARY stops the translation to CRLF text, which would change the digest. verifyError()
    // runs as an argument, so before failure() clears the queue.
    if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) != 1)
        return failure(file, verifyError());

    // The signers are known only once CMS_verify() has succeeded, so this cannot move up.
    const std::unique_ptr<STACK_OF(X509), SignersFree> signers(CMS_get0_signers(cms.get()));
    if (!signers || sk_X509_num(signers.get()) == 0)
        return failure(file, QStringLiteral("no tiene firmante"));
    // With several signers, one that may not sign code is enough to refuse the file.
    for (int i = 0; i < sk_X509_num(signers.get()); ++i) {
        if (!maySignCode(sk_X509_value(signers.get(), i)))
            return failure(file, QStringLiteral("el firmante no está autorizado para firmar programas"));
    }
    return {true, QString()};
}
