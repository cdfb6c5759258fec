/*
 * Runs the open calculator's examples in a modal dialog, lists each with its outcome, and lets the
 * user add or delete them. ExamplesCommand opens the dialog inside ChangeForm; every button ends
 * in Run, which runs all examples again and rebuilds the list, the summary and the buttons' states
 * from the results. Result i belongs to example i, so a change to the examples has to be followed
 * by Run before the rows are read again. Changes go straight into the calculator between Begin and
 * End of the shared DesignChanges, which is also what Cancel uses to undo them.
 */
#include "ui/examples_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <utility>

#include "document/calculator.h"
#include "document/field.h"
#include "engine/strings.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "ui/dialog_kit.h"
#include "ui/open_calculator.h"
#include "ui/ui_texts.h"
#include "ui/undo_steps.h"

namespace kavel {
namespace {

constexpr int kRunCommand = 3;
constexpr int kAddCommand = 4;
constexpr int kDeleteCommand = 5;
// Past a few failing examples, the line says there are more.
constexpr qsizetype kNamedFailures = 5;

QString Quoted(const std::u16string& text) {
  return QStringLiteral("\"%1\"").arg(ToQString(text));
}

// Its name and whether it matches, or the first thing that does not.
QString RowText(const Example& example, const ExampleResult& result) {
  const QString name = ToQString(example.name);
  if (result.Passed()) return Text(kExampleMatchesText).arg(name);
  QString why;
  if (!result.problems.empty()) {
    why = ToQString(result.problems.front());
  } else {
    // A result that has not passed must hold a problem or a difference: front() needs one, and the
    // count below would wrap round from 0 - 1.
    const ExampleDifference& first = result.differences.front();
    why = Text(kExampleShowsText).arg(ToQString(first.field), Quoted(first.shown),
                                      Quoted(first.expected));
  }
  // The one named in the text is not counted again: one problem and two differences name the
  // problem and give 2 more.
  const std::size_t more = result.problems.size() + result.differences.size() - 1;
  if (more > 0) why = Text(kMoreFieldsText).arg(why).arg(more);
  return Text(kExampleFailsText).arg(name, why);
}

}  // namespace

// Cancel puts the calculator back with new fields: the focus goes back by its place in the form.
void ExamplesCommand(OpenedCalculator& open, const Field* focused) {
  open.ChangeForm([focused](Form& form, DesignChanges& changes) -> const Field* {
    // The place is looked up before the dialog runs, because after a Cancel the pointer may belong
    // to a field that is gone. With no focused field the search ends at form.fields.end(), the
    // index equals the size, and nullptr comes back.
    const auto place = std::ranges::find(form.fields, focused, &std::unique_ptr<Field>::get);
    const auto index = static_cast<std::size_t>(place - form.fields.begin());
    ExamplesDialog dialog(form.calculator, changes);
    DoModal(dialog, kExamplesTemplate);
    return index < form.fields.size() ? form.fields[index].get() : nullptr;
  });
}

QString ExamplesLine(const std::vector<ExampleResult>& results,
                     const std::vector<Example>& examples) {
  if (results.empty()) return {};
  const std::size_t passed = PassedCount(results);
  const QString line = Text(kExamplesLineText).arg(passed).arg(results.size());
  if (passed == results.size()) return line;
  QStringList failing;
  // Collects at most one name more than is shown, just to learn whether there are more. With 8
  // failing, six names are gathered and the sixth gives way to the ellipsis; with exactly 5, all
  // five stay and no ellipsis appears.
  for (std::size_t i = 0; i < results.size() && failing.size() <= kNamedFailures; ++i) {
    if (!results[i].Passed()) failing << ToQString(examples[i].name);
  }
  if (failing.size() > kNamedFailures) failing.back() = QStringLiteral("\u2026");
  return Text(kExamplesFailingText).arg(line, failing.join(QStringLiteral(", ")));
}

ExamplesDialog::ExamplesDialog(Calculator& calculator, DesignChanges& changes)
    : calculator_(calculator), changes_(changes) {
  offersCancel = true;
}

void ExamplesDialog::OnCreate() {
  QBoxLayout& column = ClientColumn(*this);
  list_ = new QListWidget;
  column.addWidget(BuddyLabel(kExamplesLabelText, list_));
  auto* listRow = new QHBoxLayout;
  auto* buttons = new QVBoxLayout;
  run_ = CommandButton(*this, kRunButtonText, kRunCommand);
  delete_ = CommandButton(*this, kDeleteButtonText, kDeleteCommand);
  buttons->addWidget(run_);
  buttons->addWidget(delete_);
  buttons->addStretch(1);
  listRow->addWidget(list_, 1);
  listRow->addLayout(buttons);
  column.addLayout(listRow, 1);
  summary_ = new QLabel;
  summary_->setWordWrap(true);
  column.addWidget(summary_);
  name_ = new QLineEdit;
  auto* addRow = new QHBoxLayout;
  addRow->addWidget(BuddyLabel(kNameLabelText, name_));
  addRow->addWidget(name_, 1);
  add_ = CommandButton(*this, kAddCurrentButtonText, kAddCommand);
  addRow->addWidget(add_);
  column.addLayout(addRow);
  name_->setText(FreeName());
  // Connected only once all the widgets exist, since UpdateButtons reads the list and the name and
  // sets all three buttons. The first Run below brings the buttons up to date for the name already
  // filled in.
  QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this] { UpdateButtons(); });
  QObject::connect(name_, &QLineEdit::textChanged, name_, [this] { UpdateButtons(); });
  Run(0);
  list_->setFocus(Qt::OtherFocusReason);
}

void ExamplesDialog::OnCancel() {
  // The examples are put back while the dialog is still running, so the calculator is restored by
  // the time DoModal returns.
  changes_.PutBackAll();
  EndDialog(kIdCancel);
}

bool ExamplesDialog::OnCommand(int id, int code, QWidget* control) {
  switch (id) {
    case kRunCommand: Run(list_->currentRow()); return true;
    case kAddCommand: AddCurrent(); return true;
    case kDeleteCommand: Delete(); return true;
    default: return Dialog::OnCommand(id, code, control);
  }
}

// Also serves after an add or a delete, which is why the row is only a wish: after the last of
// four rows is deleted, 3 is brought down to 2, and -1 becomes 0.
void ExamplesDialog::Run(int selected) {
  results_ = RunExamples(calculator_);
  list_->clear();
  for (std::size_t i = 0; i < results_.size(); ++i) {
    list_->addItem(RowText(calculator_.examples[i], results_[i]));
  }
  summary_->setText(ExamplesLine(results_, calculator_.examples));
  // An empty list is skipped because std::clamp must not be given an upper bound of -1 below its
  // lower bound of 0.
  if (list_->count() > 0) list_->setCurrentRow(std::clamp(selected, 0, list_->count() - 1));
  UpdateButtons();
}

// An example of that name is replaced once the user agrees.
void ExamplesDialog::AddCurrent() {
  const std::u16string name = ToU16String(name_->text().trimmed());
  if (name.empty()) return;
  // Points into the examples vector, so it holds only until that vector grows or shrinks; below,
  // it is used for the index and the replacement before anything else changes.
  Example* same = FindExample(calculator_.examples, name);
  if (same != nullptr &&
      !Prompts().AskYesNo(Handle(), Text(kReplaceExampleText).arg(ToQString(same->name)),
                          ToQString(StringResource(kApplicationNameId)))) {
    return;
  }
  // Recorded before Begin, so a calculator that cannot be recorded leaves the examples untouched
  // and no step in the history.
  RecordedExample made = RecordCommittedExample(calculator_, name);
  if (!made.example) {
    Prompts().ShowMessage(Handle(), ToQString(made.problem), {},
                          ToQString(StringResource(kApplicationNameId)));
    return;
  }
  changes_.Begin();
  Example recorded = std::move(*made.example);
  // Worked out before the push_back: a new example lands at the old size, a replaced one keeps its
  // place, and Run selects that row.
  const auto index = same != nullptr ? same - calculator_.examples.data()
                                     : static_cast<std::ptrdiff_t>(calculator_.examples.size());
  if (same != nullptr) *same = std::move(recorded);
  else calculator_.examples.push_back(std::move(recorded));
  changes_.End(Text(kAddExampleStepText).arg(ToQString(name)));
  // Asked for after the example is in, as it may have taken the very name that was on offer.
  name_->setText(FreeName());
  Run(static_cast<int>(index));
}

void ExamplesDialog::Delete() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(calculator_.examples.size())) return;
  changes_.Begin();
  // Copied out before the erase, since the step's text still needs the name afterwards.
  const QString name = ToQString(calculator_.examples[static_cast<std::size_t>(row)].name);
  calculator_.examples.erase(calculator_.examples.begin() + row);
  changes_.End(Text(kDeleteExampleStepText).arg(name));
  // The same row now holds the example that followed the deleted one, or Run falls back to the
  // last.
  Run(row);
}

void ExamplesDialog::UpdateButtons() {
  run_->setEnabled(list_->count() > 0);
  delete_->setEnabled(list_->currentRow() >= 0);
  add_->setEnabled(!name_->text().trimmed().isEmpty());
}

// "Example 3": the first number no example's name has.
QString ExamplesDialog::FreeName() const {
  // Counting starts one past the number of examples: with only Example 1 and Example 3 present, 3
  // is tried first, is taken, and 4 is offered. The loop ends because a finite list cannot use up
  // every number.
  for (std::size_t number = calculator_.examples.size() + 1;; ++number) {
    const QString name = Text(kExampleNameText).arg(number);
    if (FindExample(calculator_.examples, ToU16String(name)) == nullptr) return name;
  }
}

}  // namespace kavel
