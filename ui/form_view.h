// The open calculator's form as a column of labels and controls that scrolls and reflows with
// the window's width, and brings the focused field into view. The widgets are made in blocks of
// fields as they come near sight, so a form of thousands of fields starts, commits and paints
// as fast as one of a few screenfuls.
#pragma once

#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <vector>

#include "document/calculator.h"
#include "ui/layout.h"

class QLayout;

namespace kavel {

class ChildControl;
class Window;

class FormView {
 public:
  // The controls report their commands to the owner.
  explicit FormView(Window& owner) : owner_(owner) {}
  // The application's focus moves reach it no more: its widgets are about to go.
  ~FormView();
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  // The field area and, beside it, the scroll bar, whose strip stays reserved while the form
  // fits; the caller puts the row into its own layout.
  QLayout* Build(QWidget& parent, int dpi);
  // Takes the field area's height once the window's layout has placed it.
  void FitArea();
  // Re-creates the controls for the form, at its top; the first clearable field gets the focus.
  void Show(Form& form);
  // The placed widgets are forgotten first: focus moving off a control that goes must not find
  // a half-torn form.
  void TearDown();
  // From now on focus moves are not followed.
  void StopFollowingFocus();

  // The field whose control has the keyboard focus, or none; while a menu opened from the
  // keyboard has the focus, the field that had it before.
  Field* FocusedField() const;
  Field* FieldShownBy(const QWidget* control) const;
  // The edit line of the focused field, or none.
  QWidget* FocusedEdit() const;
  void FocusField(const Field& field);
  // The failing field gets the focus, with the caret at the error and no select-all when the
  // focus comes back after the message.
  void PlaceCaretAtError(const InputFailure& failure);
  // The focused field's label and control with the margin around them, scrolled into view; a
  // field taller than the window shows its top.
  void RevealFocusedField();
  // Fields shown or hidden since the last layout are laid out now rather than once the event
  // loop gets to it.
  void FollowVisibility();

  // Page keys scroll the form: true when the key was one of them.
  bool OnKey(const QKeyEvent& key);
  void ScrollByWheel(QWheelEvent& event);

  // Called after every focus move the form followed.
  std::function<void()> focusMoved;

  // The layout as it stands.
  int Dpi() const { return dpi_; }
  int ClientHeight() const { return clientHeight_; }
  int ContentHeight() const { return contentHeight_; }
  int ScrollPosition() const { return scrollPosition_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  QWidget* FieldArea() const { return fieldArea_; }

 private:
  // A field as the layout places it, and its widgets once its block is made.
  struct PlacedField {
    QPointer<QLabel> label;  // none for an empty title
    QPointer<QWidget> control;
    FieldMeasure title;        // as measured when the field was laid out
    FieldPlacement placement;  // in the form's coordinates, unscrolled
  };
  // Consecutive fields whose widgets are children of one widget, made together. A block spans the
  // rows from the end of the block before it to the start of the next, so the first one's
  // coordinates are the form's.
  struct Block {
    QPointer<QWidget> widget;  // none until made
    int top = 0;
    int bottom = 0;
  };

  bool Complete() const;
  FormLayoutInput LayoutInput(const Form& form, std::vector<FieldMeasure> titles) const;
  std::vector<FieldMeasure> MeasureTitles(const Form& form) const;
  void Lay(const FormLayout& layout);
  void MakeBlocksNear(const QRect& sight);
  void MakeBlockOf(const Field& field);
  void MakeBlock(std::size_t block);
  void ChainFocus(std::size_t block);
  void PlaceField(std::size_t index, QWidget& block);
  void MoveField(std::size_t index);
  std::unique_ptr<ChildControl> MakeControl(Field& field, QWidget& block);
  std::size_t IndexOf(const Field& field) const;
  bool ResultsShowOutOfDate() const;
  void FocusFirstClearable();
  void ReflowForVisibility();
  void Reflow();
  void FollowSight(const QRect& sight);
  void OnFocusMoved(QWidget* old, QWidget* now);

  int MaximumScroll() const;
  void SetScrollRange();
  void OnScrollAction(int action);
  void MoveFormTo(int position);
  void ScrollTo(int position);
  void OnResized();

  Window& owner_;
  Form* form_ = nullptr;  // the form shown, between Show and TearDown
  int dpi_ = 96;
  int clientHeight_ = 0;
  int contentHeight_ = 0;
  int scrollPosition_ = 0;
  bool reflowPending_ = false;  // a field was shown or hidden since the last reflow
  std::vector<PlacedField> placed_;  // in form order; complete only between layouts
  std::vector<Block> blocks_;
  QPointer<QWidget> fieldArea_;
  QPointer<QScrollBar> scrollBar_;
  QPointer<QWidget> controlBeforeMenu_;  // the focused control when a menu took the focus
  QMetaObject::Connection focusWatch_;  // the application's focus moves, followed by the form
};

}  // namespace kavel
