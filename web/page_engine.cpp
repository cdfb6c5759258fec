// The engine of a published page: a WebAssembly module (a WASI reactor) that the page's script
// drives through the small C interface below. It holds one calculator read from .ca bytes and
// gives each field a view that remembers what the field shows, so the page shows exactly what the
// window's controls would. Texts travel as web/page_exchange.h says.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "document/examples.h"
#include "document/explanation.h"
#include "document/combo_field.h"
#include "document/field.h"
#include "document/field_view.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "engine/error_slot.h"
#include "engine/locale_data.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "engine/variables.h"
#include "web/page_exchange.h"
#include "web/page_interface.h"

namespace kavel {
namespace {

// What the field last told its control.
class RecordingView final : public FieldView {
 public:
  void ShowText(std::u16string_view text) override { text_ = formatted_ = text; }
  void ShowInput(std::u16string_view text, std::u16string_view formatted) override {
    text_ = text;
    formatted_ = formatted;
  }
  void ShowItems(std::span<const std::u16string> texts) override {
    items_.assign(texts.begin(), texts.end());
  }
  void ShowSelection(int index) override { selection_ = index; }

  const std::u16string& Text() const { return text_; }
  const std::u16string& Formatted() const { return formatted_; }
  const std::vector<std::u16string>& Items() const { return items_; }
  int Selection() const { return selection_; }

 private:
  std::u16string text_;
  std::u16string formatted_;
  std::vector<std::u16string> items_;
  int selection_ = -1;
};

struct Page {
  std::unique_ptr<Calculator> calculator;
  std::vector<RecordingView*> views;  // owned by their fields, one per field in form order
  std::int32_t errorPosition = 0;
  std::u16string hint;  // what the last failed commit's message adds
  Explanation explanation;  // the last one asked for
  std::vector<ExampleResult> examples;  // what the examples gave when last run
};

Page& ThePage() {
  static Page page;
  return page;
}

std::u16string_view In(std::int32_t length) {
  static std::u16string text;
  text = FromUtf8(Written(length));
  return text;
}

// The pending error's message, the error cleared.
std::int32_t AnswerPendingError() {
  ThePage().errorPosition = TheErrorSlot().position;
  const std::u16string message = ErrorMessage(TheErrorSlot());
  ClearError();
  return Answer(message);
}

Field* FieldAt(std::int32_t index) {
  const Page& page = ThePage();
  if (!page.calculator || index < 0 ||
      static_cast<std::size_t>(index) >= page.calculator->form->fields.size()) {
    return nullptr;
  }
  return page.calculator->form->fields[static_cast<std::size_t>(index)].get();
}

const TableField* TableAt(std::int32_t index) {
  const Field* field = FieldAt(index);
  return field != nullptr ? As<TableField>(*field) : nullptr;
}

bool HasCell(const TableField* table, std::int32_t row, std::int32_t column) {
  return table != nullptr && row >= 0 && row < table->Cells().Rows() && column >= 0 &&
         column < table->Cells().Columns();
}

const RecordingView* ViewAt(std::int32_t index) {
  return FieldAt(index) != nullptr ? ThePage().views[static_cast<std::size_t>(index)] : nullptr;
}

const ExplanationLine* LineAt(std::int32_t line) {
  const std::vector<ExplanationLine>& lines = ThePage().explanation.lines;
  return line >= 0 && static_cast<std::size_t>(line) < lines.size()
             ? &lines[static_cast<std::size_t>(line)]
             : nullptr;
}

}  // namespace
}  // namespace kavel

using namespace kavel;

// The regional settings as LocaleInfoToText wrote them: 1 when they could be read.
KAVEL_EXPORT(kp_use_locale) std::int32_t kp_use_locale(std::int32_t length) {
  const std::optional<LocaleInfo> info = LocaleInfoFromText(Written(length));
  if (!info) return 0;
  UseLocaleInfo(*info);
  return 1;
}

// Reads a .ca file's bytes and recalculates: the number of fields, or -1 with the message at
// kp_text.
KAVEL_EXPORT(kp_load) std::int32_t kp_load(std::int32_t length) {
  Page& page = ThePage();
  page.views.clear();
  page.explanation = {};
  page.examples.clear();
  page.calculator.reset();
  page.calculator = CalculatorFromBytes(Written(length));
  if (!page.calculator) {
    AnswerPendingError();
    return -1;
  }
  Form& form = *page.calculator->form;
  for (const auto& field : form.fields) {
    auto view = std::make_unique<RecordingView>();
    page.views.push_back(view.get());
    field->AttachView(std::move(view));
  }
  Recalculate(*page.calculator);
  ClearError();  // a cycle is reported again by the first commit
  return static_cast<std::int32_t>(form.fields.size());
}

// 0 automatic, 1 one line, 2 two lines.
KAVEL_EXPORT(kp_fields_style) std::int32_t kp_fields_style() {
  return ThePage().calculator ? static_cast<std::int32_t>(ThePage().calculator->form->fieldsStyle)
                              : 0;
}

// The field's FieldKind; kPageNoField for no field.
KAVEL_EXPORT(kp_kind) std::int32_t kp_kind(std::int32_t index) {
  const Field* field = FieldAt(index);
  return field != nullptr ? static_cast<std::int32_t>(field->Kind()) : kPageNoField;
}

KAVEL_EXPORT(kp_title) std::int32_t kp_title(std::int32_t index) {
  const Field* field = FieldAt(index);
  return Answer(field != nullptr ? std::u16string_view(field->title) : u"");
}

KAVEL_EXPORT(kp_name) std::int32_t kp_name(std::int32_t index) {
  const Field* field = FieldAt(index);
  const Variable* variable = field != nullptr ? field->BoundVariable() : nullptr;
  return Answer(variable != nullptr ? std::u16string_view(variable->name) : u"");
}

// The field's help text, for the hint line under its control.
KAVEL_EXPORT(kp_help) std::int32_t kp_help(std::int32_t index) {
  const Field* field = FieldAt(index);
  return Answer(field != nullptr ? std::u16string_view(field->properties.help) : u"");
}

// 1 while the field is shown, 0 while its visibleWhen hides it.
KAVEL_EXPORT(kp_visible) std::int32_t kp_visible(std::int32_t index) {
  const Field* field = FieldAt(index);
  return field != nullptr && field->visible ? 1 : 0;
}

// The text an input line or computed field shows.
KAVEL_EXPORT(kp_shown) std::int32_t kp_shown(std::int32_t index) {
  const RecordingView* view = ViewAt(index);
  return Answer(view != nullptr ? std::u16string_view(view->Text()) : u"");
}

// What an input line shows while it is not being edited: its value in the field's format (the
// text itself without one); a computed field's text.
KAVEL_EXPORT(kp_formatted) std::int32_t kp_formatted(std::int32_t index) {
  const RecordingView* view = ViewAt(index);
  return Answer(view != nullptr ? std::u16string_view(view->Formatted()) : u"");
}

KAVEL_EXPORT(kp_item_count) std::int32_t kp_item_count(std::int32_t index) {
  const RecordingView* view = ViewAt(index);
  return view != nullptr ? static_cast<std::int32_t>(view->Items().size()) : 0;
}

KAVEL_EXPORT(kp_item) std::int32_t kp_item(std::int32_t index, std::int32_t item) {
  const RecordingView* view = ViewAt(index);
  if (view == nullptr || item < 0 || static_cast<std::size_t>(item) >= view->Items().size()) {
    return Answer(u"");
  }
  return Answer(view->Items()[static_cast<std::size_t>(item)]);
}

KAVEL_EXPORT(kp_selection) std::int32_t kp_selection(std::int32_t index) {
  const RecordingView* view = ViewAt(index);
  return view != nullptr ? view->Selection() : -1;
}

// The field bound to the name in the buffer (letter case ignored), or kPageNoField.
KAVEL_EXPORT(kp_find) std::int32_t kp_find(std::int32_t length) {
  if (!ThePage().calculator) return kPageNoField;
  const Form& form = *ThePage().calculator->form;
  const Field* field = FieldNamed(*ThePage().calculator->form, In(length));
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (form.fields[i].get() == field) return static_cast<std::int32_t>(i);
  }
  return kPageNoField;
}

// The combobox item whose text is in the buffer, or -1.
KAVEL_EXPORT(kp_find_item) std::int32_t kp_find_item(std::int32_t index, std::int32_t length) {
  Field* field = FieldAt(index);
  const ComboField* combo = field != nullptr ? As<ComboField>(*field) : nullptr;
  return combo != nullptr ? combo->FindItem(In(length)) : -1;
}

// A table's rows and columns; 0 for a field that is no table.
KAVEL_EXPORT(kp_table_rows) std::int32_t kp_table_rows(std::int32_t index) {
  const TableField* table = TableAt(index);
  return table != nullptr ? table->Cells().Rows() : 0;
}

KAVEL_EXPORT(kp_table_columns) std::int32_t kp_table_columns(std::int32_t index) {
  const TableField* table = TableAt(index);
  return table != nullptr ? table->Cells().Columns() : 0;
}

KAVEL_EXPORT(kp_column_name) std::int32_t kp_column_name(std::int32_t index, std::int32_t column) {
  const TableField* table = TableAt(index);
  if (table == nullptr || column < 0 || column >= table->Cells().Columns()) return Answer(u"");
  return Answer(table->Cells().ColumnNames()[static_cast<std::size_t>(column)]);
}

// What a cell shows (an edit not yet committed, else its value), as the window's grid shows it.
KAVEL_EXPORT(kp_cell) std::int32_t kp_cell(std::int32_t index, std::int32_t row, std::int32_t column) {
  const TableField* table = TableAt(index);
  return Answer(HasCell(table, row, column) ? table->CellText(row, column) : u"");
}

// 1 for a number or a date, which stand on the right.
KAVEL_EXPORT(kp_cell_numeric) std::int32_t kp_cell_numeric(std::int32_t index, std::int32_t row,
                                                           std::int32_t column) {
  const TableField* table = TableAt(index);
  return HasCell(table, row, column) && table->Cells().Cell(row, column).IsNumeric() ? 1 : 0;
}

// The cell whose edit a commit could not take: its row and column, or -1.
KAVEL_EXPORT(kp_failed_row) std::int32_t kp_failed_row(std::int32_t index) {
  const TableField* table = TableAt(index);
  return table != nullptr && !table->PendingEdits().empty() ? table->PendingEdits().front().row : -1;
}

KAVEL_EXPORT(kp_failed_column) std::int32_t kp_failed_column(std::int32_t index) {
  const TableField* table = TableAt(index);
  return table != nullptr && !table->PendingEdits().empty() ? table->PendingEdits().front().column : -1;
}

KAVEL_EXPORT(kp_edit_cell) void kp_edit_cell(std::int32_t index, std::int32_t row, std::int32_t column,
                                             std::int32_t length) {
  Field* field = FieldAt(index);
  auto* table = field != nullptr ? As<TableField>(*field) : nullptr;
  if (HasCell(table, row, column)) table->EditCell(row, column, std::u16string(In(length)));
}

// The user's edits, as the controls report them.
KAVEL_EXPORT(kp_edit) void kp_edit(std::int32_t index, std::int32_t length) {
  if (Field* field = FieldAt(index)) field->EditText(In(length));
}

KAVEL_EXPORT(kp_pick) void kp_pick(std::int32_t index, std::int32_t item) {
  if (Field* field = FieldAt(index)) field->PickItem(item);
}

// Commits every field's input, the focused field's (or none: kPageNoField) first. Answers
// kPageCommitted when all went well, the failing field's index, or kPageFailedInNoField for an
// error of no field (a circular reference); on a failure the message is at kp_text, the position
// in the field's text at kp_error_position and what the message adds to say what to do at
// kp_hint.
KAVEL_EXPORT(kp_commit) std::int32_t kp_commit(std::int32_t focused) {
  Page& page = ThePage();
  page.hint.clear();
  if (!page.calculator) return kPageCommitted;
  Form& form = *page.calculator->form;
  ClearError();
  const std::optional<InputFailure> failure = CommitInputs(form, FieldAt(focused));
  if (!ErrorPending()) return kPageCommitted;
  if (const auto* input = failure ? As<InputField>(*failure->field) : nullptr) {
    page.hint = input->FailureHint();
  }
  AnswerPendingError();
  if (!failure) return kPageFailedInNoField;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (form.fields[i].get() == failure->field) {
      page.errorPosition = failure->position;
      return static_cast<std::int32_t>(i);
    }
  }
  return kPageFailedInNoField;
}

KAVEL_EXPORT(kp_error_position) std::int32_t kp_error_position() { return ThePage().errorPosition; }

// The last failed commit's hint at kp_text: the names close to an unknown one, how a date was
// read; empty when it has none.
KAVEL_EXPORT(kp_hint) std::int32_t kp_hint() {
  return Answer(ThePage().hint);
}

// The field's explanation as the calculator holds it now: its number of lines, the last of them
// counting the lines left out when there are more; kp_explain_line answers a line's text and
// kp_explain_depth its depth, 0 for the field's own formula.
KAVEL_EXPORT(kp_explain) std::int32_t kp_explain(std::int32_t index) {
  Page& page = ThePage();
  const Field* field = FieldAt(index);
  page.explanation = field != nullptr ? Explain(*field) : Explanation{};
  if (page.explanation.linesLeft > 0) {
    page.explanation.lines.push_back({0, MoreLinesText(page.explanation.linesLeft)});
  }
  return static_cast<std::int32_t>(page.explanation.lines.size());
}

KAVEL_EXPORT(kp_explain_line) std::int32_t kp_explain_line(std::int32_t line) {
  const ExplanationLine* found = LineAt(line);
  return Answer(found != nullptr ? std::u16string_view(found->text) : u"");
}

KAVEL_EXPORT(kp_explain_depth) std::int32_t kp_explain_depth(std::int32_t line) {
  const ExplanationLine* found = LineAt(line);
  return found != nullptr ? found->depth : 0;
}

// Runs the calculator's examples from the calculator as it stands, the page's inputs untouched:
// their number. kp_example_passed answers 1 for one that matched, kp_example_name its name.
KAVEL_EXPORT(kp_examples) std::int32_t kp_examples() {
  Page& page = ThePage();
  page.examples = page.calculator ? RunExamples(*page.calculator) : std::vector<ExampleResult>{};
  return static_cast<std::int32_t>(page.examples.size());
}

KAVEL_EXPORT(kp_example_passed) std::int32_t kp_example_passed(std::int32_t example) {
  const std::vector<ExampleResult>& results = ThePage().examples;
  if (example < 0 || static_cast<std::size_t>(example) >= results.size()) return 0;
  return results[static_cast<std::size_t>(example)].Passed() ? 1 : 0;
}

KAVEL_EXPORT(kp_example_name) std::int32_t kp_example_name(std::int32_t example) {
  const Page& page = ThePage();
  if (!page.calculator || example < 0 ||
      static_cast<std::size_t>(example) >= page.examples.size()) {
    return Answer(u"");
  }
  return Answer(page.calculator->examples[static_cast<std::size_t>(example)].name);
}
