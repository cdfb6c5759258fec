// Where the main window puts a form's labels and controls (ComputeFormLayout), and how far a
// scroll request moves the form (ScrollDelta). Lengths are given at 96 pixels per inch and scaled
// by the screen's resolution.
#pragma once

#include <QRect>
#include <optional>
#include <vector>

#include "document/calculator.h"

namespace kavel {

inline constexpr int kControlHeight = 23;     // every control, as the layout counts it
inline constexpr int kFieldMargin = 8;        // around and between fields
inline constexpr int kMaxControlWidth = 400;  // a wider window leaves the rest of a row empty
inline constexpr int kLineStep = 15;       // pixels per line step of the scroll bar
inline constexpr int kPageOverlap = 10;    // a page step keeps this much of the last page

struct FieldMeasure {
  bool hasTitle = false;
  int titleExtent = 0;  // the title's text extent in the window's font
  bool shown = true;    // false: hidden by its visibleWhen, it takes no room
};

struct FormLayoutInput {
  int dpi = 96;
  int windowWidth = 0;
  int scrollBarExtent = 0;  // at this resolution
  int numberExtent = 0;     // the text extent of "-123.40": the narrowest control shows it
  FieldsStyle style = FieldsStyle::Auto;
  std::vector<FieldMeasure> fields;
  // Between a label and its control, beside it and above it: the style's spacing, at 96 pixels
  // per inch.
  int gapBeside = 1;
  int gapBelow = 1;
};

struct FieldPlacement {
  std::optional<QRect> label;  // none for an empty title
  bool labelRightAligned = false;
  QRect control;
  bool shown = true;  // false: label and control are hidden, their rectangles empty
};

struct FormLayout {
  FieldsStyle style = FieldsStyle::OneLine;  // OneLine or TwoLines: what Auto became
  int labelWidth = 0;
  std::vector<FieldPlacement> fields;
  int contentHeight = 0;
};

FormLayout ComputeFormLayout(const FormLayoutInput& input);

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, ThumbReleased, Other };

// The move for a request at scroll position pos, with the content maximum pixels taller than the
// client area; thumb is where a released thumb was left.
int ScrollDelta(ScrollRequest request, int pos, int maximum, int clientHeight, int thumb);

}  // namespace kavel
