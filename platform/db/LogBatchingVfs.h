#pragma once

namespace Db {

// The name of a file layer over the engine's default one that hands the write-ahead log's
// frames of a commit to the system in one write, where the engine writes each frame as two
// (its header, then its page). Every other file, and every other call, goes straight through.
// A commit is in the file before the engine reports it done, as without the layer. Registered
// with the engine on the first call; null when that failed, which means the default layer.
const char *logBatchingVfs();

} // namespace Db
