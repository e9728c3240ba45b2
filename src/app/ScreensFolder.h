#pragma once
// Where the ready screens are, the first folder that exists of:
//   1. "screens" beside the executable: a build, or a portable copy;
//   2. share/quillbrook/screens under the prefix the program is installed in;
//   3. quillbrook/screens in a folder of $XDG_DATA_DIRS (default
//      /usr/local/share and /usr/share).
#include <QString>
#include <QStringList>

namespace qb {

struct TScreensFolder {
    QString ExecutablePath; // the running program
    QStringList DataDirs;   // $XDG_DATA_DIRS

    static TScreensFolder FromEnvironment();

    // The folders in the order above.
    QStringList Candidates() const;
    // The first candidate that is a folder; empty when none is.
    QString Find() const;
};

// TScreensFolder::FromEnvironment().Find().
QString ScreensFolder();

} // namespace qb
