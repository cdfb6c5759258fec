// InputField: an input line that turns typed text into its variable's value by its InputKind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/field.h"

namespace kavel {

enum InputKind : std::int32_t {
  KindAnyValue = 0,
  KindNumber = 1,
  KindDateTime = 2,
  KindFormula = 3,
};
inline constexpr std::int32_t kInputKindCount = 4;

class InputField : public Field {
 public:
  using Field::Field;

  static constexpr FieldKind kKind = FieldKind::Input;
  FieldKind Kind() const override { return kKind; }
  void Accept(FieldVisitor& visitor) override { visitor.Visit(*this); }

  void ShowValue() override;
  void EditText(std::u16string_view text) override { input_ = text; }
  void ReadInput() override;
  void WriteRecord(RecordWriter& out) const override;
  void ReadBody(RecordReader& in) override;
  void ClearInput() override;
  bool AcceptsFunctionInsert() const override { return true; }
  // The value in the field's format when it has one and the value is a number or a date; else
  // what the line holds for it.
  std::u16string DisplayText() const override;
  // A number or a date by the engine's own display, anything else as the line holds it.
  std::u16string RawDisplayText() const override;
  // What the line holds for the value while it is edited: the text last read, or the value's
  // EditableText.
  std::u16string EditingText() const;
  // A value as typed into this line, so that a commit reads it back: its own display, a
  // percentage in a percent format ("4.5%" for 0.045). Cut when a formula is too long to print.
  PrintedText EditableText(const ValueCell& value) const;
  // What a commit makes of typed text, stored in the variable, with the kind's check; the text is
  // not remembered as typed (trials use it). A failed check leaves its error pending.
  void Convert(Variable& variable, std::u16string_view text) const;

  // What the line holds: the value shown, or what was typed since.
  const std::u16string& Input() const { return input_; }

  InputKind kind = KindAnyValue;
  std::optional<std::u16string> typedText;  // what ReadInput last read; not stored in files

 private:
  std::u16string_view DefaultNamePrefix() const override { return u"input"; }
  void ReadText(std::u16string_view text);
  void ReadFormula(Variable& variable, std::u16string_view text) const;
  void ReadValue(Variable& variable, std::u16string_view text) const;
  // The number a Number or Any value input with a format reads from text the format shows.
  std::optional<double> ReadThroughFormat(std::u16string_view text) const;

  std::u16string input_;
};

}  // namespace kavel
