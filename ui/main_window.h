// MainWindow: the open calculator's form as a column of labels and controls that scrolls, the
// Calculator and Field menus, and the commands that commit, clear and leave; the main window's
// template, menu and command ids.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <memory>
#include <string>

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

  // Opens the calculator of the start path, or builds the built-in one, lays it out and
  // recalculates. An error of this load waits for the user's first command.
  int OnCreate() override;
  // The OK command reaches OnCommand.
  void OnOK() override {}
  bool OnCommand(int id, int code, QWidget* control) override;
  bool OnMessage(QEvent& event) override;

  // Re-creates every control for the open calculator, or only tears the old ones down when
  // there is none; the form is back at its top.
  void Layout();

  std::unique_ptr<Calculator> calculator;
  std::u16string startPath;  // from LastCalc, before the window is made

  // The layout as it stands.
  int Dpi() const { return dpi_; }
  int ClientHeight() const { return clientHeight_; }
  int ContentHeight() const { return contentHeight_; }
  int ScrollPosition() const { return scrollPosition_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  QWidget* FieldArea() const { return fieldArea_; }

 private:
  void BuildClientArea();
  void OpenFirstCalculator();
  Form* ShownForm() const;

  bool RunCommand(int id, int code);
  void FinishCommand();
  void Exit();
  void ClearField();
  void ClearAllFields();
  void ReadEveryField();
  QWidget* FocusedEdit() const;
  void OnDestroyed();

  void TearDownControls();
  FormLayoutInput Measure(const Form& form) const;
  void PlaceField(Field& field, const FieldPlacement& placement);
  std::unique_ptr<ChildControl> MakeControl(Field& field, const QRect& rect);

  void SetScrollRange();
  void OnScrollAction(int action);
  void ScrollTo(int position);
  void OnClientResized(int height);

  QString documentsFolder_;
  int dpi_ = 96;
  int clientHeight_ = 0;
  int contentHeight_ = 0;
  int scrollPosition_ = 0;
  bool closing_ = false;  // set by Exit: the window is going, no command is finished any more
  QPointer<QWidget> fieldArea_;
  QPointer<QScrollBar> scrollBar_;
};

}  // namespace kavel
