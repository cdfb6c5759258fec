// ComputedField: shows the result of the formula its variable holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/field.h"

namespace kavel {

class ComputedField : public Field {
 public:
  using Field::Field;

  static constexpr FieldKind kKind = FieldKind::Computed;
  FieldKind Kind() const override { return kKind; }
  void Accept(FieldVisitor& visitor) override { visitor.Visit(*this); }

  // Formats the value only when it differs from the one the control shows; an unchanged one is
  // still shown as current.
  void ShowValue() override;
  void AttachView(std::unique_ptr<FieldView> view) override;
  void WriteRecord(RecordWriter& out) const override;
  void ReadBody(RecordReader& in) override;
  bool IsClearable() const override { return false; }
  std::u16string DisplayText() const override;
  std::u16string RawDisplayText() const override;

  // Compiles the formula text into the field's variable. On a compile error the variable is
  // Empty, the error and its position are pending, and the answer is false.
  bool SetFormula(std::u16string_view text);

 private:
  std::u16string_view DefaultNamePrefix() const override { return u"computed"; }
  // The cell whose text the field shows, or none without a variable.
  const ValueCell* ShownCell() const;

  // What the view shows, when it is a value that can be compared without formatting it.
  bool showsKnownValue_ = false;
  ValueCell shownValue_;
  std::uint32_t shownLocaleGeneration_ = 0;
};

}  // namespace kavel
