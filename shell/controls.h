// The controls the program creates for fields: each is the view of its field, to which it
// reports the user's edits; edit lines also select their text on focus and report Enter. A
// control is named after its field's title for screen readers, described by its help, and
// announces a changed value. A result too long for its line shows its beginning, cut with an
// ellipsis, and its whole text in the tooltip.
#pragma once

#include <QPalette>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/field_view.h"
#include "shell/window.h"

class QComboBox;
class QLabel;
class QKeyEvent;
class QLineEdit;

namespace kavel {

class Field;

enum class ControlClass { Edit, DropDownList };

struct ControlParams {
  ControlClass kind = ControlClass::Edit;
  QRect rect;
  int id = 0;
  bool readOnly = false;
  int droppedWidth = 0;  // the least width of a drop-down list's list
  QString help;          // the field's help: tooltip and accessible description
};

// Edit operations apply to an edit line and list operations to a drop-down list; on any other
// control they do nothing. The owner sees each key press first, as a dialog does with its
// controls' keys; a wheel turned over a drop-down list that does not have the focus goes to the
// owner and never changes the selection.
class ChildControl : public Window, public FieldView {
 public:
  // Its field is being destroyed: nothing the widget does as it goes reaches the field.
  ~ChildControl() override { field = nullptr; }
  bool OnMessage(QEvent& event) override;
  void ShowText(std::u16string_view text) override { ShowInput(text, text); }
  // While it has the focus an input line shows the text, else the formatted value.
  void ShowInput(std::u16string_view text, std::u16string_view formatted) override;
  void ShowTextUnchanged() override { ShowUpToDate(); }
  void ShowItems(std::span<const std::u16string> texts) override;
  void ShowSelection(int index) override;
  void ShowVisible(bool) override;

  // A value that a failed commit left behind is greyed, and described so to screen readers,
  // until the next value is shown.
  void ShowOutOfDate(const QString& description);
  bool ShowsOutOfDate() const { return upToDatePalette_.has_value(); }
  // The field's help, as tooltip and accessible description.
  void ShowHelp(const QString& help);

  void SelectAll();
  void SetCaret(int position);
  void SetFocus();
  bool HasFocus() const;

  Field* field = nullptr;  // hears of every change of the text or the selection
  int id = 0;
  Window* owner = nullptr;  // gets the control's commands
  // Told when the field comes or goes, for the form to lay itself out again.
  std::function<void()> visibilityChanged;

 protected:
  QLineEdit* Edit() const;
  QComboBox* List() const;
  // What an input line shows: its text while it has the focus, else the formatted value.
  void ShowEditing(bool editing);

 private:
  bool LeaveToMenu(QKeyEvent& key) const;
  void ShowUpToDate();

  void Display(const QString& shown);
  void OnEdited(const QString& text);

  std::optional<QPalette> upToDatePalette_;  // the line's own colours, while it shows out of date
  QString help_;  // the accessible description while the value is up to date
  bool editedSinceShown_ = false;  // the user typed since the line was last shown
  QString text_;       // what the line holds: the pending input
  QString formatted_;  // what it shows without the focus; the user's edits are shown as typed
  friend void CreateChild(ChildControl&, const ControlParams&, Window&, QWidget&);
};

// Selects its whole text when it gets the focus, unless it is read-only or the select-all
// switch is off. The Enter key's release, when the key went down here, is reported to the owner:
// with the field from a line the user types into, as the OK command from a read-only one.
class EditControl : public ChildControl {
 public:
  bool OnMessage(QEvent& event) override;
  // What gaining the focus does, for a commit that leaves the focus where it was.
  void OnFocusGained();

 private:
  bool OnEnterReleased();

  bool enterDown_ = false;
};

// On at start; a commit that moves the focus to a failing field switches it off so that the
// caret placed there survives the next focus gain, which switches it on again.
void SetSelectAllOnFocus(bool on);

// 1000 first, counting up for the whole run.
int NextControlId();

// Creates the control's widget on the parent, visible, and puts the object behind it; a
// drop-down list's new selections reach the owner as commands.
void CreateChild(ChildControl& control, const ControlParams& params, Window& owner, QWidget& parent);
// A static text, visible, with no object behind it; the parent owns it.
QLabel* CreateStaticText(QWidget& parent, std::u16string_view text, const QRect& rect,
                          Qt::Alignment alignment);

// The label names the control: screen readers tie them together, and an "&" in the title then
// has to be doubled to stay visible (ShowLabelText does that).
void LabelControl(QLabel* label, QWidget* control);
void ShowLabelText(QLabel& label, std::u16string_view text);
// What a title says without the colon that ends most titles, or the field's name when it has
// none: the name a screen reader gives the field's control.
QString SpokenTitle(const Field& field);

}  // namespace kavel
