// SweepWalk: ranges from typed texts, the one-way and the two-way walk.
#include "document/sweep.h"

#include <cmath>
#include <utility>

#include "document/input_field.h"

namespace kavel {
namespace {

// Adds one text and one number entry per call, the number empty where the value is missing, not
// numeric or not finite. The input's own text gets no number entry, so numbers[k] belongs to
// texts[k + 1].
void AddFieldCell(SweepRow& row, const Field& field, ValueDisplay display) {
  row.texts.push_back(ValueDisplayText(field, display));
  const ValueCell* value = FieldValue(field);
  const bool number = value != nullptr && value->IsNumeric() && std::isfinite(value->Double());
  row.numbers.push_back(number ? std::optional<double>(value->Double()) : std::nullopt);
}

void ClearRow(SweepRow& row) {
  row.texts.clear();
  row.numbers.clear();
}

}  // namespace

// Members are built in the order the class declares them: trial_ gets inputs before they are moved
// from, and ranges_ takes its size from inputs_ after the move.
SweepWalk::SweepWalk(Calculator& calculator, std::vector<InputField*> inputs, ValueDisplay display)
    : trial_(calculator, inputs),
      inputs_(std::move(inputs)),
      ranges_(inputs_.size()),
      display_(display) {}

bool SweepWalk::SetRange(std::size_t input, std::u16string_view from, std::u16string_view to,
                         long steps) {
  // TO is read only once FROM has been, and the range is stored once both have, so a failed call
  // leaves the earlier range. The steps must be at least 1, since At divides by them.
  const auto low = trial_.NumberFromText(input, from);
  const auto high = low ? trial_.NumberFromText(input, to) : std::nullopt;
  if (!high) return false;
  ranges_.at(input) = {*low, *high, steps};
  return true;
}

// A row's buffers are reused, so a long sweep allocates nothing once they have grown.
bool SweepWalk::OneWay(std::span<const Field* const> fields, const SweepRowSink& sink) {
  SweepRow row;
  for (long i = 0; i <= ranges_[0].steps; ++i) {
    trial_.SetNumber(0, ranges_[0].At(i));
    if (!trial_.Evaluate()) return false;
    ClearRow(row);
    row.texts.push_back(ValueDisplayText(*inputs_[0], display_));
    for (const Field* field : fields) AddFieldCell(row, *field, display_);
    sink(row);
  }
  return true;
}

// With 2 steps for the first input and 3 for the second, the sink gets a header of 5 texts, then 3
// rows of 5 texts and 4 numbers, from 12 evaluations.
bool SweepWalk::TwoWay(const Field& cell, std::u16string corner, const SweepRowSink& sink) {
  SweepRow row;
  row.texts.push_back(std::move(corner));
  for (long j = 0; j <= ranges_[1].steps; ++j) {
    trial_.SetNumber(1, ranges_[1].At(j));
    row.texts.push_back(ValueDisplayText(*inputs_[1], display_));
  }
  sink(row);
  for (long i = 0; i <= ranges_[0].steps; ++i) {
    trial_.SetNumber(0, ranges_[0].At(i));
    ClearRow(row);
    row.texts.push_back(ValueDisplayText(*inputs_[0], display_));
    for (long j = 0; j <= ranges_[1].steps; ++j) {
      // The header loop and each finished row leave the second input on its last point, so every
      // row sets it again from the first.
      trial_.SetNumber(1, ranges_[1].At(j));
      if (!trial_.Evaluate()) {
        row.finished = false;
        sink(row);
        return false;
      }
      AddFieldCell(row, cell, display_);
    }
    sink(row);
  }
  return true;
}

}  // namespace kavel
