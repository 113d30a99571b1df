#include "LogBatchingVfs.h"

#include "Sqlite.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace Db {

namespace {

// Far more than a commit of a few rows writes; a bigger transaction goes out in pieces this big.
// The engine's own layer takes no more than this in one write: it drops the higher bits of a length.
constexpr std::size_t GatherLimit = 128 * 1024 - 1;
// A frame's header: page number, the file's size in pages after a commit (0 on any other frame),
// salts and checksums. The engine writes it on its own, then the page.
constexpr int FrameHeaderSize = 24;
// The engine aligns a file object to 8 bytes, and no more.
constexpr std::size_t FileAlignment = 8;

// A write-ahead log opened through the layer. Writes that continue one another are gathered and
// handed to the engine's own file object, which follows this one in the same allocation, in one
// call: at the end of a commit frame, before anything that does not continue them, and before
// any other call that may look at the file.
struct LogFile
{
    sqlite3_file base{}; // first: all the engine sees
    std::vector<unsigned char> gathered;
    sqlite3_int64 start = 0; // where gathered[0] belongs
    bool commitHeader = false; // the last write gathered was a commit frame's header

    sqlite3_file *real();
    int write(const void *data, int amount, sqlite3_int64 offset);
    int handOver();
};

constexpr std::size_t RealOffset = (sizeof(LogFile) + FileAlignment - 1) / FileAlignment * FileAlignment;
static_assert(alignof(LogFile) <= FileAlignment);

LogFile *logFile(sqlite3_file *file)
{
    return std::launder(reinterpret_cast<LogFile *>(file));
}

sqlite3_file *LogFile::real()
{
    return reinterpret_cast<sqlite3_file *>(reinterpret_cast<unsigned char *>(this) + RealOffset);
}

int LogFile::handOver()
{
    if (gathered.empty())
        return SQLITE_OK;
    // The engine's own write maps a failure (a full disk, a short write) as without the layer.
    sqlite3_file *file = real();
    const int rc = file->pMethods->xWrite(file, gathered.data(), int(gathered.size()), start);
    gathered.clear();
    return rc;
}

int LogFile::write(const void *data, int amount, sqlite3_int64 offset)
{
    const bool endsCommit = std::exchange(commitHeader, false);
    const bool continues = offset == start + sqlite3_int64(gathered.size());
    if (!gathered.empty() && (!continues || gathered.size() + std::size_t(amount) > GatherLimit)) {
        if (const int rc = handOver(); rc != SQLITE_OK)
            return rc;
    }
    if (std::size_t(amount) > GatherLimit) {
        sqlite3_file *file = real();
        return file->pMethods->xWrite(file, data, amount, offset);
    }
    if (gathered.empty())
        start = offset;
    const auto *bytes = static_cast<const unsigned char *>(data);
    gathered.insert(gathered.end(), bytes, bytes + amount); // within the capacity reserved at opening
    // The page after a commit frame's header ends the commit: it must be in the file when the
    // engine reports the commit done.
    if (endsCommit)
        return handOver();
    commitHeader = amount == FrameHeaderSize && (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
    return SQLITE_OK;
}

// The engine's own object behind one of the layer's, and the table of its methods.
sqlite3_file *inner(sqlite3_file *file)
{
    return logFile(file)->real();
}

const sqlite3_io_methods &methods(sqlite3_file *file)
{
    return *file->pMethods;
}

sqlite3_vfs *inner(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

const sqlite3_vfs &methods(sqlite3_vfs *vfs)
{
    return *vfs;
}

// A call passed on to the engine's own object; for a log, calls that may look at the file
// hand over what is gathered first.
template <typename Member>
struct Pass;

template <typename Table, typename R, typename Object, typename... Args>
struct Pass<R (*Table::*)(Object *, Args...)>
{
    template <R (*Table::*Method)(Object *, Args...), bool HandOverFirst>
    static R call(Object *object, Args... args)
    {
        if constexpr (HandOverFirst) {
            if (const int rc = logFile(object)->handOver(); rc != SQLITE_OK)
                return rc;
        }
        Object *real = inner(object);
        return (methods(real).*Method)(real, args...);
    }
};

template <auto Method>
constexpr auto direct = &Pass<decltype(Method)>::template call<Method, false>;
template <auto Method>
constexpr auto afterHandOver = &Pass<decltype(Method)>::template call<Method, true>;

int writeLog(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    return logFile(file)->write(data, amount, offset);
}

int closeLog(sqlite3_file *file)
{
    LogFile *log = logFile(file);
    const int written = log->handOver();
    sqlite3_file *real = log->real();
    const int closed = real->pMethods->xClose(real);
    log->~LogFile();
    return written != SQLITE_OK ? written : closed;
}

constexpr sqlite3_io_methods logMethods(int version)
{
    using M = sqlite3_io_methods;
    return {version,
            &closeLog,
            afterHandOver<&M::xRead>,
            &writeLog,
            afterHandOver<&M::xTruncate>,
            afterHandOver<&M::xSync>,
            afterHandOver<&M::xFileSize>,
            afterHandOver<&M::xLock>,
            afterHandOver<&M::xUnlock>,
            afterHandOver<&M::xCheckReservedLock>,
            afterHandOver<&M::xFileControl>,
            direct<&M::xSectorSize>, // they tell of the device, not of what the file holds
            direct<&M::xDeviceCharacteristics>,
            afterHandOver<&M::xShmMap>,
            afterHandOver<&M::xShmLock>,
            direct<&M::xShmBarrier>,
            afterHandOver<&M::xShmUnmap>,
            afterHandOver<&M::xFetch>,
            afterHandOver<&M::xUnfetch>};
}

// One table for each version of the methods a file of the engine's layer may have, so a log
// offers just what its file does.
constexpr int MaxMethodsVersion = 3;
const sqlite3_io_methods LogMethods[MaxMethodsVersion] = {logMethods(1), logMethods(2), logMethods(3)};

int openFile(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *real = inner(vfs);
    // Any other file is the engine's own object, at the start of the allocation.
    if (!(flags & SQLITE_OPEN_WAL))
        return real->xOpen(real, name, file, flags, outFlags);

    LogFile *log = new (file) LogFile;
    try {
        log->gathered.reserve(GatherLimit);
    } catch (const std::bad_alloc &) {
        log->~LogFile();
        file->pMethods = nullptr;
        return SQLITE_NOMEM;
    }
    sqlite3_file *own = log->real();
    const int rc = real->xOpen(real, name, own, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (own->pMethods)
            own->pMethods->xClose(own);
        log->~LogFile();
        file->pMethods = nullptr; // nothing for the engine to close
        return rc;
    }
    const int version = std::clamp(own->pMethods->iVersion, 1, MaxMethodsVersion);
    log->base.pMethods = &LogMethods[version - 1];
    return SQLITE_OK;
}

// Every call but opening goes to the engine's layer as it is.
sqlite3_vfs layerOver(sqlite3_vfs *real)
{
    using V = sqlite3_vfs;
    return {std::min(real->iVersion, 3),
            int(RealOffset) + real->szOsFile,
            real->mxPathname,
            nullptr,
            "velora-log-batching",
            real,
            &openFile,
            direct<&V::xDelete>,
            direct<&V::xAccess>,
            direct<&V::xFullPathname>,
            direct<&V::xDlOpen>,
            direct<&V::xDlError>,
            direct<&V::xDlSym>,
            direct<&V::xDlClose>,
            direct<&V::xRandomness>,
            direct<&V::xSleep>,
            direct<&V::xCurrentTime>,
            direct<&V::xGetLastError>,
            direct<&V::xCurrentTimeInt64>,
            direct<&V::xSetSystemCall>,
            direct<&V::xGetSystemCall>,
            direct<&V::xNextSystemCall>};
}

} // namespace

const char *logBatchingVfs()
{
    static const char *const name = []() -> const char * {
        sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
        if (!real)
            return nullptr;
        static sqlite3_vfs layer = layerOver(real);
        return sqlite3_vfs_register(&layer, 0) == SQLITE_OK ? layer.zName : nullptr;
    }();
    return name;
}

} // namespace Db
