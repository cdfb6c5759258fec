// Number formats: spreadsheet format codes such as "#,##0.00", "0.0%", "0.00E+00",
// "$#,##0.00;($#,##0.00)" or "d mmmm yyyy h:mm AM/PM", compiled once and applied to values. A
// code is always written with "." and ","; the text shown has the locale's decimal and thousands
// separators and its month and day names. Numbers are rounded half away from zero as shown
// (engine/shown_digits.h). docs/decisions.md lists the codes and where they differ from
// spreadsheets.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/value_cell.h"

namespace kavel {

struct CompiledFormat;

// A compiled format code; copies share the compiled form.
class NumberFormat {
 public:
  explicit NumberFormat(std::shared_ptr<const CompiledFormat> compiled);
  // The code as it was written.
  const std::u16string& Code() const;
  const CompiledFormat& Compiled() const { return *compiled_; }

 private:
  std::shared_ptr<const CompiledFormat> compiled_;
};

// Why a code does not compile, for the editor to show and select.
struct FormatCodeError {
  std::size_t position = 0;  // the offending character, counted from 0 in the code
  std::u16string message;
};

struct FormatCompileResult {
  std::optional<NumberFormat> format;  // none when the code does not compile
  FormatCodeError error;
};

// The empty code compiles to the display values have without a format.
FormatCompileResult CompileNumberFormat(std::u16string_view code);

// A Number or DateTime cell by the section its sign picks (a section with date codes shows the
// value as a serial date/time), a Text cell by the text section or as it is; none for the other
// types, which show as they do without a format.
std::optional<std::u16string> FormatCell(const NumberFormat& format, const ValueCell& cell);
// A number as a Number cell holding it shows (dateTime: as a DateTime cell).
std::u16string FormatNumberWith(const NumberFormat& format, double x, bool dateTime = false);

// The number a text typed into a Number input with this format means: a number as a Number
// input reads it, with the format's prefix and suffix ("$", " kg") around it or not, and with a
// negative section's prefix and suffix for a negative number; a percent format reads both 4.5%
// and 4.5 as 0.045. None when the text is no such number, or the format shows dates.
std::optional<double> ReadFormattedNumber(const NumberFormat& format, std::u16string_view text);

// The number as it is typed into an input with this format, so that ReadFormattedNumber reads it
// back: its display without a format, but in a percent format the percentage with its signs
// ("4.5%" for 0.045).
std::u16string EditableNumber(const NumberFormat& format, double x);

// Exactly `decimals` decimals, rounded half away from zero as shown, with the locale's decimal
// separator and, when grouped, its thousands separator: what "#,##0.00" shows for 2.
std::u16string FormatFixedDecimals(double x, int decimals, bool grouped);

}  // namespace kavel
