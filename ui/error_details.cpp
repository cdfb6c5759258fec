#include "ui/error_details.h"

#include "document/calculator.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/input_field.h"
#include "document/trial.h"
#include "engine/error_slot.h"
#include "engine/strings.h"
#include "formula/scanner.h"
#include "shell/controls.h"
#include "shell/qt_text.h"
#include "shell/window.h"
#include "ui/dialog_kit.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

// The messages that the scanner and the compiler give at a position in the formula.
bool IsCompileError(std::int32_t code) {
  switch (static_cast<Message>(code)) {
    case Message::UnexpectedEnd:
    case Message::UnexpectedCharacter:
    case Message::NumberOutOfBounds:
    case Message::UnexpectedToken:
    case Message::FewArguments:
    case Message::TooManyArguments:
    case Message::OpenParenMissing:
    case Message::CloseParenMissing:
    case Message::UnterminatedString:
    case Message::RedundantCloseParen:
    case Message::UnknownName:
      return true;
    default:
      return false;
  }
}

struct Token {
  std::u16string_view text;
  TokenKind kind = TokenKind::End;
};

// The token the compiler stopped at and the one before it, read again as it read them. A token
// that the scanner refuses is its first character (the bad one).
struct ErrorSite {
  Token before;
  Token at;
};

ErrorSite SiteOf(std::u16string_view text, std::size_t position) {
  ErrorSite site;
  FormulaScanner scanner;
  scanner.Begin(text, text.starts_with(u'=') ? 1 : 0);
  for (;;) {
    scanner.Next();
    const auto start = static_cast<std::size_t>(scanner.TokenStart());
    const Token token{text.substr(start, static_cast<std::size_t>(scanner.Position()) - start),
                      scanner.Kind()};
    if (scanner.Kind() == TokenKind::End || start >= position) {
      site.at = token;
      if (token.text.empty() && position < text.size()) site.at.text = text.substr(position, 1);
      return site;
    }
    site.before = token;
  }
}

// A function's name, a keyword or a logical that is also a field's name: the formula meant
// the field, which it cannot reach.
const Field* UnreachableFieldAt(Form& form, const Token& token) {
  if (token.kind != TokenKind::FunctionName && token.kind != TokenKind::Keyword &&
      token.kind != TokenKind::Logical) {
    return nullptr;
  }
  return FieldNamed(form, token.text);
}

QString CompileErrorDetail(const Field& field, std::u16string_view text, std::int32_t position) {
  const ErrorSite site = SiteOf(text, static_cast<std::size_t>(std::max(position, 0)));
  QString detail = site.at.text.empty()
                       ? Text(kFailedFieldText).arg(SpokenTitle(field))
                       : Text(kFailedAtText).arg(SpokenTitle(field), ToQString(site.at.text));
  for (const Token& token : {site.before, site.at}) {
    if (const Field* unreachable = UnreachableFieldAt(field.form, token)) {
      return detail + u'\n' +
             Text(kUnreachableFieldText).arg(ToQString(token.text), SpokenTitle(*unreachable));
    }
  }
  return detail;
}

// What the line of a field that failed on commit held; nothing for a combobox.
std::u16string_view InputText(const Field& field) {
  const auto* input = As<InputField>(field);
  return input != nullptr ? std::u16string_view(input->Input()) : std::u16string_view();
}

}  // namespace

QString ErrorDetail(const Field& field, std::u16string_view text) {
  const ErrorSlot& slot = TheErrorSlot();
  // A rule's words name their field already.
  if (slot.code == 0 || static_cast<Message>(slot.code) == Message::InputRuleBroken) return {};
  if (!IsCompileError(slot.code)) return Text(kFailedFieldText).arg(SpokenTitle(field));
  return CompileErrorDetail(field, text, slot.position);
}

void NoteCommitFailure(const Form& form, const InputFailure& failure) {
  SetErrorDetail(ErrorDetail(*failure.field, InputText(*failure.field)));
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
