#include "ui/file_commands.h"

#include <QLabel>
#include <optional>

#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "engine/strings.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "ui/dialog_kit.h"
#include "ui/form_view.h"
#include "ui/open_calculator.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kHintInset = 10;

// The suggested name, when there is one, without its extension: the dialog adds it.
FileDialogRequest CalculatorFileRequest(const QString& suggested = {}) {
  return {Text(kFileDialogTitleText), Text(kCalculatorFilterText), DocumentsFolder(),
          QStringLiteral("ca"),
          suggested.isEmpty() ? QString() : suggested + QStringLiteral(".ca")};
}

// The path chosen in the save-file dialog, when the user did not cancel and, for a file that
// exists, agreed to replace it.
std::optional<std::u16string> ChooseNewPath(QWidget* owner, const QString& suggested = {}) {
  const std::optional<QString> path = ChooseSavePath(owner, CalculatorFileRequest(suggested));
  if (!path) return std::nullopt;
  return ToU16String(*path);
}

// Disabled, over the empty form; the next layout removes it with the controls.
void ShowNewCalculatorHint(const FormView& form) {
  QWidget* area = form.FieldArea();
  const int inset = Scaled(kHintInset, form.Dpi());
  const QRect rect(inset, inset, area->width() - 2 * inset, area->height() - 2 * inset);
  QWidget* hint = CreateStaticText(*area, AppText(kNewCalculatorHintText), rect, Qt::AlignLeft);
  if (auto* label = qobject_cast<QLabel*>(hint)) {
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
  }
  hint->setEnabled(false);  // in the form's disabled text colour, which still reads
}

}  // namespace

void OpenCommand(OpenedCalculator& open) {
  const std::optional<QString> path =
      Prompts().OpenFileName(open.PromptOwner(), CalculatorFileRequest());
  if (path) open.Open(ToU16String(*path));
}

void NewCommand(OpenedCalculator& open, FormView& form) {
  const std::optional<std::u16string> path = ChooseNewPath(open.PromptOwner());
  if (!path) return;
  open.New(*path);
  ShowNewCalculatorHint(form);
}

// The copy's name is suggested from the calculator's title.
void CreateCloneCommand(OpenedCalculator& open) {
  const QString copy = Text(kCopyNameText).arg(ToQString(open.Current()->title));
  const std::optional<std::u16string> path = ChooseNewPath(open.PromptOwner(), copy);
  if (path) open.CloneTo(*path);
}

}  // namespace kavel
