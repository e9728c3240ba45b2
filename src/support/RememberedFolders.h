#pragma once
// The folder last used for each kind of file, kept in the settings file so
// that file dialogs start where the user left off, also after a restart.
// Section "RecentFolders", one key per kind: the file extension without its
// dot ("qbk", "xls", "csv"), the folder's path in UTF-8 as its value.
#include <QString>

namespace qb {

class TRememberedFolders {
public:
    explicit TRememberedFolders(QString settingsFile);

    // The folder last used for `kind`; empty when none is kept, or when it is
    // no absolute path of an existing folder any more.  A settings file that
    // cannot be read keeps none.
    QString Folder(const QString& kind) const;

    // Keeps the folder of `file` (a chosen path) for `kind`, rewriting only
    // that key of the settings file.  Never throws: a settings file that
    // cannot be written costs the comfort, not the command that chose the
    // file, and its other writes report it.  A folder whose name would not
    // read back as written (a line break, blanks at either end) is not kept.
    void Remember(const QString& kind, const QString& file) const;

    static constexpr const char* Section = "RecentFolders";

private:
    QString FSettingsFile;
};

} // namespace qb
