/*
 * Reads a four-part version number out of one named section of an ELF file. Control runs from the
 * path to an open descriptor, then to a reader that refuses ranges outside the file, then to the
 * section header table, and last to the first section with the wanted name. The table has to be
 * loaded before its entries can be asked for, since loading fixes the field layout, the byte order
 * and the string table that the later lookups share. Failures travel up as errno values and end in
 * the returned result.
 */
#include "ElfVersion.h"

#include "files/FileDescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr quint16 ShnUndef = 0;
constexpr quint16 ShnLoReserve = 0xff00;
constexpr quint16 ShnXIndex = 0xffff;
constexpr quint32 ShtNoBits = 8;
// A string table name longer than this is not ours anyway.
constexpr quint64 MaxNameLength = 256;

// Positional reads that refuse anything outside the file.
class BoundedFile
{
public:
    BoundedFile(int fd, quint64 size) : m_fd(fd), m_size(size) {}
    quint64 size() const { return m_size; }

    // Subtracting after the first test keeps a sum from wrapping: with a size of 100, offset 90
    // and length 20 fail because 20 is more than the 10 bytes left. An empty range at the very end
    // is accepted.
    bool contains(quint64 offset, quint64 length) const
    {
        return offset <= m_size && length <= m_size - offset;
    }

    // 0 on success, else an errno value (ENOEXEC when the range lies outside the file).
    int read(quint64 offset, void *buffer, quint64 length) const
    {
        if (!contains(offset, length))
            return ENOEXEC;
        auto *out = static_cast<char *>(buffer);
        while (length > 0) {
            const ssize_t n = ::pread(m_fd, out, length, static_cast<off_t>(offset));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (n == 0)
                return ENOEXEC; // shrank under us
            out += n;
            offset += static_cast<quint64>(n);
            length -= static_cast<quint64>(n);
        }
        return 0;
    }

private:
    int m_fd;
    quint64 m_size;
};

// Decodes fields of the file's byte order out of an already read buffer.
class Fields
{
public:
    Fields(const unsigned char *data, bool bigEndian) : m_data(data), m_big(bigEndian) {}
    // Takes the bytes from most to least significant: 12 34 (hex) at width 2 gives 0x1234 in a
    // big-endian file and 0x3412 in a little-endian one. Nothing is checked here, so the caller
    // must keep offset + width inside the buffer and width at 8 or less.
    quint64 get(std::size_t offset, std::size_t width) const
    {
        quint64 v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t byte = m_big ? i : width - 1 - i;
            v = (v << 8) | m_data[offset + byte];
        }
        return v;
    }

private:
    const unsigned char *m_data;
    bool m_big;
};

// Where the fields sit for one ELF class.
struct Layout
{
    std::size_t headerSize;
    std::size_t shoff, shoffWidth, shentsize, shnum, shstrndx;
    std::size_t sectionHeaderSize;
    std::size_t shType, shOffset, shSize, shLink, addrWidth;
};

constexpr Layout Elf32{0x34, 0x20, 4, 0x2E, 0x30, 0x32, 40, 4, 16, 20, 24, 4};
constexpr Layout Elf64{0x40, 0x28, 8, 0x3A, 0x3C, 0x3E, 64, 4, 24, 32, 40, 8};

struct Section
{
    quint32 name;
    quint32 type;
    quint64 offset;
    quint64 size;
    quint32 link;
};

class ElfSections
{
public:
    explicit ElfSections(const BoundedFile &file) : m_file(file) {}

    int load()
    {
        unsigned char ident[16];
        if (m_file.size() < sizeof ident)
            return ENOEXEC;
        if (const int rc = m_file.read(0, ident, sizeof ident))
            return rc;
        // The literal is split because E is a hex digit and would otherwise be taken into the
        // escape.
        if (std::memcmp(ident, "\x7f" "ELF", 4) != 0)
            return ENOEXEC;
        if (ident[4] == 1)
            m_layout = &Elf32;
        else if (ident[4] == 2)
            m_layout = &Elf64;
        else
            return ENOEXEC;
        if (ident[5] != 1 && ident[5] != 2)
            return ENOEXEC;
        m_bigEndian = ident[5] == 2;

        std::vector<unsigned char> header(m_layout->headerSize);
        if (const int rc = m_file.read(0, header.data(), header.size()))
            return rc;
        const Fields h(header.data(), m_bigEndian);
        const quint64 shoff = h.get(m_layout->shoff, m_layout->shoffWidth);
        const quint64 entsize = h.get(m_layout->shentsize, 2);
        quint64 count = h.get(m_layout->shnum, 2);
        quint64 strndx = h.get(m_layout->shstrndx, 2);
        if (shoff == 0)
            return ENODATA; // no section table at all
        // Entries may be larger than the fields read here, as the table is walked in steps of the
        // stated size; smaller ones would run into each other. This also rules out a zero divisor
        // in the count check below.
        if (entsize < m_layout->sectionHeaderSize)
            return ENOEXEC;
        m_tableOffset = shoff;
        m_entrySize = entsize;

        // Large files keep the real counts in section 0.
        if (count == 0 || strndx == ShnXIndex) {
            // Lets section() accept index 0 before the real count is known. With a header count of
            // 0, the size field of entry 0 supplies it; with 0xffff as the name table index, its
            // link field does.
            m_count = 1;
            Section first;
            if (const int rc = section(0, first))
                return rc;
            if (count == 0)
                count = first.size;
            if (strndx == ShnXIndex)
                strndx = first.link;
        } else if (strndx >= ShnLoReserve) {
            return ENOEXEC;
        }
        // Checked once here so that section() never multiplies past the file.
        if (count == 0 || count > m_file.size() / entsize || !m_file.contains(shoff, count * entsize))
            return ENOEXEC;
        m_count = count;
        if (strndx == ShnUndef || strndx >= count)
            return ENODATA; // sections without names cannot be told apart
        if (const int rc = section(strndx, m_names))
            return rc;
        if (m_names.type != ShtNoBits && !m_file.contains(m_names.offset, m_names.size))
            return ENOEXEC;
        return 0;
    }

    quint64 count() const { return m_count; }

    // Depends on load() having set the table's place, entry size and layout. Once load() has
    // checked the count, an accepted index gives a product below the file size, so it cannot
    // overflow.
    int section(quint64 index, Section &out) const
    {
        if (index >= m_count)
            return ENOEXEC;
        unsigned char raw[64];
        if (const int rc = m_file.read(m_tableOffset + index * m_entrySize, raw, m_layout->sectionHeaderSize))
            return rc;
        const Fields f(raw, m_bigEndian);
        out.name = static_cast<quint32>(f.get(0, 4));
        out.type = static_cast<quint32>(f.get(m_layout->shType, 4));
        out.offset = f.get(m_layout->shOffset, m_layout->addrWidth);
        out.size = f.get(m_layout->shSize, m_layout->addrWidth);
        out.link = static_cast<quint32>(f.get(m_layout->shLink, 4));
        return 0;
    }

    // Whether the section's name is exactly `wanted`; false for names outside the string table.
    bool nameIs(const Section &s, const QByteArray &wanted) const
    {
        if (m_names.type == ShtNoBits || s.name >= m_names.size)
            return false;
        const quint64 available = std::min<quint64>(m_names.size - s.name, MaxNameLength);
        if (available < quint64(wanted.size()) + 1)
            return false;
        // One byte more than the name is read so that a longer name cannot match: for the 15
        // characters of .dravik_version 16 bytes come in, and .dravik_version2 fails because the
        // last is '2', not zero.
        QByteArray name(wanted.size() + 1, '\0');
        if (m_file.read(m_names.offset + s.name, name.data(), name.size()) != 0)
            return false;
        return name.startsWith(wanted) && name.back() == '\0';
    }

private:
    const BoundedFile &m_file;
    const Layout *m_layout = nullptr;
    bool m_bigEndian = false;
    quint64 m_tableOffset = 0;
    quint64 m_entrySize = 0;
    // Zero until load() gets that far, so section() refuses any index before it touches m_layout.
    quint64 m_count = 0;
    Section m_names{};
};

FileVersionResult readOpen(const BoundedFile &file)
{
    ElfSections elf(file);
    if (const int rc = elf.load())
        return FileVersionResult::failure(rc);

    const QByteArray wanted(FileVersionReader::SectionName);
    // Entry 0 stands for no section and is skipped. The first section with the name decides the
    // outcome, even when it turns out too short.
    for (quint64 i = 1; i < elf.count(); ++i) {
        Section s;
        if (const int rc = elf.section(i, s))
            return FileVersionResult::failure(rc);
        if (!elf.nameIs(s, wanted))
            continue;
        unsigned char raw[8];
        if (s.type == ShtNoBits || s.size < sizeof raw)
            return FileVersionResult::failure(ENODATA);
        if (const int rc = file.read(s.offset, raw, sizeof raw))
            return FileVersionResult::failure(rc);
        // The numbers are little-endian whatever the file's byte order.
        const Fields f(raw, false);
        // Each part takes two bytes: 01 00 02 00 03 00 04 00 becomes 1, 2, 3, 4.
        FileVersionNumbers numbers;
        for (std::size_t p = 0; p < numbers.parts.size(); ++p)
            numbers.parts[p] = static_cast<quint16>(f.get(p * 2, 2));
        return FileVersionResult::success(numbers);
    }
    return FileVersionResult::failure(ENODATA);
}

} // namespace

FileVersionResult FileVersionResult::success(const FileVersionNumbers &numbers)
{
    FileVersionResult r;
    r.m_numbers = numbers;
    return r;
}

// The code must not be 0, since ok() takes 0 for success.
FileVersionResult FileVersionResult::failure(int errorCode)
{
    FileVersionResult r;
    r.m_error = errorCode;
    return r;
}

QString FileVersionResult::errorString() const
{
    if (ok())
        return {};
    return QString::fromStdString(std::generic_category().message(m_error));
}

FileVersionResult FileVersionReader::read(const QString &path)
{
    if (path.isEmpty())
        return FileVersionResult::failure(ENOENT);
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return FileVersionResult::failure(errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return FileVersionResult::failure(errno);
    // Opening a directory for reading succeeds, so it has to be told apart here.
    if (S_ISDIR(st.st_mode))
        return FileVersionResult::failure(EISDIR);
    if (!S_ISREG(st.st_mode))
        return FileVersionResult::failure(ENOEXEC);
    // The temporary lives until readOpen() returns, which the reference kept by ElfSections needs.
    return readOpen(BoundedFile(fd.get(), static_cast<quint64>(st.st_size)));
}
