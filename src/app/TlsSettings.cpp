#include "app/TlsSettings.h"

#include "support/AsciiText.h"
#include "support/IniFile.h"
#include "support/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

TTlsSettings TTlsSettings::Load(const QString& settingsFile) {
    const qb::TIniFile ini = qb::TIniFile::LoadFromFile(settingsFile);
    TTlsSettings settings;
    settings.Security = ini.ReadString("Server", "Security", {});
    settings.SettingsFile = qb::ToAnsi(settingsFile);
    // The value's bytes are the file's name when they are UTF-8, as a
    // settings file written on this system holds them; otherwise they are
    // Windows-1252 text like the rest of the file.
    const QByteArray value = QByteArray::fromStdString(ini.ReadString("Server", "CAFile", {}));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString caFile = utf8.decode(value);
    if (utf8.hasError())
        caFile = qb::FromAnsi(value.toStdString());
    // A relative path is taken from the settings file's folder, not from
    // wherever the program happened to be started.
    if (!caFile.isEmpty() && QDir::isRelativePath(caFile))
        caFile = QFileInfo(settingsFile).absoluteDir().filePath(caFile);
    settings.CAFile = QFile::encodeName(caFile).toStdString();
    return settings;
}

TTlsOptions TTlsSettings::Options() const {
    TTlsOptions options;
    if (Security.empty() || qb::SameAsciiText(Security, "anonymous"))
        return options;
    if (!qb::SameAsciiText(Security, "verified"))
        throw ETlsSetupError(
            "The setting \"Security\" in section \"Server\"" +
            (SettingsFile.empty() ? std::string() : " of the file \"" + SettingsFile + "\"") +
            " has the unknown value \"" + Security +
            "\"; it must be \"anonymous\" or \"verified\".");
    options.Mode = TTlsOptions::TMode::Verified;
    options.CaFile = CAFile;
    return options;
}
