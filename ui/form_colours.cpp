#include "ui/form_colours.h"

#include <algorithm>
#include <cmath>

namespace kavel {
namespace {

// The calculator's colours, and their dark counterparts: the same hues, dark.
const QColor kBackground(229, 219, 150);
const QColor kButtonFace(181, 166, 98);
const QColor kDarkBackground(60, 56, 32);
const QColor kDarkButtonFace(92, 84, 47);

constexpr double kLeastContrast = 4.5;

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
  return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
         0.0722 * Linear(colour.blueF());
}

bool IsDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() <
         palette.color(QPalette::WindowText).lightness();
}

// The text as the desktop gives it, or black or white where it would not read on the colour
// behind it (a desktop palette of unusual colours).
QColor Readable(const QColor& text, const QColor& behind) {
  if (ContrastRatio(text, behind) >= kLeastContrast) return text;
  return ContrastRatio(Qt::black, behind) >= ContrastRatio(Qt::white, behind) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

// A text muted toward what is behind it as far as it still reads: a step of a tenth at a time.
QColor Muted(const QColor& text, const QColor& behind) {
  QColor muted = text;
  for (double toward = 0.1; toward < 0.95; toward += 0.1) {
    const auto mix = [&](float a, float b) { return a + (b - a) * static_cast<float>(toward); };
    const QColor next =
        QColor::fromRgbF(mix(text.redF(), behind.redF()), mix(text.greenF(), behind.greenF()),
                         mix(text.blueF(), behind.blueF()));
    if (ContrastRatio(next, behind) < kLeastContrast) break;
    muted = next;
  }
  return muted;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette FormPalette(const QPalette& desktop) {
  const bool dark = IsDark(desktop);
  const QColor background = dark ? kDarkBackground : kBackground;
  const QColor buttonFace = dark ? kDarkButtonFace : kButtonFace;
  QPalette form = desktop;
  form.setColor(QPalette::Window, background);
  form.setColor(QPalette::Button, buttonFace);
  const QColor windowText = Readable(desktop.color(QPalette::WindowText), background);
  const QColor buttonText = Readable(desktop.color(QPalette::ButtonText), buttonFace);
  // Results are lines of the input lines' text colour on the background.
  const QColor text = Readable(desktop.color(QPalette::Text), background);
  form.setColor(QPalette::WindowText, windowText);
  form.setColor(QPalette::ButtonText, buttonText);
  form.setColor(QPalette::Disabled, QPalette::WindowText, Muted(windowText, background));
  form.setColor(QPalette::Disabled, QPalette::ButtonText, Muted(buttonText, buttonFace));
  form.setColor(QPalette::Disabled, QPalette::Text, Muted(text, background));
  return form;
}

}  // namespace kavel
