#include "IniFile.h"

#include "OsError.h"
#include "db/Values.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<QString> sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

struct KeyValue
{
    QString key;
    QString value;
};

std::optional<KeyValue> keyValue(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return std::nullopt;
    return KeyValue{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString fileName, Sync sync)
    : m_fileName(std::move(fileName))
    , m_sync(sync)
{
}

namespace {

QStringList linesOf(const QByteArray &bytes)
{
    QString text = Db::Values::decodeText(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n');
}

// The first line that is no header, pair, comment or blank, in words; empty when there is none.
QString damageOf(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!line.trimmed().isEmpty() && !sectionName(line) && !keyValue(line) && !line.trimmed().startsWith(u';'))
            return QStringLiteral("la línea %1 no se entiende: \"%2\"").arg(i + 1).arg(line.trimmed());
    }
    return {};
}

} // namespace

// A counter (Sync::ToSystem) is written many times a second: its times are never asked for
// (see FileStamp::withoutTimes), and what tells whether it changed is its bytes, read again each
// time; it is small. Any other file is read again only when its stamp changed.
std::optional<FileStamp> IniFile::stampOf(const QString &path) const
{
    return m_sync == Sync::ToSystem ? FileStamp::withoutTimes(path) : FileStamp::of(path);
}

// Opens the file for `flags` and notes which file it is; false (errno set) when it cannot.
bool IniFile::KeptFile::open(const QString &path, int flags)
{
    descriptor = FileDescriptor(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NONBLOCK));
    const std::optional<FileStamp> opened =
        descriptor.isValid() ? FileStamp::withoutTimes(descriptor.get()) : std::nullopt;
    if (!opened || !opened->regular) {
        const int error = opened ? EINVAL : errno; // a folder or device put in its place
        descriptor.close();
        errno = error;
        return false;
    }
    device = opened->device;
    inode = opened->inode;
    return true;
}

bool IniFile::KeptFile::isOn(const FileStamp &stamp) const
{
    return descriptor.isValid() && device == stamp.device && inode == stamp.inode;
}

// The whole file through `descriptor`, read directly: QFile would ask for the times. A read
// that comes back short has met the end.
std::optional<QByteArray> IniFile::KeptFile::readAll(off_t sizeHint) const
{
    QByteArray bytes;
    qsizetype length = 0;
    for (;;) {
        const qsizetype room = std::max<qsizetype>(4096, qsizetype(sizeHint) + 1 - length);
        bytes.resize(length + room);
        const ssize_t got = ::pread(descriptor.get(), bytes.data() + length, size_t(room), off_t(length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        length += got;
        if (got < room) {
            bytes.truncate(length);
            return bytes;
        }
    }
}

IniFile::Snapshot IniFile::snapshot() const
{
    const std::optional<FileStamp> stamp = stampOf(m_fileName);
    if (!stamp) {
        m_last.reset();
        return {};
    }
    const bool byBytes = m_sync == Sync::ToSystem;
    if (!byBytes && m_last && m_last->stamp == *stamp)
        return *m_last;

    Snapshot unreadable;
    if (!stamp->regular) {
        unreadable.damage = QStringLiteral("no es un archivo que pueda leerse");
        return unreadable;
    }
    // A counter's reader stays open while the name stands for the same file.
    KeptFile once;
    KeptFile &reader = byBytes ? m_reader : once;
    std::optional<QByteArray> bytes;
    if (reader.isOn(*stamp) || reader.open(m_fileName, O_RDONLY))
        bytes = reader.readAll(stamp->size);
    if (!bytes) {
        const int error = errno;
        reader.descriptor.close();
        unreadable.damage = QStringLiteral("no se puede leer: %1").arg(EOSError::TextoSistema(error));
        return unreadable;
    }
    const bool same = reader.isOn(*stamp); // else put in its place since it was looked at
    Snapshot read{*stamp, std::move(*bytes), {}, {}};
    if (byBytes && m_last && m_last->stamp == *stamp && m_last->bytes == read.bytes) {
        read.lines = m_last->lines;
        read.damage = m_last->damage;
    } else {
        read.lines = linesOf(read.bytes);
        read.damage = damageOf(read.lines);
    }
    // Replaced or changed while being read: good for this call, not for the next.
    if (same && read.bytes.size() == stamp->size)
        m_last = read;
    else
        m_last.reset();
    return read;
}

QStringList IniFile::readLines() const
{
    QMutexLocker lock(&m_mutex);
    return snapshot().lines;
}

std::optional<QString> IniFile::valueIn(const QStringList &lines, const QString &section, const QString &key)
{
    bool inSection = false;
    for (const QString &line : lines) {
        if (const auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = keyValue(line); kv && sameName(kv->key, key))
            return kv->value;
    }
    return std::nullopt;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    return valueIn(readLines(), section, key);
}

IniFile::Checked IniFile::checkedIn(const Snapshot &read, const QString &section, const QString &key)
{
    if (!read.damage.isEmpty())
        return Checked{std::nullopt, read.damage};
    return Checked{valueIn(read.lines, section, key), {}};
}

IniFile::Checked IniFile::checked(const QString &section, const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return checkedIn(snapshot(), section, key);
}

std::optional<QString> IniFile::checkedValue(const QString &section, const QString &key) const
{
    Checked read = checked(section, key);
    if (!read.damage.isEmpty())
        throw std::runtime_error(read.damage.toStdString());
    return std::move(read.value);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    for (const auto &entry : readSection(section))
        result << entry.first;
    return result;
}

QList<std::pair<QString, QString>> IniFile::readSection(const QString &section) const
{
    QList<std::pair<QString, QString>> result;
    bool inSection = false;
    for (const QString &line : readLines()) {
        if (const auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (const auto kv = keyValue(line); inSection && kv)
            result.append({kv->key, kv->value});
    }
    return result;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    write(snapshot(), section, key, value);
}

int IniFile::incrementInteger(const QString &section, const QString &key, int by)
{
    QMutexLocker lock(&m_mutex);
    const Snapshot old = snapshot();
    bool ok = false;
    const int value = valueIn(old.lines, section, key).value_or(QString()).toInt(&ok);
    const int result = (ok ? value : 0) + by;
    write(old, section, key, QString::number(result));
    return result;
}

int IniFile::incrementCount(const QString &section, const QString &key,
                            const std::function<int(const Checked &)> &count, int by)
{
    QMutexLocker lock(&m_mutex);
    const Snapshot old = snapshot();
    const int result = count(checkedIn(old, section, key)) + by;
    write(old, section, key, QString::number(result));
    return result;
}

void IniFile::write(const Snapshot &old, const QString &section, const QString &key, const QString &value)
{
    QStringList lines = old.lines;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();

    const QString entry = key + u'=' + value;
    qsizetype sectionStart = -1;
    qsizetype insertAt = -1;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        if (const auto name = sectionName(lines.at(i))) {
            if (sectionStart >= 0)
                break; // end of our section
            if (sameName(*name, section))
                sectionStart = insertAt = i + 1;
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (const auto kv = keyValue(lines.at(i)); kv && sameName(kv->key, key)) {
            lines[i] = entry;
            written = true;
        } else if (!lines.at(i).trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!written) {
        if (sectionStart < 0) {
            if (!lines.isEmpty())
                lines << QString();
            lines << u'[' + section + u']' << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }

    const QByteArray contents = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // The lines as a read of the file would split them, unless a name or value holds a line break.
    const auto breaks = [](const QString &text) { return text.contains(u'\n') || text.contains(u'\r'); };
    if (breaks(section) || breaks(entry))
        lines.clear();
    else
        lines << QString();
    writeContents(old, contents, std::move(lines));
}

namespace {

[[noreturn]] void failWrite(const QFileDevice &file, const QString &fileName)
{
    throw EOSError::fromErrno(file.error() == QFileDevice::PermissionsError ? EACCES : EIO, fileName);
}

} // namespace

void IniFile::writeContents(const Snapshot &old, const QByteArray &contents, QStringList lines)
{
    m_last.reset();
    const bool inPlace = m_sync == Sync::ToSystem && old.stamp.size >= 0 && writeInPlace(old, contents);
    if (!inPlace)
        replaceFile(contents);
    // What was just written is what the next read would find.
    if (const std::optional<FileStamp> stamp = stampAfterWrite(old, inPlace); stamp && stamp->size == contents.size())
    {
        if (lines.isEmpty())
            lines = linesOf(contents);
        QString damage = damageOf(lines);
        m_last = Snapshot{*stamp, contents, std::move(lines), std::move(damage)};
    }
}

// A file written in place keeps the identity it was read with, and its size: should the name
// stand for another file by now, the next read finds another stamp and reads that file.
std::optional<FileStamp> IniFile::stampAfterWrite(const Snapshot &old, bool inPlace) const
{
    if (inPlace && m_inPlace.isOn(old.stamp) && m_sync == Sync::ToSystem)
        return old.stamp;
    return stampOf(m_fileName);
}

// The changed bytes alone, when the length stays and they lie in one page: the system copies a
// page whole once it has started, so a killed process leaves the old text or the new one.
bool IniFile::writeInPlace(const Snapshot &snapshot, const QByteArray &contents)
{
    const QByteArray &old = snapshot.bytes;
    if (old.size() != contents.size())
        return false;
    qsizetype first = 0;
    while (first < old.size() && old.at(first) == contents.at(first))
        ++first;
    if (first == old.size())
        return true; // nothing to change
    qsizetype last = old.size() - 1;
    while (old.at(last) == contents.at(last))
        --last;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0 || first / page != last / page)
        return false;
    // Kept open while the name stands for the same file: a counter is written many times a second.
    if (!m_inPlace.isOn(snapshot.stamp)) {
        if (!m_inPlace.open(m_fileName, O_WRONLY) || !m_inPlace.isOn(snapshot.stamp)) {
            m_inPlace.descriptor.close();
            return false;
        }
    }
    const qsizetype length = last - first + 1;
    if (::pwrite(m_inPlace.descriptor.get(), contents.constData() + first, size_t(length), off_t(first)) != length) {
        const int error = errno;
        m_inPlace.descriptor.close();
        throw EOSError::fromErrno(error, m_fileName);
    }
    return true;
}

// Written whole beside the file and renamed into place, so a failed or killed write never
// leaves half a file.
void IniFile::replaceFile(const QByteArray &contents)
{
    if (m_sync == Sync::ToDisk) {
        QSaveFile file(m_fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
            failWrite(file, m_fileName);
        return;
    }
    // QSaveFile always flushes to the disk: the same steps without that flush.
    QTemporaryFile temporary(m_fileName + QStringLiteral(".XXXXXX"));
    if (!temporary.open() || temporary.write(contents) != contents.size() || !temporary.flush())
        failWrite(temporary, m_fileName);
    if (QFile::exists(m_fileName))
        temporary.setPermissions(QFile::permissions(m_fileName));
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(m_fileName).constData()) != 0)
        throw EOSError::fromErrno(errno, m_fileName);
    temporary.setAutoRemove(false);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}
