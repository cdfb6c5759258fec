// MainWindow: the open calculator's form as a column of labels and controls that scrolls and
// reflows with the window's width, the Calculator and Field menus, and the commands that commit,
// clear and leave; the main window's template, menu and command ids.
#pragma once

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "shell/window.h"
#include "ui/layout.h"

namespace kavel {

class ChildControl;
class Field;

inline constexpr int kMainWindowTemplate = 108;
inline constexpr int kMainMenu = 106;

inline constexpr int kCommandExit = 40024;
inline constexpr int kCommandInsertFunction = 40045;
inline constexpr int kCommandAbout = 40068;
inline constexpr int kCommandOpen = 40075;
inline constexpr int kCommandNew = 40076;
inline constexpr int kCommandEdit = 40077;
inline constexpr int kCommandClearField = 40078;
inline constexpr int kCommandCreateClone = 40093;
inline constexpr int kCommandClearAllFields = 40094;
inline constexpr int kCommandOptions = 40128;

class MainWindow : public Dialog {
 public:
  explicit MainWindow(QString documentsFolder);
  ~MainWindow() override;

  // Opens the calculator of the start path, or builds the built-in one, lays it out and
  // recalculates. The window takes its size and place of the last run.
  int OnCreate() override;
  // The OK command reaches OnCommand.
  void OnOK() override {}
  bool OnCommand(int id, int code, QWidget* control) override;
  // Page keys and the wheel scroll the form, F1 asks for help; the window sees its controls'
  // keys first.
  bool OnMessage(QEvent& event) override;

  // Re-creates every control for the open calculator, or only tears the old ones down when
  // there is none; the form is back at its top.
  void Layout();
  // Shows the calculator in the file instead of the open one, which is saved first unless its
  // own file could not be read; an error is shown at once.
  void OpenCalculatorFile(std::u16string_view path);
  // The form's controls go; called before the calculator is replaced.
  void TearDownControls();
  // The controls go before another calculator takes the open one's place. When another program
  // changed the open calculator's file and the user keeps that file, the calculator goes too,
  // unsaved, so that the replacement does not save it over the file.
  void LeaveCalculator();
  // The field whose control has the keyboard focus, or none; while a menu opened from the
  // keyboard has the focus, the field that had it before.
  Field* FocusedField() const;
  // Gives the field's control the keyboard focus.
  void FocusField(const Field& field);

  std::unique_ptr<Calculator> calculator;
  std::u16string startPath;  // from LastCalc or the command line, before the window is made
  // The start path was named by the user: a file there that cannot be read is reported rather
  // than replaced by the built-in calculator.
  bool startPathGiven = false;

  // The layout as it stands.
  int Dpi() const { return dpi_; }
  int ClientHeight() const { return clientHeight_; }
  int ContentHeight() const { return contentHeight_; }
  int ScrollPosition() const { return scrollPosition_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  QWidget* FieldArea() const { return fieldArea_; }
  // Over a calculator whose file could not be read: the ways on.
  QWidget* ReadErrorNotice() const { return notice_; }

 private:
  // A field's widgets as the window placed them.
  struct PlacedField {
    QPointer<QLabel> label;  // none for an empty title
    QPointer<QWidget> control;
    FieldMeasure title;  // as measured when the field was placed
  };

  void BuildClientArea();
  void OpenFirstCalculator();
  void OpenStandard();
  Form* ShownForm() const;

  bool RunCommand(int id, int code);
  void Commit(Field* focused);
  Field* FieldShownBy(const QWidget* control) const;
  void FinishCommand();
  void UpdateFieldMenu();
  void SaveCommittedInput();
  bool KeepsChangedFile(int question);
  void ReloadCalculator();
  void Exit();
  void ClearField();
  void ClearAllFields();
  void ReadEveryField();
  QWidget* FocusedEdit() const;
  void OnDestroyed();

  FormLayoutInput LayoutInput(const Form& form, std::vector<FieldMeasure> titles) const;
  std::vector<FieldMeasure> MeasureTitles(const Form& form) const;
  PlacedField PlaceField(Field& field, const FieldMeasure& title, const FieldPlacement& placement);
  void MoveField(const Field& field, PlacedField& placed, const FieldPlacement& placement);
  std::unique_ptr<ChildControl> MakeControl(Field& field, const QRect& rect);
  void Reflow();
  void FollowSight(const QRect& sight);

  void OnFocusMoved(QWidget* old, QWidget* now);
  void RevealFocusedField();
  bool OnKey(const QKeyEvent& key);
  void ScrollByWheel(QWheelEvent& event);

  int MaximumScroll() const;
  void SetScrollRange();
  void OnScrollAction(int action);
  void MoveFormTo(int position);
  void ScrollTo(int position);
  void OnClientResized();

  QString documentsFolder_;
  int dpi_ = 96;
  int clientHeight_ = 0;
  int contentHeight_ = 0;
  int scrollPosition_ = 0;
  bool closing_ = false;  // set by Exit: the window is going, no command is finished any more
  std::vector<PlacedField> placed_;  // in form order; complete only between layouts
  QPointer<QWidget> fieldArea_;
  QPointer<QScrollBar> scrollBar_;
  QPointer<QWidget> notice_;
  QPointer<QWidget> controlBeforeMenu_;  // the focused control when a menu took the focus
  QMetaObject::Connection focusWatch_;  // the application's focus moves, followed by the form
};

}  // namespace kavel
