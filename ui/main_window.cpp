// MainWindow: initialisation, layout, scrolling, command handling and destruction.
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <functional>

#include "document/calculator_commands.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "engine/interpreter.h"
#include "engine/pools.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/settings.h"
#include "ui/dialog_kit.h"
#include "ui/edit_calculator_dialog.h"
#include "ui/field_editors.h"
#include "ui/file_commands.h"
#include "ui/help_window.h"
#include "ui/insert_dialogs.h"
#include "ui/options_about.h"

namespace kavel {
namespace {

// A handheld-shaped first size: the form's lengths were made for a narrow screen.
constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 460;
constexpr int kDroppedListWidth = 90;
const QColor kBackground(229, 219, 150);
const QColor kButtonFace(181, 166, 98);
constexpr std::u16string_view kNumberSample = u"-123.40";

// The part of the window the fields scroll in; wheel turns go to the scroll bar.
class FormArea : public QWidget {
 public:
  explicit FormArea(QWidget* parent) : QWidget(parent) {}

  std::function<void(int)> resized;
  QPointer<QScrollBar> wheelTarget;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (resized) resized(event->size().height());
  }

  void wheelEvent(QWheelEvent* event) override {
    if (wheelTarget != nullptr && wheelTarget->isVisible()) {
      QCoreApplication::sendEvent(wheelTarget, event);
    }
  }
};

ScrollRequest RequestFor(int action, bool thumbHeld) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollRequest::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollRequest::LineDown;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollRequest::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollRequest::PageDown;
    case QAbstractSlider::SliderMove:
      return thumbHeld ? ScrollRequest::Other : ScrollRequest::ThumbReleased;
    default:
      return ScrollRequest::Other;
  }
}

bool CanBeRead(std::u16string_view path) {
  QFile file(ToQString(path));
  return file.open(QIODevice::ReadOnly);
}

void FocusFirstClearable(const Form& form) {
  for (const auto& field : form.fields) {
    if (field->IsClearable() && field->Control() != nullptr) {
      field->Control()->SetFocus();
      return;
    }
  }
}

}  // namespace

MainWindow::MainWindow(QString documentsFolder) : documentsFolder_(std::move(documentsFolder)) {}

int MainWindow::OnCreate() {
  dpi_ = LogicalDpi(Handle());
  Handle()->resize(Scaled(kWindowWidth, dpi_), Scaled(kWindowHeight, dpi_));
  BuildClientArea();
  PocketDialogSetup(*this, true, kMainMenu);
  Handle()->layout()->activate();
  clientHeight_ = fieldArea_->height();
  scrollPosition_ = 0;
  SetScrollRange();
  ClearPools();
  ResetInterpreter();
  OpenFirstCalculator();
  Recalculate(*calculator);
  return 1;
}

bool MainWindow::OnCommand(int id, int code, QWidget* control) {
  if (control != nullptr && code == kSelectionChanged) {
    ReadEveryField();
    return true;
  }
  const bool handled = RunCommand(id, code);
  FinishCommand();
  return handled;
}

bool MainWindow::OnMessage(QEvent& event) {
  if (event.type() == kDestroyMessage) {
    OnDestroyed();
    return true;
  }
  return HelpRequested(event, Handle());
}

void MainWindow::Layout() {
  TearDownControls();
  if (calculator == nullptr) return;
  Form& form = calculator->EnsureForm();
  form.reportError = [this] { ReportError(Handle()); };
  SetWindowText(calculator->title);
  WriteAppWndText(calculator->title);
  const FormLayout layout = ComputeFormLayout(Measure(form));
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    PlaceField(*form.fields[i], layout.fields[i]);
  }
  contentHeight_ = layout.contentHeight;
  scrollPosition_ = 0;
  SetScrollRange();
  for (const auto& field : form.fields) field->ShowValue();
  FocusFirstClearable(form);
}

// The client area: the field area and, beside it, the scroll bar, whose strip stays reserved
// while the form fits.
void MainWindow::BuildClientArea() {
  QWidget* client = ClientArea();
  QPalette colours = client->palette();
  colours.setColor(QPalette::Window, kBackground);
  colours.setColor(QPalette::Button, kButtonFace);
  client->setPalette(colours);
  client->setAutoFillBackground(true);

  auto* area = new FormArea(client);
  area->setAutoFillBackground(true);
  auto* bar = new QScrollBar(Qt::Vertical, client);
  bar->setFixedWidth(ScrollBarExtent(dpi_));
  bar->setTracking(false);
  bar->setSingleStep(kLineStep);
  QSizePolicy keepStrip = bar->sizePolicy();
  keepStrip.setRetainSizeWhenHidden(true);
  bar->setSizePolicy(keepStrip);
  area->resized = [this](int height) { OnClientResized(height); };
  area->wheelTarget = bar;
  QObject::connect(bar, &QScrollBar::actionTriggered, bar,
                   [this](int action) { OnScrollAction(action); });
  QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int value) { ScrollTo(value); });

  auto* row = new QHBoxLayout(client);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(area, 1);
  row->addWidget(bar);
  fieldArea_ = area;
  scrollBar_ = bar;
}

// The calculator of the last run when its file can be read, else the built-in one, which is
// saved at once. The document keeps the path the file was opened from.
void MainWindow::OpenFirstCalculator() {
  if (!startPath.empty() && CanBeRead(startPath)) {
    OpenCalculator(calculator, startPath);
  } else {
    OpenStandardCalculator(calculator, ToU16String(documentsFolder_));
  }
  Layout();
}

Form* MainWindow::ShownForm() const {
  return calculator != nullptr ? calculator->form.get() : nullptr;
}

bool MainWindow::RunCommand(int id, int code) {
  switch (id) {
    case kIdOk:
      if (code == kCloseCode) {
        Exit();
      } else if (code == 0 && ShownForm() != nullptr) {
        CommitInputs(*ShownForm(), ShownForm()->FocusedField());
      }
      return code == 0 || code == kCloseCode;
    case kCommandExit:
      Exit();
      return true;
    case kCommandClearField:
      ClearField();
      return true;
    case kCommandClearAllFields:
      ClearAllFields();
      return true;
    case kCommandOpen:
      OpenCommand(*this);
      return true;
    case kCommandNew:
      NewCommand(*this);
      return true;
    case kCommandCreateClone:
      CreateCloneCommand(*this);
      return true;
    case kCommandEdit:
      EditCalculatorCommand(*this);
      return true;
    case kCommandOptions:
      OptionsCommand(*this);
      return true;
    case kCommandAbout:
      AboutCommand(*this);
      return true;
    case kCommandInsertFunction:
      InsertFunctionInto(FocusedEdit(), this);
      return true;
    case kCommandInsertCharacter:
      InsertCharacterInto(FocusedEdit(), this);
      return true;
    default:
      if (const QString character = CommandCharacter(id); !character.isEmpty()) {
        if (QWidget* edit = FocusedEdit()) InsertAtCaret(edit, character);
        return true;
      }
      return false;
  }
}

// After every command: the Field menu follows the focused field, and the command's error is
// shown.
void MainWindow::FinishCommand() {
  if (closing_ || ShownForm() == nullptr) return;
  const Field* focused = ShownForm()->FocusedField();
  EnableMenuItem(kCommandClearField, focused != nullptr && focused->IsClearable());
  EnableMenuItem(kCommandInsertFunction, focused != nullptr && focused->AcceptsFunctionInsert());
  ReportError(Handle());
}

// A save that fails is shown before the window goes (the file on disk stays as it was); so is
// an error still pending, which would otherwise hide the save's own.
void MainWindow::Exit() {
  ReportError(Handle());
  if (calculator != nullptr) SaveBeforeLeaving(*calculator);
  ReportError(Handle());
  closing_ = true;
  DestroyWindow();
}

void MainWindow::ClearField() {
  Form* form = ShownForm();
  Field* focused = form != nullptr ? form->FocusedField() : nullptr;
  if (focused == nullptr) return;
  focused->ClearInput();
  focused->ReadControl();
  Recalculate(*calculator);
}

void MainWindow::ClearAllFields() {
  Form* form = ShownForm();
  if (form == nullptr) return;
  for (const auto& field : form->fields) {
    field->ClearInput();
    field->ReadControl();
  }
  Recalculate(*calculator);
}

// A combobox's new selection: every field is read, errors included, and the form recalculated;
// an error waits for the next command.
void MainWindow::ReadEveryField() {
  Form* form = ShownForm();
  if (form == nullptr) return;
  for (const auto& field : form->fields) field->ReadControl();
  Recalculate(*calculator);
}

// The edit line of the focused field, or none.
QWidget* MainWindow::FocusedEdit() const {
  Form* form = ShownForm();
  Field* focused = form != nullptr ? form->FocusedField() : nullptr;
  auto* control = focused != nullptr ? dynamic_cast<ChildControl*>(focused->Control()) : nullptr;
  return control != nullptr ? control->Handle() : nullptr;
}

void MainWindow::OnDestroyed() {
  if (calculator != nullptr) WriteLastCalc(calculator->path);
  TearDownControls();
  QCoreApplication::exit(0);
}

void MainWindow::TearDownControls() {
  if (Form* form = ShownForm()) {
    for (const auto& field : form->fields) field->DestroyControl();
  }
  if (fieldArea_ == nullptr) return;
  for (QWidget* child : fieldArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    delete child;
}

FormLayoutInput MainWindow::Measure(const Form& form) const {
  const QFont font = fieldArea_->font();
  FormLayoutInput input;
  input.dpi = dpi_;
  input.windowWidth = Handle()->width();
  input.scrollBarExtent = ScrollBarExtent(dpi_);
  input.numberExtent = TextExtent(font, kNumberSample);
  input.style = form.fieldsStyle;
  for (const auto& field : form.fields) {
    input.fields.push_back({!field->title.empty(), TextExtent(font, field->title)});
  }
  return input;
}

void MainWindow::PlaceField(Field& field, const FieldPlacement& placement) {
  if (placement.label) {
    const auto title = CutToWidth(fieldArea_->font(), field.title, placement.label->width());
    CreateStaticText(*fieldArea_, title, *placement.label,
                     placement.labelRightAligned ? Qt::AlignRight : Qt::AlignLeft);
  }
  field.AttachControl(MakeControl(field, placement.control));
}

// An edit line for input lines, the same made read-only for computed fields (which take no id),
// a drop-down list for comboboxes.
std::unique_ptr<ChildControl> MainWindow::MakeControl(Field& field, const QRect& rect) {
  ControlParams params{.rect = rect};
  std::unique_ptr<ChildControl> control;
  switch (field.Kind()) {
    case FieldKind::Combo:
      control = std::make_unique<ChildControl>();
      params.kind = ControlClass::DropDownList;
      params.droppedWidth = kDroppedListWidth;
      params.id = NextControlId();
      break;
    case FieldKind::Computed:
    case FieldKind::Input:
      control = std::make_unique<EditControl>();
      params.readOnly = field.Kind() == FieldKind::Computed;
      params.id = params.readOnly ? 0 : NextControlId();
      break;
  }
  control->sink = &field;
  CreateChild(*control, params, *this, *fieldArea_);
  return control;
}

void MainWindow::SetScrollRange() {
  const int maximum = std::max(0, contentHeight_ - clientHeight_);
  const QSignalBlocker quiet(scrollBar_);
  scrollBar_->setRange(0, maximum);
  scrollBar_->setPageStep(clientHeight_);
  scrollBar_->setValue(scrollPosition_);
  scrollBar_->setVisible(maximum > 0);
}

// The scroll bar has moved its thumb for the request; put it where the request's own step says.
void MainWindow::OnScrollAction(int action) {
  const int maximum = std::max(0, contentHeight_ - clientHeight_);
  const int move = ScrollDelta(RequestFor(action, scrollBar_->isSliderDown()), scrollPosition_,
                               maximum, clientHeight_, scrollBar_->sliderPosition());
  scrollBar_->setSliderPosition(scrollPosition_ + move);
}

void MainWindow::ScrollTo(int position) {
  const int move = position - scrollPosition_;
  if (move == 0) return;
  scrollPosition_ = position;
  fieldArea_->scroll(0, -move);
}

// A position beyond the new end would leave the top of the form out of reach: it is pulled back.
void MainWindow::OnClientResized(int height) {
  clientHeight_ = height;
  ScrollTo(std::min(scrollPosition_, std::max(0, contentHeight_ - clientHeight_)));
  SetScrollRange();
}

}  // namespace kavel
