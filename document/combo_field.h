// ComboField and ComboItem: a fixed list of choices whose selected value is the variable's value,
// and the item text (Red||Green::2||Blue::=1+1) the editor shows for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/field.h"
#include "formula/value_text.h"

namespace kavel {

// An item's value is NoValue when it was written without one: its text is then its value. A
// Formula value owns its record; selecting the item runs it and stores a copy of the result.
struct ComboItem {
  std::u16string text;
  ValueCell value;
};

class ComboField : public Field {
 public:
  using Field::Field;

  static constexpr FieldKind kKind = FieldKind::Combo;
  FieldKind Kind() const override { return kKind; }
  void Accept(FieldVisitor& visitor) override { visitor.Visit(*this); }
  ~ComboField() override;

  void ShowValue() override;
  void PickItem(int index) override { picked_ = index; }
  // The pending selection.
  int Picked() const { return picked_; }
  void ReadInput() override { StoreSelection(picked_); }
  void WriteRecord(RecordWriter& out) const override;
  void ReadBody(RecordReader& in) override;
  void AttachView(std::unique_ptr<FieldView> view) override;
  void ClearInput() override;
  std::u16string DisplayText() const override;

  // Replaces the items by those of the item text. False, with the compile error pending, when an
  // item's value is a formula that does not compile (that item's value is then Empty).
  bool SetItemText(std::u16string_view itemText);
  // The items written back as item text; cut when an item's formula is too long to print.
  PrintedText ItemText() const;
  // The item whose text is this; else the only one whose text is this but for letter case;
  // else -1. What the user typed to pick an item (run --set, table, the page's address).
  int FindItem(std::u16string_view text) const;

  std::vector<ComboItem> items;
  std::int32_t selectedIndex = 0;  // -1: nothing selected; what the last ReadInput stored

 private:
  std::u16string_view DefaultNamePrefix() const override { return u"combo"; }
  void ClearItems();
  void StoreSelection(std::int32_t index);

  int picked_ = -1;  // the pending selection: the one shown, or what was picked since
};

}  // namespace kavel
