// MainWindow: initialisation, layout, scrolling, command handling and destruction.
#include "ui/main_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <utility>

#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "engine/error_slot.h"
#include "engine/engine_reset.h"
#include "engine/interpreter.h"
#include "engine/pools.h"
#include "engine/strings.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/settings.h"
#include "ui/dialog_kit.h"
#include "ui/edit_calculator_dialog.h"
#include "ui/error_details.h"
#include "ui/field_editors.h"
#include "ui/file_commands.h"
#include "ui/help_window.h"
#include "ui/insert_dialogs.h"
#include "ui/options_about.h"
#include "ui/publish_command.h"
#include "ui/read_error_notice.h"
#include "ui/ui_texts.h"
#include "ui/what_if.h"

namespace kavel {
namespace {

// A handheld-shaped first size: the form's lengths were made for a narrow screen. The least
// size still shows a label column beside the narrowest control and a few fields.
constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 460;
constexpr int kMinimumWidth = 240;
constexpr int kMinimumHeight = 200;
constexpr int kDroppedListWidth = 90;
const QColor kBackground(229, 219, 150);
const QColor kButtonFace(181, 166, 98);
constexpr std::u16string_view kNumberSample = u"-123.40";

// The part of the window the fields scroll in: it reports its new size and the wheel turned
// over it.
class FormArea : public QWidget {
 public:
  explicit FormArea(QWidget* parent) : QWidget(parent) {}

  std::function<void()> resized;
  std::function<void(QWheelEvent&)> wheeled;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (resized) resized();
  }

  void wheelEvent(QWheelEvent* event) override {
    if (wheeled) wheeled(*event);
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

bool IsMenu(const QWidget* widget) {
  return qobject_cast<const QMenuBar*>(widget) != nullptr ||
         qobject_cast<const QMenu*>(widget) != nullptr;
}

bool CanBeRead(std::u16string_view path) {
  return FileStream::OpenForReading(path) != nullptr;
}

void UpdateOnlyInSight(QWidget* widget, const QRect& sight) {
  if (widget == nullptr) return;
  const bool inSight = widget->geometry().intersects(sight);
  if (widget->updatesEnabled() != inSight) widget->setUpdatesEnabled(inSight);
}

ChildControl* ControlOf(const Field& field) {
  return dynamic_cast<ChildControl*>(field.View());
}

void FocusFirstClearable(const Form& form) {
  for (const auto& field : form.fields) {
    if (ChildControl* control = ControlOf(*field); field->IsClearable() && control != nullptr) {
      control->SetFocus();
      return;
    }
  }
}

// The failing field gets the focus, with the caret at the error and no select-all when the
// focus comes back after the message.
void PlaceCaretAtError(const InputFailure& failure) {
  ChildControl* control = ControlOf(*failure.field);
  if (control != nullptr) control->SetFocus();
  SetSelectAllOnFocus(false);
  if (control != nullptr) control->SetCaret(failure.position);
}

}  // namespace

MainWindow::MainWindow(QString documentsFolder) : documentsFolder_(std::move(documentsFolder)) {}

// The base class destroys the widgets, and a focused one moves the focus as it goes: by then
// this part of the window is gone and must hear no more of it.
MainWindow::~MainWindow() { QObject::disconnect(focusWatch_); }

int MainWindow::OnCreate() {
  dpi_ = LogicalDpi(Handle());
  Handle()->setMinimumSize(Scaled(kMinimumWidth, dpi_), Scaled(kMinimumHeight, dpi_));
  if (!Handle()->restoreGeometry(ReadWindowGeometry())) {
    Handle()->resize(Scaled(kWindowWidth, dpi_), Scaled(kWindowHeight, dpi_));
  }
  BuildClientArea();
  SetUpDialogFrame(*this, true, kMainMenu);
  Handle()->layout()->activate();
  clientHeight_ = fieldArea_->height();
  scrollPosition_ = 0;
  SetScrollRange();
  ResetEngine(ResetKeeps::PendingError);
  OpenFirstCalculator();
  Recalculate(*calculator);
  return 1;
}

bool MainWindow::OnCommand(int id, int code, QWidget* control) {
  if (control != nullptr && code == kSelectionChanged) {
    ReadEveryField();
    SaveCommittedInput();
    return true;
  }
  if (control != nullptr && code == kEnterHandled) {  // Enter in an input line
    Commit(FieldShownBy(control));
    SaveCommittedInput();
    FinishCommand();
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
  if (HelpRequested(event, Handle())) return true;
  switch (event.type()) {
    case QEvent::KeyPress:
      return OnKey(static_cast<QKeyEvent&>(event));
    case QEvent::Wheel:
      ScrollByWheel(static_cast<QWheelEvent&>(event));
      return true;
    default:
      return false;
  }
}

void MainWindow::Layout() {
  TearDownControls();
  if (calculator == nullptr) return;
  Form& form = calculator->EnsureForm();
  SetWindowText(calculator->title);
  WriteAppWndText(calculator->title);
  notice_->setVisible(calculator->readIncompletely);
  const FormLayoutInput input = LayoutInput(form, MeasureTitles(form));
  const FormLayout layout = ComputeFormLayout(input);
  scrollPosition_ = 0;
  placed_.reserve(form.fields.size());
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    placed_.push_back(PlaceField(*form.fields[i], input.fields[i], layout.fields[i]));
  }
  contentHeight_ = layout.contentHeight;
  SetScrollRange();
  FollowSight(fieldArea_->rect());
  for (const auto& field : form.fields) field->ShowValue();
  FocusFirstClearable(form);
}

void MainWindow::OpenCalculatorFile(std::u16string_view path) {
  if (closing_) return;
  ReportError(Handle());  // an earlier error would hide this one's
  LeaveCalculator();
  OpenCalculator(calculator, path);
  WriteLastCalc(calculator->path);
  Layout();
  Recalculate(*calculator);
  FinishCommand();
}

// The client area: a notice that shows only over a calculator that could not be read, then the
// field area and, beside it, the scroll bar, whose strip stays reserved while the form fits.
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
  area->resized = [this] { OnClientResized(); };
  area->wheeled = [this](QWheelEvent& event) { ScrollByWheel(event); };
  QObject::connect(bar, &QScrollBar::actionTriggered, bar,
                   [this](int action) { OnScrollAction(action); });
  QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int value) { ScrollTo(value); });
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, area,
                                 [this](QWidget* old, QWidget* now) { OnFocusMoved(old, now); });

  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // A calculator read only in part is never saved over its file: the notice says so and offers
  // another calculator instead.
  notice_ = CreateReadErrorNotice(
      *client, dpi_,
      {.open = [this] { DispatchCommand(kCommandOpen, 0, nullptr); },
       .create = [this] { DispatchCommand(kCommandNew, 0, nullptr); },
       .standard = [this] { OpenStandard(); }});
  column->addWidget(notice_);
  auto* row = new QHBoxLayout;
  row->addWidget(area, 1);
  row->addWidget(bar);
  column->addLayout(row, 1);
  fieldArea_ = area;
  scrollBar_ = bar;
}

// The calculator named at start when its file can be read (or when the user named it: then its
// error is shown), else the built-in one, which is saved at once. The document keeps the path
// the file was opened from.
void MainWindow::OpenFirstCalculator() {
  if (!startPath.empty() && (startPathGiven || CanBeRead(startPath))) {
    OpenCalculator(calculator, startPath);
  } else {
    OpenStandardCalculator(calculator, ToU16String(documentsFolder_));
  }
  Layout();
}

void MainWindow::OpenStandard() {
  if (closing_) return;
  ReportError(Handle());
  LeaveCalculator();
  OpenStandardCalculator(calculator, ToU16String(documentsFolder_));
  WriteLastCalc(calculator->path);
  Layout();
  Recalculate(*calculator);
  FinishCommand();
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
        Commit(FocusedField());
        SaveCommittedInput();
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
    case kCommandPublishWebPage:
      PublishWebPageCommand(*this);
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
    case kCommandGoalSeek:
      GoalSeekCommand(calculator.get(), Handle(), [this] { Commit(nullptr); SaveCommittedInput(); });
      return true;
    case kCommandPlot:
      PlotCommand(calculator.get(), Handle());
      return true;
    default:
      if (const QString character = CommandCharacter(id); !character.isEmpty()) {
        if (QWidget* edit = FocusedEdit()) InsertAtCaret(edit, character);
        return true;
      }
      return false;
  }
}

// The focused field is read first. After a commit that succeeded, its line is selected as when
// it gets the focus.
void MainWindow::Commit(Field* focused) {
  Form* form = ShownForm();
  if (form == nullptr) return;
  if (const std::optional<InputFailure> failure = CommitInputs(*form, focused)) {
    NoteCommitFailure(*form, *failure);
    return PlaceCaretAtError(*failure);
  }
  if (auto* edit = focused != nullptr ? dynamic_cast<EditControl*>(focused->View()) : nullptr) {
    edit->OnFocusGained();
  }
}

Field* MainWindow::FieldShownBy(const QWidget* control) const {
  const Form* form = ShownForm();
  if (form == nullptr) return nullptr;
  for (const auto& field : form->fields) {
    if (ChildControl* shown = ControlOf(*field); shown != nullptr && shown->Handle() == control) {
      return field.get();
    }
  }
  return nullptr;
}

Field* MainWindow::FocusedField() const {
  const Form* form = ShownForm();
  if (form == nullptr) return nullptr;
  for (const auto& field : form->fields) {
    if (ChildControl* control = ControlOf(*field); control != nullptr && control->HasFocus()) {
      return field.get();
    }
  }
  return IsMenu(QApplication::focusWidget()) ? FieldShownBy(controlBeforeMenu_) : nullptr;
}

void MainWindow::FocusField(const Field& field) {
  if (ChildControl* control = ControlOf(field)) control->SetFocus();
}

// After every command: a field that failed is brought into view, the Field menu follows the
// focused field, and the command's error is shown.
void MainWindow::FinishCommand() {
  if (closing_ || ShownForm() == nullptr) return;
  if (ErrorPending()) RevealFocusedField();
  UpdateFieldMenu();
  ReportError(Handle());
}

void MainWindow::UpdateFieldMenu() {
  const Field* focused = FocusedField();
  EnableMenuItem(kCommandClearField, focused != nullptr && focused->IsClearable());
  EnableMenuItem(kCommandInsertFunction, focused != nullptr && focused->AcceptsFunctionInsert());
  EnableMenuItem(kCommandGoalSeek, OffersWhatIf(ShownForm()));
  EnableMenuItem(kCommandPlot, OffersWhatIf(ShownForm()));
}

// Committed input is on disk at once, so a crash cannot take it; a commit that failed changed
// nothing worth keeping. A calculator whose file could not be read is never saved over it. The
// results are painted first: writing and syncing the file takes longer than showing them.
void MainWindow::SaveCommittedInput() {
  if (calculator == nullptr || ErrorPending()) return;
  QCoreApplication::sendPostedEvents(Handle(), QEvent::UpdateRequest);
  if (!KeepsChangedFile(kReloadChangedFileText)) {
    SaveBeforeLeaving(*calculator);
    return;
  }
  // The control that committed may still be handling its key or selection: the form is
  // replaced once that is done.
  QTimer::singleShot(0, Handle(), [this] { ReloadCalculator(); });
}

// Asks, as editors do, when another program changed the file since it was loaded or saved here:
// true when the user keeps that file rather than saving the calculator over it. A calculator that
// is never saved over its file has nothing to ask.
bool MainWindow::KeepsChangedFile(int question) {
  if (calculator == nullptr || calculator->readIncompletely || !FileChangedOnDisk(*calculator)) {
    return false;
  }
  const QString text = Text(question).arg(ToQString(calculator->path));
  return Prompts().AskYesNo(Handle(), text, ToQString(StringResource(kApplicationNameId)));
}

// The file as the other program left it, in place of the calculator shown, which is not saved.
void MainWindow::ReloadCalculator() {
  if (closing_ || calculator == nullptr) return;
  const std::u16string path = calculator->path;
  TearDownControls();
  DestroyCalculator(calculator);
  OpenCalculator(calculator, path);
  Layout();
  Recalculate(*calculator);
  FinishCommand();
}

void MainWindow::LeaveCalculator() {
  const bool keep = KeepsChangedFile(kKeepChangedFileText);
  TearDownControls();
  if (keep) DestroyCalculator(calculator);
}

// A save that fails is shown before the window goes (the file on disk stays as it was); so is
// an error still pending, which would otherwise hide the save's own.
void MainWindow::Exit() {
  if (closing_) return;
  ReportError(Handle());
  if (calculator != nullptr && !KeepsChangedFile(kKeepChangedFileText)) {
    SaveBeforeLeaving(*calculator);
  }
  ReportError(Handle());
  closing_ = true;
  DestroyWindow();
}

void MainWindow::ClearField() {
  Field* focused = FocusedField();
  if (focused == nullptr) return;
  focused->ClearInput();
  focused->ReadInput();
  Recalculate(*calculator);
  SaveCommittedInput();
}

void MainWindow::ClearAllFields() {
  Form* form = ShownForm();
  if (form == nullptr) return;
  for (const auto& field : form->fields) {
    field->ClearInput();
    field->ReadInput();
  }
  Recalculate(*calculator);
  SaveCommittedInput();
}

// A combobox's new selection: every field is read, errors included, and the form recalculated;
// an error waits for the next command.
void MainWindow::ReadEveryField() {
  Form* form = ShownForm();
  if (form == nullptr) return;
  for (const auto& field : form->fields) field->ReadInput();
  Recalculate(*calculator);
}

// The edit line of the focused field, or none.
QWidget* MainWindow::FocusedEdit() const {
  const Field* focused = FocusedField();
  const ChildControl* control = focused != nullptr ? ControlOf(*focused) : nullptr;
  return control != nullptr ? control->Handle() : nullptr;
}

void MainWindow::OnDestroyed() {
  WriteWindowGeometry(Handle()->saveGeometry());
  if (calculator != nullptr) WriteLastCalc(calculator->path);
  TearDownControls();
  QCoreApplication::exit(0);
}

// The placed widgets are forgotten first: focus moving off a control that goes must not find a
// half-torn form.
void MainWindow::TearDownControls() {
  placed_.clear();
  if (Form* form = ShownForm()) {
    for (const auto& field : form->fields) field->DestroyView();
  }
  if (fieldArea_ == nullptr) return;
  for (QWidget* child : fieldArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    delete child;
}

// The client width stands where the handheld's screen width stood: W is the field area's width.
FormLayoutInput MainWindow::LayoutInput(const Form& form, std::vector<FieldMeasure> titles) const {
  FormLayoutInput input;
  input.dpi = dpi_;
  input.scrollBarExtent = ScrollBarExtent(dpi_);
  input.windowWidth = fieldArea_->width() + input.scrollBarExtent;
  input.numberExtent = TextExtent(fieldArea_->font(), kNumberSample);
  input.style = form.fieldsStyle;
  input.fields = std::move(titles);
  return input;
}

// Once per layout: the window's font stays for its life, so a reflow uses the placed fields'.
std::vector<FieldMeasure> MainWindow::MeasureTitles(const Form& form) const {
  const QFont font = fieldArea_->font();
  std::vector<FieldMeasure> titles;
  titles.reserve(form.fields.size());
  for (const auto& field : form.fields) {
    titles.push_back({!field->title.empty(), TextExtent(font, field->title)});
  }
  return titles;
}

MainWindow::PlacedField MainWindow::PlaceField(Field& field, const FieldMeasure& title,
                                               const FieldPlacement& placement) {
  PlacedField placed;
  placed.title = title;
  if (placement.label) {
    placed.label = CreateStaticText(*fieldArea_, field.title, *placement.label, Qt::AlignLeft);
  }
  std::unique_ptr<ChildControl> control = MakeControl(field, placement.control);
  placed.control = control->Handle();
  LabelControl(placed.label, placed.control);
  field.AttachView(std::move(control));
  MoveField(field, placed, placement);
  return placed;
}

// Places the widgets where the layout puts them, less the scroll position; the label shows as
// much of the title as its width takes.
void MainWindow::MoveField(const Field& field, PlacedField& placed,
                           const FieldPlacement& placement) {
  const QPoint scrolled(0, -scrollPosition_);
  if (placed.label != nullptr && placement.label) {
    const int width = placement.label->width();
    placed.label->setGeometry(placement.label->translated(scrolled));
    placed.label->setAlignment((placement.labelRightAligned ? Qt::AlignRight : Qt::AlignLeft) |
                               Qt::AlignVCenter);
    const std::u16string_view shown = placed.title.titleExtent <= width
                                          ? std::u16string_view(field.title)
                                          : CutToWidth(fieldArea_->font(), field.title, width);
    ShowLabelText(*placed.label, shown);
  }
  if (placed.control != nullptr) placed.control->setGeometry(placement.control.translated(scrolled));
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
  control->field = &field;
  CreateChild(*control, params, *this, *fieldArea_);
  return control;
}

// The same controls laid out again for the width the window has now.
void MainWindow::Reflow() {
  Form* form = ShownForm();
  if (form == nullptr || placed_.size() != form->fields.size()) return;
  std::vector<FieldMeasure> titles;
  titles.reserve(placed_.size());
  for (const PlacedField& placed : placed_) titles.push_back(placed.title);
  const FormLayout layout = ComputeFormLayout(LayoutInput(*form, std::move(titles)));
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    MoveField(*form->fields[i], placed_[i], layout.fields[i]);
  }
  contentHeight_ = layout.contentHeight;
  FollowSight(fieldArea_->rect());
}

// Only the widgets in sight take repaints. Every widget changed since the last paint costs that
// paint a pass over all its siblings: with thousands of fields, a commit that changed them all
// took tens of milliseconds. A widget coming into sight is repainted.
void MainWindow::FollowSight(const QRect& sight) {
  for (const PlacedField& placed : placed_) {
    UpdateOnlyInSight(placed.label, sight);
    UpdateOnlyInSight(placed.control, sight);
  }
}

// The menu follows every focus change (a message box takes the focus and gives it back); a
// field that gets the focus comes fully into view. A menu opened from the keyboard takes the
// focus from the field it is meant for, which is remembered.
void MainWindow::OnFocusMoved(QWidget* old, QWidget* now) {
  const Form* form = ShownForm();
  if (closing_ || form == nullptr || placed_.size() != form->fields.size()) return;
  if (!IsMenu(now)) {
    controlBeforeMenu_ = nullptr;
  } else if (!IsMenu(old)) {
    controlBeforeMenu_ = old;
  }
  if (now != nullptr && fieldArea_ != nullptr && fieldArea_->isAncestorOf(now)) {
    RevealFocusedField();
  }
  UpdateFieldMenu();
}

// The focused field's label and control with the margin around them, scrolled into view; a
// field taller than the window shows its top.
void MainWindow::RevealFocusedField() {
  const Form* form = ShownForm();
  const Field* focused = FocusedField();
  if (focused == nullptr || placed_.size() != form->fields.size()) return;
  std::size_t index = 0;
  while (form->fields[index].get() != focused) ++index;
  const PlacedField& placed = placed_[index];
  if (placed.control == nullptr) return;
  QRect shown = placed.control->geometry();
  if (placed.label != nullptr) shown |= placed.label->geometry();
  const int margin = Scaled(kFieldMargin, dpi_);
  const int top = shown.top() - margin + scrollPosition_;
  const int bottom = shown.bottom() + 1 + margin + scrollPosition_;
  int position = scrollPosition_;
  if (bottom > position + clientHeight_) position = bottom - clientHeight_;
  if (top < position) position = top;
  MoveFormTo(position);
}

bool MainWindow::OnKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const int page = clientHeight_ - kPageOverlap;
  if (modifiers == Qt::NoModifier && key.key() == Qt::Key_PageUp) {
    MoveFormTo(scrollPosition_ - page);
  } else if (modifiers == Qt::NoModifier && key.key() == Qt::Key_PageDown) {
    MoveFormTo(scrollPosition_ + page);
  } else if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_Home) {
    MoveFormTo(0);
  } else if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_End) {
    MoveFormTo(MaximumScroll());
  } else {
    return false;
  }
  return true;
}

void MainWindow::ScrollByWheel(QWheelEvent& event) {
  if (scrollBar_ != nullptr && scrollBar_->isVisible()) {
    QCoreApplication::sendEvent(scrollBar_, &event);
  }
}

int MainWindow::MaximumScroll() const {
  return std::max(0, contentHeight_ - clientHeight_);
}

void MainWindow::SetScrollRange() {
  const int maximum = MaximumScroll();
  const QSignalBlocker quiet(scrollBar_);
  scrollBar_->setRange(0, maximum);
  scrollBar_->setPageStep(clientHeight_);
  scrollBar_->setValue(scrollPosition_);
  scrollBar_->setVisible(maximum > 0);
}

// The scroll bar has moved its thumb for the request; put it where the request's own step says.
void MainWindow::OnScrollAction(int action) {
  const int move = ScrollDelta(RequestFor(action, scrollBar_->isSliderDown()), scrollPosition_,
                               MaximumScroll(), clientHeight_, scrollBar_->sliderPosition());
  scrollBar_->setSliderPosition(scrollPosition_ + move);
}

// Any position, held to the form's ends, through the scroll bar so that it shows it.
void MainWindow::MoveFormTo(int position) {
  scrollBar_->setValue(std::clamp(position, 0, MaximumScroll()));
}

void MainWindow::ScrollTo(int position) {
  const int move = position - scrollPosition_;
  if (move == 0) return;
  const QRect sight = fieldArea_->rect();
  FollowSight(sight | sight.translated(0, move));  // what comes into sight is painted there
  scrollPosition_ = position;
  fieldArea_->scroll(0, -move);
  FollowSight(sight);
}

// The form is laid out for the new width; a position beyond the new end would leave the top of
// the form out of reach, so it is pulled back.
void MainWindow::OnClientResized() {
  clientHeight_ = fieldArea_->height();
  Reflow();
  ScrollTo(std::min(scrollPosition_, MaximumScroll()));
  SetScrollRange();
}

}  // namespace kavel
