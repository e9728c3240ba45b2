#include "support/ReplaceFile.h"

#include "support/Exception.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace qb {
namespace {

[[noreturn]] void FileError(const char* format, const QString& fileName, const QString& reason) {
    throw Exception(ToAnsi(TranslateText(QString::fromLatin1(format)).arg(fileName, reason)));
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Permissions for the new file: those of the file it replaces, or what the
// process's umask allows.
QFileDevice::Permissions NewPermissions(const QString& path) {
    if (QFileInfo::exists(path))
        return QFile::permissions(path);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

} // namespace

void ReplaceFile(const QString& target, const std::function<void(const QString& path)>& write) {
    // Through every link to the file itself; a new file keeps the given name.
    const QString resolved = QFileInfo(target).canonicalFilePath();
    const QString path = resolved.isEmpty() ? target : resolved;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        write(path);
        return;
    }
    // Renaming would pass over a write-protected file; writing it would not.
    if (info.exists() && !info.isWritable())
        FileError("Cannot create file \"%1\". %2", target, SystemError(EACCES));

    QTemporaryFile scratch(
        QDir(info.absolutePath()).filePath(QStringLiteral(".quillbrook-XXXXXX.tmp")));
    if (!scratch.open())
        FileError("Cannot create file \"%1\". %2", target, scratch.errorString());
    scratch.close();
    write(scratch.fileName());
    QFile::setPermissions(scratch.fileName(), NewPermissions(path));
    if (std::rename(QFile::encodeName(scratch.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        FileError("Cannot write file \"%1\". %2", target, SystemError(errno));
    scratch.setAutoRemove(false);
}

} // namespace qb
