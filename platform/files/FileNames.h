#pragma once

#include <QString>

namespace FileNames {

// True when the text names a file directly inside a folder: not empty, no path separator
// (either slash), no "..", no control character. Names that come from files or users must
// pass this before they are joined to a folder.
bool isPlainFileName(const QString &name);

// True when path, once cleaned, lies inside folder (or is the folder itself when allowSelf).
bool isInsideFolder(const QString &path, const QString &folder, bool allowSelf = false);

} // namespace FileNames
