#pragma once

#include <QString>

#include <optional>

// Per-user protection of a short secret (a password) kept as text in a file the user owns.
//
// With a Secret Service on the session bus (a desktop keyring) the secret goes there and the
// stored text only names its entry. Otherwise it is sealed with AES-256-GCM under a random
// key of this user, kept in `keyFile`; the file (0600) and its folder (0700) are made owner-only
// whenever the key is used. The stored text is ASCII and says which of the two it is.
class ProtectedText
{
public:
    // `service` names the entries in the keyring (e.g. the library's name).
    ProtectedText(const QString &keyFile, const QString &service);

    // The stored form of `plain`. `previous`, a stored form written before for the same value
    // slot, lets a keyring entry be replaced instead of adding one. Throws std::runtime_error
    // with a Spanish text when neither the keyring nor the key file can be used.
    QString protect(const QString &plain, const QString &previous = {}) const;
    // The secret, or nothing when `stored` is not a protected form this user can open
    // (another user's key, a missing keyring entry, a plain value).
    std::optional<QString> unprotect(const QString &stored) const;

    // Whether a Secret Service answers on the session bus now.
    static bool secretServiceAvailable();

private:
    QString m_keyFile;
    QString m_service;
};
