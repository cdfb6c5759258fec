#include "ui/error_details.h"

#include "document/calculator.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "document/trial.h"
#include "engine/error_slot.h"
#include "engine/strings.h"
#include "formula/compiler.h"
#include "formula/hints.h"
#include "shell/controls.h"
#include "shell/qt_text.h"
#include "shell/window.h"
#include "ui/dialog_kit.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

// A logical that is also a field's name: the formula meant the field, which it cannot reach.
const Field* UnreachableFieldAt(Form& form, const FormulaToken& token) {
  if (token.kind != TokenKind::Logical) return nullptr;
  return FieldNamed(form, token.text);
}

// The field and the token the compile stopped at; a date/time literal that failed is named by
// the hint instead, as a typed value's is.
QString CompileErrorDetail(const Field& field, std::u16string_view text, std::int32_t position) {
  const ErrorSite site = SiteOf(text, static_cast<std::size_t>(std::max(position, 0)));
  const bool quoted = !site.at.text.empty() &&
                      TheErrorSlot().code != static_cast<std::int32_t>(Message::InvalidDateTime);
  QString detail = quoted ? Text(kFailedAtText).arg(SpokenTitle(field), ToQString(site.at.text))
                          : Text(kFailedFieldText).arg(SpokenTitle(field));
  for (const FormulaToken& token : {site.before, site.at}) {
    if (const Field* unreachable = UnreachableFieldAt(field.form, token)) {
      return detail + u'\n' +
             Text(kUnreachableFieldText).arg(ToQString(token.text), SpokenTitle(*unreachable));
    }
  }
  return detail;
}

// What the line of a field that failed on commit held, with how to mend it; a table's is the
// text of the cell whose edit failed, nothing for a combobox.
QString CommitErrorDetail(const Field& field) {
  if (const auto* input = As<InputField>(field))
    return ErrorDetail(*input, input->Input(), input->FailureHint());
  if (const auto* table = As<TableField>(field); table != nullptr && !table->PendingEdits().empty())
    return ErrorDetail(*table, table->PendingEdits().front().text, {});
  return ErrorDetail(field, {}, {});
}

}  // namespace

QString ErrorDetail(const Field& field, std::u16string_view text, std::u16string_view hint) {
  const ErrorSlot& slot = TheErrorSlot();
  // A rule's words name their field already.
  if (slot.code == 0 || static_cast<Message>(slot.code) == Message::InputRuleBroken) return {};
  const QString detail = IsCompileMessage(slot.code)
                             ? CompileErrorDetail(field, text, slot.position)
                             : Text(kFailedFieldText).arg(SpokenTitle(field));
  return hint.empty() ? detail : detail + u'\n' + ToQString(hint);
}

void NoteCommitFailure(const Form& form, const InputFailure& failure) {
  SetErrorDetail(CommitErrorDetail(*failure.field));
  for (const auto& field : form.fields) {
    auto* control = dynamic_cast<ChildControl*>(field->View());
    if (As<ComputedField>(*field) != nullptr && control != nullptr) {
      control->ShowOutOfDate(Text(kOutOfDateText));
    }
  }
}

QString TrialFailureText(const TrialFailure& failure) {
  const QString message = ToQString(MessageText(failure.message));
  if (failure.field == nullptr) return message;
  const QString label = failure.field->title.empty()
                            ? QStringLiteral("(%1):").arg(ToQString(FieldName(*failure.field)))
                            : ToQString(failure.field->title);
  return label + u' ' + message;
}

}  // namespace kavel
