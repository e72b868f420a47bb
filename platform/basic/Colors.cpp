/*
 * Converts Basic colour numbers (red in the low byte) to and from QColor, and twips to pixels and
 * back, rounding at the given dpi.
 */
#include "Colors.h"
#include <cmath>

namespace basic {

QColor ToQColor(long c) { return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)); }
long FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
// At 96 dpi, 1440 twips give 96 pixels and 15 twips give exactly 1.
int TwipsToPixels(int twips, double dpi) { return int(std::lround(twips * dpi / 1440.0)); }
int PixelsToTwips(int pixels, double dpi) { return int(std::lround(pixels * 1440.0 / dpi)); }

}  // namespace basic
