#pragma once
#include <QColor>

namespace basic {

// Colours as whole numbers with red in the low byte (the Basic RGB function).
constexpr long RGB(int r, int g, int b) { return long(r & 255) | (long(g & 255) << 8) | (long(b & 255) << 16); }
QColor ToQColor(long basicColor);
long FromQColor(const QColor& c);

// Sizes in twips, 1440 to the inch.
int TwipsToPixels(int twips, double dpi = 96.0);
int PixelsToTwips(int pixels, double dpi = 96.0);

}  // namespace basic
