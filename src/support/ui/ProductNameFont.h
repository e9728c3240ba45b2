#pragma once
// The face of the product name in the about box and the splash: Courier New
// where it is installed.  Elsewhere the font database would stand in a
// monospaced face (DejaVu Sans Mono, Liberation Mono), which makes the
// engraved name look typed; a proportional bold face takes its place.
#include <QFont>
#include <QStringList>

class TProductNameFont {
public:
    static constexpr int PixelSize = 29;

    // `bold`: the weight of the layer where the preferred face is installed;
    // the stand-in is bold in every layer.  `installed`: the families the
    // font database knows.
    static QFont Font(bool bold, const QStringList& installed);
    static QFont Font(bool bold);

    // The stand-ins, in order of preference; the first installed one is used.
    static const QStringList& ProportionalFamilies();
};
