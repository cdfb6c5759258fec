// Field properties: their formulas, and their record in calculator files.
#include "document/field_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "document/records.h"
#include "engine/interpreter.h"
#include "formula/compiler.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

// The entries of a properties record, in the order they are written. A new property takes the
// next id; an entry's value is read by its id alone.
enum PropertyId : std::uint16_t {
  // These numbers are stored in files, so a used one cannot change its meaning. They start at 1
  // because the reader refuses an id that is not above its starting 0.
  PropertyFormat = 1,          // counted string
  PropertyMin = 2,             // the 8 bytes of a double, finite
  PropertyMax = 3,             // likewise
  PropertyWholeNumber = 4,     // no value: set when present
  PropertyRequired = 5,        // likewise
  PropertyValidWhen = 6,       // a formula value and its text-literal records, as in a combobox
  PropertyInvalidMessage = 7,  // counted string
  PropertyVisibleWhen = 8,     // a formula value, as validWhen's
  PropertyHelp = 9,            // counted string
};

// Any, the count and the writing loop all go through this list, so a property absent from it is
// never saved. It must ascend, since ReadPropertiesBody fails on an id not above the one before.
constexpr PropertyId kPropertyIds[] = {
    PropertyFormat,   PropertyMin,       PropertyMax,
    PropertyWholeNumber, PropertyRequired, PropertyValidWhen,
    PropertyInvalidMessage, PropertyVisibleWhen, PropertyHelp,
};

// Tells whether a property has an entry in the record. A bound of 0 counts as present, since the
// optional is asked and not its number; a flag that is false counts as absent.
bool Has(const FieldProperties& properties, PropertyId id) {
  switch (id) {
    case PropertyFormat: return properties.format.IsSet();
    case PropertyMin: return properties.min.has_value();
    case PropertyMax: return properties.max.has_value();
    case PropertyWholeNumber: return properties.wholeNumber;
    case PropertyRequired: return properties.required;
    case PropertyValidWhen: return properties.validWhen.IsSet();
    case PropertyInvalidMessage: return !properties.invalidMessage.empty();
    case PropertyVisibleWhen: return properties.visibleWhen.IsSet();
    case PropertyHelp: return !properties.help.empty();
  }
  return false;
}

void WriteFormula(RecordWriter& out, const FieldFormula& formula) {
  out.Value(formula.Cell());
  out.TextLiterals(formula.Cell());
}

// Call it only for a property that Has reports: the bounds are dereferenced without a check.
void WriteValue(RecordWriter& out, const FieldProperties& properties, PropertyId id) {
  switch (id) {
    case PropertyFormat: return out.CountedString(properties.format.Code());
    case PropertyMin: return out.F64(*properties.min);
    case PropertyMax: return out.F64(*properties.max);
    // The entry's presence is the value, so it is written with a length of 0.
    case PropertyWholeNumber:
    case PropertyRequired: return;
    case PropertyValidWhen: return WriteFormula(out, properties.validWhen);
    case PropertyInvalidMessage: return out.CountedString(properties.invalidMessage);
    case PropertyVisibleWhen: return WriteFormula(out, properties.visibleWhen);
    case PropertyHelp: return out.CountedString(properties.help);
  }
}

// A bound that is not finite cannot be typed, exported or compared with: the file is unsound.
std::optional<double> ReadBound(RecordReader& in) {
  const double bound = in.F64();
  // A failed read is left before the number is looked at, so the bound stays unset.
  if (in.Failed()) return std::nullopt;
  if (!std::isfinite(bound)) {
    in.Fail();
    return std::nullopt;
  }
  return bound;
}

void ReadValue(RecordReader& in, FieldProperties& properties, std::uint16_t id,
               std::uint32_t length) {
  switch (id) {
    case PropertyFormat: properties.format.Set(in.CountedString()); return;
    case PropertyMin: properties.min = ReadBound(in); return;
    case PropertyMax: properties.max = ReadBound(in); return;
    // Nothing is read for a flag; if its entry claims any bytes, the caller's length check fails
    // the file.
    case PropertyWholeNumber: properties.wholeNumber = true; return;
    case PropertyRequired: properties.required = true; return;
    case PropertyValidWhen:
      return in.Value(properties.validWhen.Cell(), ValueSlot::FieldFormula);
    case PropertyInvalidMessage: properties.invalidMessage = in.CountedString(); return;
    case PropertyVisibleWhen:
      return in.Value(properties.visibleWhen.Cell(), ValueSlot::FieldFormula);
    case PropertyHelp: properties.help = in.CountedString(); return;
    // Skipping exactly the entry's length puts the reader at the next entry and satisfies the
    // caller's length check.
    default: in.Skip(length); return;  // a property of a newer build
  }
}

}  // namespace

std::optional<FormatCodeError> FieldFormat::Set(std::u16string_view code) {
  // The code is kept even when it does not compile, so the text survives for editing and saving
  // while no compiled format is left from an earlier code.
  code_ = code;
  compiled_.reset();
  if (code_.empty()) return std::nullopt;
  FormatCompileResult result = CompileNumberFormat(code_);
  if (!result.format) return std::move(result.error);
  compiled_ = std::move(result.format);
  return std::nullopt;
}

// The old formula is cleared first. Empty text or a lone "=" then counts as success and leaves the
// formula unset; otherwise the result says whether the text compiled.
bool FieldFormula::Set(std::u16string_view text) {
  Clear();
  if (text.empty() || text == u"=") return true;
  return CompileFormula(cell_, PositionBytes{}, text);
}

PrintedText FieldFormula::Text() const {
  return IsSet() ? ValueToText(cell_) : PrintedText{};
}

// Runs the formula anew at each call and answers in three ways: true, false, or no value when the
// result has a type that is neither logical, number, date nor empty. An unset formula holds, so a
// field without one is not restricted. A result of 0 gives false, 0.5 gives true.
std::optional<bool> FieldFormula::Holds() const {
  if (!IsSet()) return true;
  FormulaRecord& record = *cell_.Record();
  RunFormula(record);
  const ValueCell& result = record.result;
  switch (result.type) {
    case ValueType::Empty: return false;  // as formulas count it: 0
    case ValueType::Logical: return result.Int32() != 0;
    case ValueType::Number:
    case ValueType::DateTime: return result.Double() != 0;
    default: return std::nullopt;
  }
}

bool FieldProperties::Any() const {
  return std::ranges::any_of(kPropertyIds, [this](PropertyId id) { return Has(*this, id); });
}

// The format, the message, visibleWhen and the help text do not count: they restrict no value by
// themselves.
bool FieldProperties::HasRules() const {
  return min || max || wholeNumber || required || validWhen.IsSet();
}

void WriteProperties(RecordWriter& out, const FieldProperties& properties) {
  // A field without properties gets no record at all, not one with a count of 0.
  if (!properties.Any()) return;
  out.Record(TagFieldProperties, [&properties](RecordWriter& body) {
    // The count stands before the entries, so it is taken first, by the same Has test that the
    // loop uses. A minimum of 0 plus the required flag gives a count of 2, then id 2 with 8 bytes
    // and id 5 with none.
    const auto count = std::ranges::count_if(
        kPropertyIds, [&properties](PropertyId id) { return Has(properties, id); });
    body.U16(static_cast<std::uint16_t>(count));
    for (PropertyId id : kPropertyIds) {
      if (!Has(properties, id)) continue;
      body.Entry(id, [&](RecordWriter& value) { WriteValue(value, properties, id); });
    }
  });
}

// Ids ascend, so no property is given twice.
void ReadPropertiesBody(RecordReader& in, FieldProperties& properties) {
  const std::uint16_t count = in.U16();
  std::uint16_t previous = 0;
  for (std::uint16_t i = 0; i < count && !in.Failed(); ++i) {
    const std::uint16_t id = in.U16();
    const std::uint32_t length = in.U32();
    if (in.Failed()) return;
    // An id equal to or below the last one fails the read, as does id 0, because previous starts
    // at 0. The length is held against what remains before any of the value is read.
    if (id <= previous || length > in.Remaining()) return in.Fail();
    previous = id;
    const std::uint64_t start = in.Position();
    ReadValue(in, properties, id, length);
    // The value must use up exactly the stated length: a minimum whose entry says 4 bytes still
    // reads 8 and fails here, before the next entry is read from a wrong place.
    if (!in.Failed() && in.Position() - start != length) in.Fail();
  }
}

}  // namespace kavel
