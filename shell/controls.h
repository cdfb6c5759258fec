// The controls the program creates for fields: ChildControl (the object behind a control, which
// its field works through and which reports to its sink), EditControl (an edit line that reports
// focus changes and the Enter key), CreateChild, CreateStaticText, NextControlId, DefaultSink.
#pragma once

#include <QRect>
#include <string>
#include <string_view>

#include "document/field_control.h"
#include "shell/window.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kavel {

enum class ControlClass { Edit, DropDownList };

struct ControlParams {
  ControlClass kind = ControlClass::Edit;
  QRect rect;
  int id = 0;
  bool readOnly = false;
  int droppedWidth = 0;  // the least width of a drop-down list's list
};

// The sink of a control that has no owner yet: it ignores everything.
ControlSink& DefaultSink();

// Edit operations apply to an edit line and list operations to a drop-down list; on any other
// control they do nothing. The owner sees each key press first, as a dialog does with its
// controls' keys; a wheel turned over a drop-down list that does not have the focus goes to the
// owner and never changes the selection.
class ChildControl : public Window, public FieldControl {
 public:
  bool OnMessage(QEvent& event) override;
  std::u16string Text() const override;
  void SetText(std::u16string_view text) override;
  void SelectAll() override;
  void SetCaret(int position) override;
  void SetFocus() override;
  bool HasFocus() const override;
  void SetItems(std::span<const std::u16string> texts) override;
  int SelectedIndex() const override;
  void SetSelectedIndex(int index) override;

  ControlSink* sink = &DefaultSink();
  int id = 0;
  Window* owner = nullptr;  // gets the control's commands

 protected:
  QLineEdit* Edit() const;
  QComboBox* List() const;
};

// Reports focus changes to its sink, and the Enter key's release when the key went down here;
// Enter that the sink takes is reported to the owner with kEnterHandled, Enter that it leaves
// alone becomes the owner's OK command.
class EditControl : public ChildControl {
 public:
  bool OnMessage(QEvent& event) override;

 private:
  bool OnEnterReleased();

  bool enterDown_ = false;
};

// 1000 first, counting up for the whole run.
int NextControlId();

// Creates the control's widget on the parent, visible, and puts the object behind it; a
// drop-down list's new selections reach the owner as commands. The result of OnCreate.
int CreateChild(ChildControl& control, const ControlParams& params, Window& owner, QWidget& parent);
// A static text, visible, with no object behind it; the parent owns it.
QLabel* CreateStaticText(QWidget& parent, std::u16string_view text, const QRect& rect,
                          Qt::Alignment alignment);

}  // namespace kavel
