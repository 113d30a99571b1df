#pragma once

#include <QString>

// Detached CMS signatures (DER) of downloaded code. A file counts as the maker's when its
// signature verifies over the file's exact bytes, the signer's chain ends in a certificate of
// the trust file (not the system's web roots), and the signer may sign code (extended key
// usage codeSigning; key usage, when present, allows digital signatures).
class CodeSignature
{
public:
    struct Result
    {
        bool ok = false;
        QString error; // Spanish, names what failed; empty when ok
    };

    // The content is read in pieces, so a large file is never whole in memory.
    static Result verify(const QString &file, const QString &signatureFile, const QString &trustFile);
};
