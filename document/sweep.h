// SweepWalk: a trial walked over the points of one input (the fields at each point) or of two (one
// field's data table), handing over each row of display texts as it is evaluated. The sweep
// command streams the rows out as CSV; the app's plot keeps them, and the numbers, for its chart
// and table, so that both show the very same texts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/sweep_range.h"
#include "document/trial.h"

namespace kavel {

// One row of a sweep's table: the display texts of its cells, and for each cell that shows a
// field at a point the number it holds, none where it holds no finite number (a gap in a plot).
struct SweepRow {
  std::vector<std::u16string> texts;
  std::vector<std::optional<double>> numbers;
  // False only for the data table's row that a failure interrupted, handed over with the cells
  // evaluated before it.
  bool finished = true;
};

using SweepRowSink = std::function<void(const SweepRow&)>;

class SweepWalk {
 public:
  // The inputs are put back when the walk ends, as a trial's are. The rows show values as
  // display says.
  SweepWalk(Calculator& calculator, std::vector<InputField*> inputs,
            ValueDisplay display = ValueDisplay::Formatted);

  // The input's points from the texts FROM and TO as typed (through its check) in STEPS steps.
  // False when either text fails; Failure() says why.
  bool SetRange(std::size_t input, std::u16string_view from, std::u16string_view to, long steps);
  const SweepRange& Range(std::size_t input) const { return ranges_.at(input); }

  // A row per point of the first input: its display text, then each field's.
  // False on a circular reference, after the rows before it; Failure() says why.
  bool OneWay(std::span<const Field* const> fields, const SweepRowSink& sink);
  // The field's data table over both inputs, as a spreadsheet has it: a header row of the corner
  // text and the second input's points, then per point of the first its display text and the
  // field's at each point of the second. False on a circular reference, after the rows before it
  // and the row it interrupted (unfinished); Failure() says why.
  bool TwoWay(const Field& cell, std::u16string corner, const SweepRowSink& sink);

  const TrialFailure& Failure() const { return trial_.Failure(); }

 private:
  Trial trial_;
  std::vector<InputField*> inputs_;
  std::vector<SweepRange> ranges_;
  ValueDisplay display_;
};

}  // namespace kavel
