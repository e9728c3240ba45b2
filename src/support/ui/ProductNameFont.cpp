#include "support/ui/ProductNameFont.h"

#include <QFontDatabase>

namespace {
const QString PreferredFamily = QStringLiteral("Courier New");
} // namespace

const QStringList& TProductNameFont::ProportionalFamilies() {
    static const QStringList families = {
        QStringLiteral("Tahoma"),      QStringLiteral("Verdana"),
        QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
        QStringLiteral("Noto Sans"),   QStringLiteral("Cantarell"),
        QStringLiteral("Arial"),       QStringLiteral("Nimbus Sans"),
    };
    return families;
}

QFont TProductNameFont::Font(bool bold, const QStringList& installed) {
    QFont font;
    font.setPixelSize(PixelSize);
    if (installed.contains(PreferredFamily, Qt::CaseInsensitive)) {
        font.setFamilies({PreferredFamily});
        font.setStyleHint(QFont::TypeWriter);
        font.setBold(bold);
        return font;
    }
    QStringList families;
    for (const QString& family : ProportionalFamilies())
        if (installed.contains(family, Qt::CaseInsensitive))
            families << family;
    // None of them: whatever sans serif face the system has.
    font.setFamilies(families.isEmpty() ? QStringList{QStringLiteral("Sans Serif")} : families);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    return font;
}

QFont TProductNameFont::Font(bool bold) {
    return Font(bold, QFontDatabase::families());
}
