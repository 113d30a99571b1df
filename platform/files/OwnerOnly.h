#pragma once

#include <QString>

// Takes group and other permissions away from a file or folder of this user, so that what it
// holds is readable by its owner alone (0644 becomes 0600, 0755 becomes 0700). Nothing is
// ever granted. Best effort: false when it could not be done (not a file or folder of this
// user, a file system without modes), and the caller goes on either way.
namespace OwnerOnly {

bool tighten(const QString &path); // follows links, as opening the path does
bool tighten(int fd);

} // namespace OwnerOnly
