// ComboField: selection, display, item text in both directions, file record.
#include "document/combo_field.h"

#include "document/records.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

constexpr std::u16string_view kItemSeparator = u"||";
constexpr std::u16string_view kValueSeparator = u"::";

ValueCell NoValueCell() {
  ValueCell cell;
  cell.type = ValueType::NoValue;
  return cell;
}

// "Text" or "Text::Value"; the value is read as typed input, so "=..." is a formula. The item
// is kept with an Empty value when the formula does not compile.
ComboItem ParseItem(std::u16string_view spec, bool& compiled) {
  const std::size_t separator = spec.find(kValueSeparator);
  if (separator == std::u16string_view::npos) return {std::u16string(spec), NoValueCell()};
  const ParsedValue parsed =
      ParseValue(spec.substr(separator + kValueSeparator.size()), ParseMode::Input);
  compiled = compiled && parsed.ok;
  return {std::u16string(spec.substr(0, separator)), parsed.cell};
}

}  // namespace

ComboField::~ComboField() {
  ClearItems();
}

void ComboField::ShowValue() {
  picked_ = selectedIndex;
  if (view_ != nullptr) view_->ShowSelection(picked_);
}

void ComboField::WriteRecord(RecordWriter& out) const {
  out.Record(TagComboField, [this](RecordWriter& body) {
    body.I32(selectedIndex);
    body.I32(variableIndex);
    body.CountedString(title);
    body.I32(static_cast<std::int32_t>(items.size()));
    for (const ComboItem& item : items) {
      body.CountedString(item.text);
      body.Value(item.value);
      body.TextLiterals(item.value);
    }
  });
}

// Items are read one by one, so a count larger than the file can hold fails at the end of the
// file instead of reserving memory for it.
void ComboField::ReadBody(RecordReader& in) {
  ClearItems();
  selectedIndex = in.I32();
  variableIndex = ReadVariableIndex(in);
  title = in.CountedString();
  const std::int32_t count = in.I32();
  if (!in.Failed() && count < 0) in.Fail();
  for (std::int32_t i = 0; i < count && !in.Failed(); ++i) {
    ComboItem item{in.CountedString(), EmptyCell()};
    in.Value(item.value, ValueSlot::ComboItem);
    if (!in.Failed()) items.push_back(std::move(item));
  }
}

void ComboField::AttachView(std::unique_ptr<FieldView> view) {
  Field::AttachView(std::move(view));
  std::vector<std::u16string> texts;
  for (const ComboItem& item : items) texts.push_back(item.text);
  view_->ShowItems(texts);
}

void ComboField::ClearInput() {
  picked_ = items.empty() ? -1 : 0;
  if (view_ != nullptr) view_->ShowSelection(picked_);
}

std::u16string ComboField::DisplayText() const {
  if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= items.size()) return {};
  return items[static_cast<std::size_t>(selectedIndex)].text;
}

bool ComboField::SetItemText(std::u16string_view itemText) {
  ClearItems();
  bool compiled = true;
  std::size_t start = 0;
  while (start < itemText.size()) {
    std::size_t end = itemText.find(kItemSeparator, start);
    if (end == std::u16string_view::npos) end = itemText.size();
    items.push_back(ParseItem(itemText.substr(start, end - start), compiled));
    start = end + kItemSeparator.size();
  }
  return compiled;
}

PrintedText ComboField::ItemText() const {
  PrintedText text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ComboItem& item = items[i];
    if (i > 0) text.text += kItemSeparator;
    text.text += item.text;
    if (item.value.type != ValueType::NoValue) {
      const PrintedText value = ValueToText(item.value);
      text.text += kValueSeparator;
      text.text += value.text;
      text.cut = text.cut || value.cut;
    }
  }
  return text;
}

int ComboField::FindItem(std::u16string_view text) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].text == text) return static_cast<int>(i);
  }
  return -1;
}

void ComboField::ClearItems() {
  for (ComboItem& item : items) ReleaseValue(item.value);
  items.clear();
}

// An index outside the items selects nothing. An item without a value gives its text; a
// formula item runs its own record once and the variable gets a copy of the result.
void ComboField::StoreSelection(std::int32_t index) {
  const bool inside = index >= 0 && static_cast<std::size_t>(index) < items.size();
  selectedIndex = inside ? index : -1;
  Variable* variable = BoundVariable();
  if (variable == nullptr) return;
  ReleaseValue(variable->value);
  if (!inside) return;
  ComboItem& item = items[static_cast<std::size_t>(index)];
  switch (item.value.type) {
    case ValueType::NoValue:
      MakeText(variable->value, item.text);
      break;
    case ValueType::Formula:
      StoreFormulaResult(*item.value.Record(), variable->value);
      break;
    default:
      CopyValue(item.value, variable->value);
      break;
  }
}

}  // namespace kavel
