/*
 * Works out rectangles and scroll distances as plain numbers and touches no widgets.
 * ComputeFormLayout first settles the label column and the style, then walks the fields downwards
 * with a running y that ends as the content height. ScrollDelta is independent of it and returns a
 * signed move, not a new position.
 */
#include "ui/layout.h"

#include <algorithm>

#include "shell/platform.h"

namespace kavel {
namespace {

struct Metrics {
  int margin;       // M: around and between fields
  int labelHeight;  // LH
  int controlHeight;
  int labelDrop;  // a one-line label sits this much lower than its control
};

Metrics MetricsAt(int dpi) {
  // The values are matched to the members by position, so both orders must stay the same.
  return {Scaled(kFieldMargin, dpi), Scaled(16, dpi), Scaled(kControlHeight, dpi), Scaled(3, dpi)};
}

// Hidden fields' titles count too, so that the label column stays put as fields come and go.
int WidestTitle(const std::vector<FieldMeasure>& fields) {
  int widest = 0;
  for (const FieldMeasure& field : fields) {
    if (field.hasTitle) widest = std::max(widest, field.titleExtent);
  }
  return widest;
}

}  // namespace

FormLayout ComputeFormLayout(const FormLayoutInput& input) {
  const Metrics m = MetricsAt(input.dpi);
  const int width = input.windowWidth - input.scrollBarExtent;
  const bool titlesBeside = input.style != FieldsStyle::TwoLines;
  const int column = (titlesBeside ? WidestTitle(input.fields) : 0) + Scaled(4, input.dpi);
  const int narrowest = std::max(input.numberExtent + Scaled(20, input.dpi), Scaled(40, input.dpi));

  FormLayout layout;
  layout.labelWidth = std::min(column, width - narrowest);
  layout.style = input.style;
  if (input.style == FieldsStyle::Auto) {
    // Auto keeps one line while the label column leaves room for the narrowest control. At 96 dpi,
    // with a usable width of 304 and a narrowest control of 70, a column of 104 fits within 234,
    // but one of 244 turns the form to two lines.
    layout.style = column <= width - narrowest ? FieldsStyle::OneLine : FieldsStyle::TwoLines;
  }

  const int labelWidth = layout.labelWidth;
  const int gapBeside = Scaled(input.gapBeside, input.dpi);
  const int gapBelow = Scaled(input.gapBelow, input.dpi);
  const int widest = Scaled(kMaxControlWidth, input.dpi);
  int y = m.margin;
  for (const FieldMeasure& field : input.fields) {
    FieldPlacement placement;
    if (!field.shown) {
      placement.shown = false;
      // A hidden field still gets an entry, so placements keep the indexes of the input fields; y
      // stays where it is.
      layout.fields.push_back(placement);
      continue;
    }
    if (layout.style == FieldsStyle::OneLine) {
      if (field.hasTitle) {
        placement.label = QRect(m.margin, y + m.labelDrop, labelWidth, m.labelHeight);
      }
      placement.labelRightAligned = true;
      placement.control =
          QRect(m.margin + gapBeside + labelWidth, y,
                std::min(width - 2 * m.margin - gapBeside - labelWidth, widest), m.controlHeight);
    } else {
      if (field.hasTitle) {
        placement.label = QRect(m.margin, y, width - m.margin, m.labelHeight);
        y += m.labelHeight + gapBelow;
      }
      placement.control = QRect(m.margin, y, std::min(width - m.margin, widest), m.controlHeight);
    }
    layout.fields.push_back(placement);
    // In the one-line style at 96 dpi the rows start at 8, 39 and 70, since each takes 23 plus 8.
    y += m.controlHeight + m.margin;
  }
  layout.contentHeight = y;
  return layout;
}

// Steps are cut short at either end: at position 95 of 100 a line down moves 5, not 15. A released
// thumb gives the plain difference, without such a limit.
int ScrollDelta(ScrollRequest request, int pos, int maximum, int clientHeight, int thumb) {
  const int page = clientHeight - kPageOverlap;
  switch (request) {
    case ScrollRequest::LineUp:
      return pos <= 0 ? 0 : -std::min(kLineStep, pos);
    case ScrollRequest::LineDown:
      return pos >= maximum ? 0 : std::min(kLineStep, maximum - pos);
    case ScrollRequest::PageUp:
      return pos <= 0 ? 0 : -std::min(page, pos);
    case ScrollRequest::PageDown:
      return pos >= maximum ? 0 : std::min(page, maximum - pos);
    case ScrollRequest::ThumbReleased:
      return thumb - pos;
    case ScrollRequest::Other:
      return 0;
  }
  return 0;
}

}  // namespace kavel
