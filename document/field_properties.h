// What a field may carry beyond its kind's own data: the format its value is shown in, the rules
// its input keeps, the condition under which it is shown and its help text. A new field carries
// none of them, and a field without any is stored exactly as files always stored fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/number_format.h"
#include "engine/value_cell.h"
#include "formula/printer.h"

namespace kavel {

class RecordReader;
class RecordWriter;

// A formula a field keeps for itself (not a variable's): compiled, owned, run on demand.
class FieldFormula {
 public:
  FieldFormula() = default;
  ~FieldFormula() { ReleaseValue(cell_); }
  FieldFormula(const FieldFormula&) = delete;
  FieldFormula& operator=(const FieldFormula&) = delete;
  FieldFormula(FieldFormula&& other) noexcept : cell_(std::exchange(other.cell_, EmptyCell())) {}
  FieldFormula& operator=(FieldFormula&& other) noexcept {
    if (this != &other) {
      ReleaseValue(cell_);
      cell_ = std::exchange(other.cell_, EmptyCell());
    }
    return *this;
  }

  // Compiles the text ("=" optional); the empty text, or a lone "=", clears it. On a compile
  // error the formula is cleared, the error and its position are pending and the answer is false.
  bool Set(std::u16string_view text);
  void Clear() { ReleaseValue(cell_); }
  bool IsSet() const { return cell_.type == ValueType::Formula; }
  // The formula printed back from its code, "=..."; empty when not set.
  PrintedText Text() const;
  // Runs it: whether its result counts as true (TRUE, a number other than 0; Empty counts as 0).
  // None for a result that is no condition (an error value or a text); true when not set.
  std::optional<bool> Holds() const;

  // The Formula cell (Empty when not set), for the file's records.
  ValueCell& Cell() { return cell_; }
  const ValueCell& Cell() const { return cell_; }

 private:
  ValueCell cell_;
};

// A field's number format: the code as written (with "." and ","), compiled once when it is set.
class FieldFormat {
 public:
  // A code that does not compile is kept as written and formats nothing; the error says why.
  std::optional<FormatCodeError> Set(std::u16string_view code);
  const std::u16string& Code() const { return code_; }
  bool IsSet() const { return !code_.empty(); }
  // None without a code or when it does not compile: values show as they do without a format.
  const NumberFormat* Compiled() const { return compiled_ ? &*compiled_ : nullptr; }

 private:
  std::u16string code_;
  std::optional<NumberFormat> compiled_;
};

struct FieldProperties {
  // How the value is shown (input lines and computed fields).
  FieldFormat format;
  // The rules a commit checks an input line's or a combobox's value against, after its kind's
  // own check.
  std::optional<double> min;
  std::optional<double> max;
  bool wholeNumber = false;
  bool required = false;
  FieldFormula validWhen;
  std::u16string invalidMessage;  // said in place of the generated words when a rule fails
  // False after a recalculation: the field is not shown.
  FieldFormula visibleWhen;
  std::u16string help;  // a tooltip in the app, a hint line under the control on the page

  // Whether any property is set: a field without one is stored without a properties record.
  bool Any() const;
  bool HasRules() const;
};

// The properties record of a field, written directly after the field's own record when it has
// any property (nothing otherwise), and its body read back: entries of a property id, a u32
// length and the value, in id order, each at most once. An entry of an id this reader does not
// know is skipped by its length; one whose value does not fill its length exactly is error 13.
void WriteProperties(RecordWriter& out, const FieldProperties& properties);
void ReadPropertiesBody(RecordReader& in, FieldProperties& properties);

}  // namespace kavel
