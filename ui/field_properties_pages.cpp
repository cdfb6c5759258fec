/*
 * Builds the tab pages that edit a field's optional properties and writes them back in one go.
 * AddTo creates the pages the field's kind calls for, and the control pointers of a page that was
 * not made stay null, which the later methods test for. While the dialog is open, edits live in
 * the controls only; the code line drives both the preset list and the preview. Apply first reads
 * and checks everything into locals and assigns to the field's properties only when nothing has
 * failed. AddTo has to run before Apply, which uses the visibility and help controls without a
 * null test.
 */
#include "ui/field_properties_pages.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <string_view>

#include "document/field.h"
#include "document/field_kinds.h"
#include "document/input_field.h"
#include "document/trial.h"
#include "engine/conversion.h"
#include "engine/error_slot.h"
#include "engine/number_format.h"
#include "engine/strings.h"
#include "formula/value_text.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/window.h"
#include "ui/dialog_kit.h"
#include "ui/error_details.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

// In the order of their texts from kFirstPresetText; the codes are written with "." and ",", and
// show the locale's symbols.
constexpr std::array<std::u16string_view, 6> kPresetCodes = {
    u"", u"#,##0.00", u"$#,##0.00;-$#,##0.00", u"0.00%", u"0.00E+00", u"yyyy-mm-dd"};
// The list index just past the presets, 6 for six codes. It is also what a failed search of
// kPresetCodes yields as a distance, so an unmatched code lands on Custom without a special case.
constexpr int kCustomPreset = static_cast<int>(kPresetCodes.size());

// What a preview formats when the field holds no number.
constexpr double kSampleNumber = -1234.5678;

QString Caption() {
  return ToQString(StringResource(kApplicationNameId));
}

// A label's text as a message names it: without its mnemonic and closing colon.
QString LabelName(int textId) {
  QString name = Text(textId).remove(u'&');
  if (name.endsWith(u':')) name.chop(1);
  return name;
}

QVBoxLayout& PageColumn(QWidget& page) {
  auto* column = new QVBoxLayout(&page);
  return *column;
}

// Adding the control to the page's layout makes the page its parent. Apply and the Read methods
// rely on this when they pass parentWidget() as the tab page to show.
void AddLabelled(QVBoxLayout& column, int labelText, QWidget* control) {
  column.addWidget(BuddyLabel(labelText, control));
  column.addWidget(control);
}

// A bound as the field's values are typed, so that reading it back gives the same number.
QString BoundText(const Field& field, std::optional<double> bound) {
  // A missing bound is an empty line, which ReadBound turns back into a missing bound.
  if (!bound) return {};
  const auto* input = As<InputField>(field);
  const bool date = input != nullptr && input->kind == KindDateTime;
  const ValueCell cell = date ? DateTimeCell(*bound) : NumberCell(*bound);
  return ToQString(input != nullptr ? input->EditableText(cell).text : ValueToText(cell).text);
}

// Held to the text's length, since Qt does not move a cursor to a position outside the document:
// 12 in a text of 8 characters becomes 8.
void PlaceCaret(QPlainTextEdit& edit, int position) {
  QTextCursor caret = edit.textCursor();
  caret.setPosition(std::clamp(position, 0, static_cast<int>(edit.toPlainText().size())));
  edit.setTextCursor(caret);
}

}  // namespace

void FieldPropertiesPages::AddTo(QTabWidget& tabs) {
  tabs_ = &tabs;
  const FieldKindRow& kind = KindRow(field_.Kind());
  if (kind.showsFormat) tabs.addTab(FormatPage(), Text(kFormatTabText));
  if (kind.takesRules) tabs.addTab(RulesPage(), Text(kRulesTabText));
  tabs.addTab(ShownPage(), Text(kShownTabText));
}

// Kinds without rules give only the visibility condition; before AddTo the list is empty.
std::vector<QPlainTextEdit*> FieldPropertiesPages::FormulaEdits() const {
  std::vector<QPlainTextEdit*> edits;
  for (QPlainTextEdit* edit : {validWhen_, visibleWhen_}) {
    if (edit != nullptr) edits.push_back(edit);
  }
  return edits;
}

QWidget* FieldPropertiesPages::FormatPage() {
  auto* page = new QWidget;
  QVBoxLayout& column = PageColumn(*page);
  preset_ = new QComboBox;
  for (int preset = 0; preset < kCustomPreset; ++preset) preset_->addItem(Text(kFirstPresetText + preset));
  preset_->addItem(Text(kCustomPresetText));
  format_ = new QLineEdit(ToQString(field_.properties.format.Code()));
  preview_ = new QLabel;
  preview_->setWordWrap(true);
  preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  AddLabelled(column, kPresetLabelText, preset_);
  AddLabelled(column, kFormatLabelText, format_);
  column.addWidget(preview_);
  column.addStretch(1);
  // The activated signal comes only from a choice by the user, so the index that FollowCode sets
  // does not come back here as a chosen preset.
  QObject::connect(preset_, &QComboBox::activated, preset_, [this](int index) { ChoosePreset(index); });
  QObject::connect(format_, &QLineEdit::textChanged, format_, [this] { FollowCode(); });
  // The line got its text before textChanged was connected, so the first preset and preview have
  // to be set by hand.
  FollowCode();
  return page;
}

QWidget* FieldPropertiesPages::RulesPage() {
  const FieldProperties& properties = field_.properties;
  auto* page = new QWidget;
  QVBoxLayout& column = PageColumn(*page);
  min_ = new QLineEdit(BoundText(field_, properties.min));
  max_ = new QLineEdit(BoundText(field_, properties.max));
  for (QLineEdit* bound : {min_, max_}) bound->setPlaceholderText(Text(kBoundHintText));
  wholeNumber_ = new QCheckBox(Text(kWholeNumberText));
  wholeNumber_->setChecked(properties.wholeNumber);
  required_ = new QCheckBox(Text(kRequiredText));
  required_->setChecked(properties.required);
  validWhen_ = MultiLineEdit();
  validWhen_->setPlaceholderText(Text(kConditionHintText));
  // ShowIn also remembers whether the text was cut, which Apply asks for before it replaces the
  // stored formula.
  printedValidWhen_.ShowIn(*validWhen_, properties.validWhen.Text());
  invalidMessage_ = new QLineEdit(ToQString(properties.invalidMessage));
  AddLabelled(column, kMinimumLabelText, min_);
  AddLabelled(column, kMaximumLabelText, max_);
  column.addWidget(wholeNumber_);
  column.addWidget(required_);
  AddLabelled(column, kValidWhenLabelText, validWhen_);
  AddLabelled(column, kInvalidMessageLabelText, invalidMessage_);
  column.addStretch(1);
  return page;
}

QWidget* FieldPropertiesPages::ShownPage() {
  auto* page = new QWidget;
  QVBoxLayout& column = PageColumn(*page);
  visibleWhen_ = MultiLineEdit();
  visibleWhen_->setPlaceholderText(Text(kConditionHintText));
  printedVisibleWhen_.ShowIn(*visibleWhen_, field_.properties.visibleWhen.Text());
  help_ = new QPlainTextEdit(ToQString(field_.properties.help));
  // Tab leaves the help text for the next control instead of typing a tab character.
  help_->setTabChangesFocus(true);
  AddLabelled(column, kVisibleWhenLabelText, visibleWhen_);
  AddLabelled(column, kHelpLabelText, help_);
  return page;
}

// The preset that is the code, or Custom.
void FieldPropertiesPages::FollowCode() {
  const std::u16string code = ToU16String(format_->text());
  const auto preset = std::ranges::find(kPresetCodes, std::u16string_view(code));
  const QSignalBlocker quiet(preset_);
  // The distance from the first code is the list index: "0.00%" gives 3, while "0.000" is not
  // found and gives 6, Custom.
  preset_->setCurrentIndex(static_cast<int>(preset - kPresetCodes.begin()));
  ShowPreview();
}

void FieldPropertiesPages::ChoosePreset(int index) {
  // Custom has no code of its own, so choosing it leaves the line as it is.
  if (index < 0 || index >= kCustomPreset) return;
  // A changed text emits textChanged, and FollowCode then refreshes the preview.
  format_->setText(ToQString(kPresetCodes[static_cast<std::size_t>(index)]));
}

// The field's value in the code as it stands, or a sample number when the value is none.
void FieldPropertiesPages::ShowPreview() {
  const FormatCompileResult compiled = CompileNumberFormat(ToU16String(format_->text()));
  if (!compiled.format) {
    // Positions count from 0 but are shown from 1, so an error at the first character reads as 1.
    preview_->setText(Text(kFormatErrorText)
                          .arg(ToQString(compiled.error.message))
                          .arg(compiled.error.position + 1));
    return;
  }
  const ValueCell* value = FieldValue(field_);
  if (value != nullptr && value->IsNumeric()) {
    const std::optional<std::u16string> shown = FormatCell(*compiled.format, *value);
    preview_->setText(Text(kPreviewText).arg(ToQString(shown ? *shown : ValueToText(*value).text)));
    return;
  }
  // Both numbers go in with one arg call, which replaces in a single pass; a percent sign in the
  // first is then not taken for a placeholder.
  preview_->setText(Text(kSamplePreviewText)
                        .arg(ToQString(FormatNumber(kSampleNumber)),
                             ToQString(FormatNumberWith(*compiled.format, kSampleNumber))));
}

bool FieldPropertiesPages::Apply(QWidget* owner) {
  std::optional<double> min;
  std::optional<double> max;
  // RulesPage makes all its controls together, so this one pointer stands for the whole page.
  if (min_ != nullptr) {
    if (!ReadBound(*min_, kMinimumLabelText, min, owner)) return false;
    if (!ReadBound(*max_, kMaximumLabelText, max, owner)) return false;
    // Equal bounds pass, and a single bound is not compared: 5 and 5 are accepted, 5 and 4
    // refused.
    if (min && max && *min > *max) {
      Prompts().ShowMessage(owner, Text(kMinimumAboveMaximumText), QString(), Caption());
      ShowProblemAt(*min_->parentWidget(), *min_);
      return false;
    }
  }
  // Set works on a copy, because a formula further down may still fail and the field must then
  // keep its old format.
  FieldFormat format = field_.properties.format;
  if (format_ != nullptr) {
    if (const auto error = format.Set(ToU16String(format_->text()))) {
      Prompts().ShowMessage(owner,
                            Text(kFormatErrorText)
                                .arg(ToQString(error->message))
                                .arg(error->position + 1),
                            QString(), Caption());
      ShowProblemAt(*format_->parentWidget(), *format_);
      format_->setSelection(static_cast<int>(error->position), 1);
      return false;
    }
  }
  FieldFormula validWhen;
  FieldFormula visibleWhen;
  // The null test comes first, since a kind without rules has no such edit to look at.
  const bool keepValidWhen = validWhen_ == nullptr || printedValidWhen_.CutTextUnchanged(*validWhen_);
  const bool keepVisibleWhen = printedVisibleWhen_.CutTextUnchanged(*visibleWhen_);
  if (!keepValidWhen && !ReadFormula(*validWhen_, validWhen, owner)) return false;
  if (!keepVisibleWhen && !ReadFormula(*visibleWhen_, visibleWhen, owner)) return false;

  // Nothing from here on can return false, so the properties are taken together or not at all.
  FieldProperties& properties = field_.properties;
  properties.format = std::move(format);
  if (min_ != nullptr) {
    properties.min = min;
    properties.max = max;
    properties.wholeNumber = wholeNumber_->isChecked();
    properties.required = required_->isChecked();
    properties.invalidMessage = ToU16String(invalidMessage_->text());
  }
  if (!keepValidWhen) properties.validWhen = std::move(validWhen);
  if (!keepVisibleWhen) properties.visibleWhen = std::move(visibleWhen);
  properties.help = ToU16String(help_->toPlainText());
  return true;
}

// As the field reads numbers: through its format, grouped, or as a number or a date.
bool FieldPropertiesPages::ReadBound(QLineEdit& edit, int labelText, std::optional<double>& bound,
                                     QWidget* owner) {
  const std::u16string text = ToU16String(edit.text().trimmed());
  bound.reset();
  if (text.empty()) return true;
  bound = NumberAsShown(field_, text);
  if (bound) return true;
  SetError(Message::NumberExpected);
  SetErrorDetail(Text(kFailedFieldText).arg(LabelName(labelText)));
  ReportError(owner);
  ShowProblemAt(*edit.parentWidget(), edit);
  return false;
}

bool FieldPropertiesPages::ReadFormula(QPlainTextEdit& edit, FieldFormula& read, QWidget* owner) {
  const std::u16string text = ToU16String(edit.toPlainText());
  if (read.Set(text)) return true;
  // Copied before the error is reported, so that the caret does not depend on what reporting does
  // to the shared slot.
  const int position = TheErrorSlot().position;
  SetErrorDetail(ErrorDetail(field_, text));
  ReportError(owner);
  ShowProblemAt(*edit.parentWidget(), edit);
  PlaceCaret(edit, position);
  return false;
}

void FieldPropertiesPages::ShowProblemAt(QWidget& page, QWidget& control) {
  // The page comes to the front before the focus moves, so the control is in sight when it gets
  // it.
  if (tabs_ != nullptr) tabs_->setCurrentWidget(&page);
  control.setFocus(Qt::OtherFocusReason);
}

}  // namespace kavel
