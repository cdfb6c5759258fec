// The form's colours under the desktop's palette, and the contrast of two colours as the web's
// accessibility guidelines measure it.
#pragma once

#include <QColor>
#include <QPalette>

namespace kavel {

// (L1 + 0.05) / (L2 + 0.05) of the lighter and the darker colour's relative luminance: 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// The palette of the form's area: the calculator's own yellow and button face under a light
// desktop palette; under a dark one (its window text lighter than its window) dark counterparts
// of both, so that the desktop's light texts read on them. Texts keep at least 4.5:1 to what is
// behind them, the disabled ones (the greyed results of a failed commit, a hint) too; input lines
// keep the desktop's own colours.
QPalette FormPalette(const QPalette& desktop);

}  // namespace kavel
