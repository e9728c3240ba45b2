#pragma once
// Writing a file the user named so that a failure never costs the file it
// replaces: the new content is written to a file beside it, which then takes
// its place in one step (readers see the old file or the new one, never a
// part).  The replacement keeps the old file's permissions, or gets what the
// umask allows; a link stays a link and the file it points to is replaced.
// What is no plain file (a device, a pipe, /dev/stdout) is written in place.
#include <QString>

#include <functional>

namespace qb {

// `write` fills the file whose path it is given and throws when it cannot.
// A write-protected target, a folder where nothing can be created, or a
// failed rename raise Exception naming `target`; errors of `write` pass
// unchanged.  Nothing is left beside the target on any path.
void ReplaceFile(const QString& target, const std::function<void(const QString& path)>& write);

} // namespace qb
