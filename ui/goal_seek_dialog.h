// GoalSeekDialog: a computed field, the value it should have and the input to change, optionally
// within a range; Seek searches on a trial and shows the answer or why there is none, Accept
// ends the dialog with the answer. Nothing changes in the calculator meanwhile.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavel {

class Calculator;
class Field;
class InputField;

class GoalSeekDialog : public QDialog {
 public:
  // The input's new text, as its line would show the value found.
  struct Found {
    InputField* input;
    std::u16string text;
  };

  GoalSeekDialog(Calculator& calculator, QWidget* owner);

  // The answer of the last search, while nothing chosen has changed since; none otherwise.
  const std::optional<Found>& Answer() const { return answer_; }

 private:
  void Seek();
  void Forget();
  void Show(const QString& text, bool found);

  Calculator& calculator_;
  std::vector<const Field*> results_;
  std::vector<InputField*> inputs_;
  QComboBox* goal_ = nullptr;
  QLineEdit* target_ = nullptr;
  QComboBox* by_ = nullptr;
  QLineEdit* low_ = nullptr;
  QLineEdit* high_ = nullptr;
  QLabel* outcome_ = nullptr;
  QPushButton* seek_ = nullptr;
  QPushButton* accept_ = nullptr;
  std::optional<Found> answer_;
};

}  // namespace kavel
