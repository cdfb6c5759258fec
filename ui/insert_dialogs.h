// InsertFunctionDialog and InsertCharacterDialog, the RecentFunctions they keep up to date, and
// the insertion of their choice into an edit.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

#include "functions/catalogue.h"
#include "shell/settings.h"
#include "shell/window.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace kavel {

inline constexpr int kInsertFunctionTemplate = 129;
inline constexpr int kInsertCharacterTemplate = 181;
inline constexpr int kAverageFunction = 5;

// A function as Insert Function lists it, its name and argument text ("Pmt(rate, nper, pv, fv,
// type)"), and its description.
QString FunctionSignature(FunctionNumber number);
QString FunctionDescription(FunctionNumber number);

// Puts the number first; the others keep their order, the last drops out when it is new.
void MoveToFront(RecentFunctions& functions, std::int32_t number);

// What Insert Function keeps up to date, handed in by whoever keeps it: the recent functions
// (stored between runs) and the category shown last (for the next opening).
struct FunctionChoices {
  RecentFunctions& recent;
  int& lastCategory;
};

// The functions by category, with their argument texts and descriptions. Ends with 1 and the
// chosen function, moved to the front of the recent functions, or with 2.
class InsertFunctionDialog : public Dialog {
 public:
  explicit InsertFunctionDialog(FunctionChoices choices);

  void OnCreate() override;
  void OnOK() override;

  std::int32_t result = -1;

 private:
  void FillFunctions(int category);
  void ShowDescription();

  RecentFunctions& recent_;
  int& lastCategory_;
  QComboBox* categories_ = nullptr;
  QListWidget* functions_ = nullptr;
  QLabel* description_ = nullptr;
};

// One of 27 punctuation and operator characters. Ends with 1 and the chosen character, or 2.
class InsertCharacterDialog : public Dialog {
 public:
  void OnCreate() override;
  void OnOK() override;

  QChar result;

 private:
  QListWidget* characters_ = nullptr;
};

// The character that commands 40056 to 40063 insert (the locale's decimal and list separators
// for the first and the last), or an empty text for any other id.
QString CommandCharacter(int commandId);

// Run the dialog over the owner and insert its choice at the caret of the edit (an edit line or
// a multi-line edit): a function as a call with its arguments' names to type over (InsertCall).
// False when the dialog was cancelled.
bool InsertFunctionInto(QWidget* edit, Window* owner, FunctionChoices choices);
bool InsertCharacterInto(QWidget* edit, Window* owner);

}  // namespace kavel
