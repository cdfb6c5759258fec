/*
 * Runs two modal pickers, one for functions and one for single characters, and inserts the choice
 * into an edit. The function picker takes its rows from the function catalogue and keeps the
 * catalogue number with each list item; descriptions and the result are found through that number.
 * OnCreate builds and fills the controls, a change of category refills the list, and OnOK stores
 * the result before it ends the dialog. The recent functions and the last category are references
 * to the caller's data, so changes to them outlast the dialog, even a cancelled one.
 */
#include "ui/insert_dialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "engine/locale.h"
#include "engine/strings.h"
#include "functions/catalogue.h"
#include "shell/qt_text.h"
#include "shell/resources.h"
#include "ui/dialog_kit.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kCategoryCount = 10;  // "All" to "Database"
// Indexes 0 and 1 are handled as cases of their own; from 2 on, the index in the category box is
// compared directly with a catalogue row's category.
constexpr int kCategoryAll = 0;
constexpr int kCategoryRecent = 1;
constexpr std::size_t kArgsTextLimit = 60;
constexpr std::size_t kDescriptionLimit = 300;
constexpr std::size_t kCategoryNameLimit = 200;

// The characters of the commands between the decimal and the list separator, which are the
// locale's.
constexpr char16_t kOperatorCharacters[] = u"+-*/()";
constexpr int kCommandDecimalSeparator = CommandId(Command::InsertDecimalSeparator);
constexpr int kCommandListSeparator = CommandId(Command::InsertListSeparator);

struct FunctionLine {
  QString text;
  FunctionNumber number;
};

QString Limited(std::u16string_view text, std::size_t limit) {
  return ToQString(text.substr(0, std::min(text.size(), limit)));
}

// A row offers a line when it has a name and an evaluation.
std::optional<FunctionLine> LineFor(FunctionNumber number) {
  const FunctionEntry& row = FunctionCatalogue()[number];
  if (row.name.empty() || row.evaluator == nullptr) return std::nullopt;
  const QString args =
      row.argsHelpId != 0 ? Limited(StringResource(row.argsHelpId), kArgsTextLimit) : QString();
  // One arg call fills both places, so a percent sign in the name can't be taken for a
  // placeholder. Without argument help the line ends in "()".
  return FunctionLine{QStringLiteral("%1(%2)").arg(ToQString(row.name), args), number};
}

// The lines of a category other than the recent functions, sorted as the list shows them.
std::vector<FunctionLine> CategoryLines(int category) {
  std::vector<FunctionLine> lines;
  for (FunctionNumber number = 0; number < FunctionCatalogue().size(); ++number) {
    const int rowCategory = FunctionCatalogue()[number].category;
    // Text and information functions are left out of the full list; they show under their own
    // categories or among the recent ones.
    const bool offered = category == kCategoryAll
                             ? rowCategory != CategoryText && rowCategory != CategoryInformation
                             : rowCategory == category;
    if (!offered) continue;
    if (auto line = LineFor(number)) lines.push_back(*line);
  }
  std::ranges::stable_sort(lines, [](const FunctionLine& a, const FunctionLine& b) {
    return CompareIgnoringCase(ToU16String(a.text), ToU16String(b.text)) < 0;
  });
  return lines;
}

void AddLine(QListWidget& list, const FunctionLine& line, int row) {
  auto* item = new QListWidgetItem(line.text);
  // Sorting separates a row's position from its function, so OnOK and ShowDescription read the
  // number stored here.
  item->setData(Qt::UserRole, line.number);
  list.insertItem(row, item);
}

}  // namespace

// The entries before the found slot move one place right over it; a new number uses the last slot
// instead. In 5, 9, 2, 7, moving 2 gives 2, 5, 9, 7, while adding 4 gives 4, 5, 9, 2. The list
// must not be empty.
void MoveToFront(RecentFunctions& functions, std::int32_t number) {
  auto found = std::ranges::find(functions, number);
  if (found == functions.end()) found = functions.end() - 1;
  std::shift_right(functions.begin(), found + 1, 1);
  functions.front() = number;
}

InsertFunctionDialog::InsertFunctionDialog(FunctionChoices choices)
    : recent_(choices.recent), lastCategory_(choices.lastCategory) {}

void InsertFunctionDialog::OnCreate() {
  MoveToFront(recent_, kAverageFunction);
  QBoxLayout& column = ClientColumn(*this);
  categories_ = new QComboBox;
  for (int category = 0; category < kCategoryCount; ++category) {
    categories_->addItem(
        Limited(StringResource(kCategoryNameBaseId + category), kCategoryNameLimit));
  }
  functions_ = new QListWidget;
  description_ = new QLabel;
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* cancel = CommandButton(*this, kCancelButtonText, kIdCancel);
  column.addWidget(BuddyLabel(kCategoryLabelText, categories_));
  column.addWidget(categories_);
  column.addWidget(BuddyLabel(kFunctionLabelText, functions_));
  column.addWidget(functions_, 1);
  column.addWidget(description_);
  column.addWidget(cancel, 0, Qt::AlignRight);

  // A remembered category out of range is clamped, 12 to 9 and -3 to 0. The signals are connected
  // after this first fill, so the list is filled once and lastCategory_ changes only when another
  // category is picked.
  const int shown = std::clamp(lastCategory_, 0, kCategoryCount - 1);
  categories_->setCurrentIndex(shown);
  FillFunctions(shown);
  QObject::connect(categories_, &QComboBox::currentIndexChanged, categories_, [this](int index) {
    if (index < 0) return;
    FillFunctions(index);
    lastCategory_ = index;
  });
  QObject::connect(functions_, &QListWidget::currentRowChanged, functions_,
                   [this] { ShowDescription(); });
  QObject::connect(functions_, &QListWidget::itemDoubleClicked, functions_,
                   [this] { DispatchCommand(kIdOk, 0, nullptr); });
  functions_->setFocus(Qt::OtherFocusReason);
}

void InsertFunctionDialog::OnOK() {
  QListWidgetItem* chosen = functions_->currentItem();
  if (chosen == nullptr) {
    result = -1;
    EndDialog(kIdCancel);
    return;
  }
  result = chosen->data(Qt::UserRole).toInt();
  MoveToFront(recent_, result);
  EndDialog(kIdOk);
}

void InsertFunctionDialog::FillFunctions(int category) {
  functions_->setUpdatesEnabled(false);
  {
    // Clearing and filling would otherwise report row changes from a half-filled list. The
    // selection made in this block is silent too, which is why ShowDescription is called
    // explicitly at the end.
    const QSignalBlocker quiet(functions_);
    functions_->clear();
    if (category == kCategoryRecent) {
      // Each entry is inserted at row 0, so going from oldest to newest leaves the most recent
      // function on top. Numbers outside the catalogue are skipped before they can index it.
      for (auto entry = recent_.rbegin(); entry != recent_.rend(); ++entry) {
        if (*entry < 0 || *entry >= static_cast<std::int32_t>(FunctionCatalogue().size())) continue;
        if (auto line = LineFor(static_cast<FunctionNumber>(*entry)))
          AddLine(*functions_, *line, 0);
      }
    } else {
      for (const FunctionLine& line : CategoryLines(category)) {
        AddLine(*functions_, line, functions_->count());
      }
    }
    functions_->setCurrentRow(functions_->count() > 0 ? 0 : -1);
  }
  functions_->setUpdatesEnabled(true);
  ShowDescription();
}

// With no selection the description stays as it was.
void InsertFunctionDialog::ShowDescription() {
  const QListWidgetItem* selected = functions_->currentItem();
  if (selected == nullptr) return;
  const FunctionEntry& row = FunctionCatalogue()[selected->data(Qt::UserRole).toInt()];
  description_->setText(Limited(StringResource(row.descriptionId), kDescriptionLimit));
}

void InsertCharacterDialog::OnCreate() {
  QBoxLayout& column = ClientColumn(*this);
  characters_ = new QListWidget;
  for (const QChar character : Text(kInsertableCharactersText)) characters_->addItem(character);
  characters_->setCurrentRow(0);
  column.addWidget(characters_);
  QObject::connect(characters_, &QListWidget::itemDoubleClicked, characters_,
                   [this] { DispatchCommand(kIdOk, 0, nullptr); });
  characters_->setFocus(Qt::OtherFocusReason);
}

void InsertCharacterDialog::OnOK() {
  const QListWidgetItem* chosen = characters_->currentItem();
  if (chosen == nullptr) {
    EndDialog(kIdCancel);
    return;
  }
  // Each item was made from one character, so its text has a front.
  result = chosen->text().front();
  EndDialog(kIdOk);
}

QString CommandCharacter(int commandId) {
  const LocaleInfo& locale = TheLocaleInfo();
  if (commandId == kCommandDecimalSeparator) return QString(QChar(locale.decimalSeparator));
  if (commandId == kCommandListSeparator) return QString(QChar(locale.listSeparator));
  // The operators' ids follow the decimal separator's without a gap: with that at 40056, 40058
  // gives offset 1, the minus sign. The bound leaves out the array's terminating null.
  const int offset = commandId - kCommandDecimalSeparator - 1;
  if (offset < 0 || offset >= static_cast<int>(std::size(kOperatorCharacters)) - 1) return {};
  return QString(QChar(kOperatorCharacters[offset]));
}

bool InsertFunctionInto(QWidget* edit, Window* owner, FunctionChoices choices) {
  InsertFunctionDialog dialog(choices);
  if (DoModal(dialog, kInsertFunctionTemplate, owner) != kIdOk || edit == nullptr) return false;
  // The result is a valid index only after OK; a cancelled dialog can leave it at -1.
  const FunctionEntry& row = FunctionCatalogue()[dialog.result];
  InsertAtCaret(edit, ToQString(row.name) + QStringLiteral("()"), row.maxArgs > 0 ? 1 : 0);
  return true;
}

bool InsertCharacterInto(QWidget* edit, Window* owner) {
  InsertCharacterDialog dialog;
  if (DoModal(dialog, kInsertCharacterTemplate, owner) != kIdOk || edit == nullptr) return false;
  InsertAtCaret(edit, dialog.result);
  return true;
}

}  // namespace kavel
