#include "support/RememberedFolders.h"

#include "support/IniFile.h"
#include "support/Win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace qb {
namespace {

std::string Key(const QString& kind) {
    return kind.toLower().toStdString();
}

// The key's value is the folder in UTF-8 as this program writes it; a value
// that is no UTF-8 was written by hand in the file's Windows-1252.
QString Decoded(const std::string& value) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArray::fromStdString(value));
    return utf8.hasError() ? FromAnsi(value) : text;
}

bool ReadsBackAsWritten(const QString& folder) {
    if (folder.isEmpty() || folder.front().isSpace() || folder.back().isSpace())
        return false;
    for (QChar c : folder)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

} // namespace

TRememberedFolders::TRememberedFolders(QString settingsFile)
    : FSettingsFile(std::move(settingsFile)) {}

QString TRememberedFolders::Folder(const QString& kind) const {
    if (kind.isEmpty() || FSettingsFile.isEmpty())
        return {};
    const QString folder =
        Decoded(TIniFile::LoadFromFile(FSettingsFile).ReadString(Section, Key(kind)));
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return {};
    return QDir::cleanPath(folder);
}

void TRememberedFolders::Remember(const QString& kind, const QString& file) const {
    if (kind.isEmpty() || file.isEmpty() || FSettingsFile.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    if (!ReadsBackAsWritten(folder) || folder == Folder(kind))
        return;
    try {
        // Read again right before writing, so every other line stays.
        TIniFile ini = TIniFile::ReadFile(FSettingsFile);
        ini.WriteString(Section, Key(kind), folder.toUtf8().toStdString());
        ini.SaveToFile(FSettingsFile);
    } catch (...) {
    }
}

} // namespace qb
