#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The four file version numbers a deliverable carries in its ".dravik_version" ELF section.
struct FileVersionNumbers
{
    std::array<quint16, 4> parts{}; // major, minor, release, build
};

// Outcome of reading a file's version: the numbers, or an errno-style code.
class FileVersionResult
{
public:
    static FileVersionResult success(const FileVersionNumbers &numbers);
    static FileVersionResult failure(int errorCode);

    bool ok() const { return m_error == 0; }
    int error() const { return m_error; }
    // The operating system's text for error(); empty on success.
    QString errorString() const;
    const FileVersionNumbers &numbers() const { return m_numbers; }

private:
    FileVersionNumbers m_numbers;
    int m_error = 0;
};

// Reads the version section straight from the file's section header table (ELF32/ELF64,
// either byte order). Every offset in the file is checked against its size first, so a
// truncated or corrupt file yields ENOEXEC instead of a bad read.
// Errors: ENOENT/EACCES/EISDIR/... from the system, ENOEXEC when the file is not a sound ELF,
// ENODATA when the section is missing or too short.
class FileVersionReader
{
public:
    static constexpr const char *SectionName = ".dravik_version";

    static FileVersionResult read(const QString &path);
};
