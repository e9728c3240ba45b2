#include "app/ScreensFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qb {

TScreensFolder TScreensFolder::FromEnvironment() {
    TScreensFolder folder;
    folder.ExecutablePath = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    folder.DataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (folder.DataDirs.isEmpty())
        folder.DataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return folder;
}

QStringList TScreensFolder::Candidates() const {
    QStringList candidates;
    if (!ExecutablePath.isEmpty()) {
        const QString bin = QFileInfo(ExecutablePath).absolutePath();
        candidates << bin + "/screens" << QDir::cleanPath(bin + "/../share/quillbrook/screens");
    }
    // Relative entries are invalid there and ignored.
    for (const QString& dir : DataDirs)
        if (QDir::isAbsolutePath(dir))
            candidates << QDir::cleanPath(dir + "/quillbrook/screens");
    candidates.removeDuplicates();
    return candidates;
}

QString TScreensFolder::Find() const {
    for (const QString& candidate : Candidates())
        if (QFileInfo(candidate).isDir())
            return candidate;
    return {};
}

QString ScreensFolder() {
    return TScreensFolder::FromEnvironment().Find();
}

} // namespace qb
