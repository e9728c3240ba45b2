#include "support/ui/RememberedFileDialogs.h"

#include "support/AppEnvironment.h"
#include "support/RememberedFolders.h"

#include <QFileInfo>

namespace {

QString Choose(TFileDialogOptions options, const QString& firstFolder, bool save) {
    const qb::TRememberedFolders folders(qb::SettingsFilePath());
    const QString remembered = folders.Folder(options.DefaultExt);
    const bool usable = !remembered.isEmpty() && (!save || QFileInfo(remembered).isWritable());
    options.InitialDir = usable ? remembered : firstFolder;
    const QString chosen = save ? Dialogs().SaveFileName(options) : Dialogs().OpenFileName(options);
    if (!chosen.isEmpty())
        folders.Remember(options.DefaultExt, chosen);
    return chosen;
}

} // namespace

QString ChooseFileToOpen(TFileDialogOptions options, const QString& firstFolder) {
    return Choose(std::move(options), firstFolder, false);
}

QString ChooseFileToSave(TFileDialogOptions options, const QString& firstFolder) {
    return Choose(std::move(options), firstFolder, true);
}
