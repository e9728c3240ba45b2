#pragma once
// The file dialogs of the commands.  Each starts in the folder last used for
// its kind of file, options.DefaultExt (kept in the settings file by
// TRememberedFolders), else in `firstFolder`, else where the dialog starts by
// itself; the chosen file's folder becomes the one last used.  The dialogs
// are those of Dialogs().
#include "support/ui/Dialogs.h"

QString ChooseFileToOpen(TFileDialogOptions options, const QString& firstFolder = {});
// A remembered folder the user cannot write (opened from, such as the
// installed ready screens) is passed over.
QString ChooseFileToSave(TFileDialogOptions options, const QString& firstFolder = {});
