#include "ui/form_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <algorithm>
#include <utility>

#include "document/field.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"

namespace kavel {
namespace {

constexpr int kDroppedListWidth = 90;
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

void UpdateOnlyInSight(QWidget* widget, const QRect& sight) {
  if (widget == nullptr) return;
  const bool inSight = widget->geometry().intersects(sight);
  if (widget->updatesEnabled() != inSight) widget->setUpdatesEnabled(inSight);
}

ChildControl* ControlOf(const Field& field) {
  return dynamic_cast<ChildControl*>(field.View());
}

}  // namespace

FormView::~FormView() {
  StopFollowingFocus();
}

QLayout* FormView::Build(QWidget& parent, int dpi) {
  dpi_ = dpi;
  auto* area = new FormArea(&parent);
  area->setAutoFillBackground(true);
  auto* bar = new QScrollBar(Qt::Vertical, &parent);
  bar->setFixedWidth(ScrollBarExtent(dpi_));
  bar->setTracking(false);
  bar->setSingleStep(kLineStep);
  QSizePolicy keepStrip = bar->sizePolicy();
  keepStrip.setRetainSizeWhenHidden(true);
  bar->setSizePolicy(keepStrip);
  area->resized = [this] { OnResized(); };
  area->wheeled = [this](QWheelEvent& event) { ScrollByWheel(event); };
  QObject::connect(bar, &QScrollBar::actionTriggered, bar,
                   [this](int action) { OnScrollAction(action); });
  QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int value) { ScrollTo(value); });
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, area,
                                 [this](QWidget* old, QWidget* now) { OnFocusMoved(old, now); });
  auto* row = new QHBoxLayout;
  row->addWidget(area, 1);
  row->addWidget(bar);
  fieldArea_ = area;
  scrollBar_ = bar;
  return row;
}

void FormView::FitArea() {
  clientHeight_ = fieldArea_->height();
  scrollPosition_ = 0;
  SetScrollRange();
}

void FormView::Show(Form& form) {
  TearDown();
  form_ = &form;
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
  FocusFirstClearable();
}

void FormView::TearDown() {
  placed_.clear();
  if (form_ != nullptr) {
    for (const auto& field : form_->fields) field->DestroyView();
  }
  form_ = nullptr;
  if (fieldArea_ == nullptr) return;
  for (QWidget* child : fieldArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    delete child;
}

void FormView::StopFollowingFocus() {
  QObject::disconnect(focusWatch_);
}

Field* FormView::FocusedField() const {
  if (form_ == nullptr) return nullptr;
  for (const auto& field : form_->fields) {
    if (ChildControl* control = ControlOf(*field); control != nullptr && control->HasFocus()) {
      return field.get();
    }
  }
  return IsMenu(QApplication::focusWidget()) ? FieldShownBy(controlBeforeMenu_) : nullptr;
}

Field* FormView::FieldShownBy(const QWidget* control) const {
  if (form_ == nullptr) return nullptr;
  for (const auto& field : form_->fields) {
    if (ChildControl* shown = ControlOf(*field); shown != nullptr && shown->Handle() == control) {
      return field.get();
    }
  }
  return nullptr;
}

QWidget* FormView::FocusedEdit() const {
  const Field* focused = FocusedField();
  const ChildControl* control = focused != nullptr ? ControlOf(*focused) : nullptr;
  return control != nullptr ? control->Handle() : nullptr;
}

void FormView::FocusField(const Field& field) {
  if (ChildControl* control = ControlOf(field)) control->SetFocus();
}

void FormView::PlaceCaretAtError(const InputFailure& failure) {
  ChildControl* control = ControlOf(*failure.field);
  if (control != nullptr) control->SetFocus();
  SetSelectAllOnFocus(false);
  if (control != nullptr) control->SetCaret(failure.position);
}

void FormView::RevealFocusedField() {
  const Field* focused = FocusedField();
  if (focused == nullptr || !Complete()) return;
  std::size_t index = 0;
  while (form_->fields[index].get() != focused) ++index;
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

bool FormView::OnKey(const QKeyEvent& key) {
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

void FormView::ScrollByWheel(QWheelEvent& event) {
  if (scrollBar_ != nullptr && scrollBar_->isVisible()) {
    QCoreApplication::sendEvent(scrollBar_, &event);
  }
}

// Every field of the shown form has its placed widgets.
bool FormView::Complete() const {
  return form_ != nullptr && placed_.size() == form_->fields.size();
}

// The client width stands where the handheld's screen width stood: W is the field area's width.
FormLayoutInput FormView::LayoutInput(const Form& form, std::vector<FieldMeasure> titles) const {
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
std::vector<FieldMeasure> FormView::MeasureTitles(const Form& form) const {
  const QFont font = fieldArea_->font();
  std::vector<FieldMeasure> titles;
  titles.reserve(form.fields.size());
  for (const auto& field : form.fields) {
    titles.push_back({!field->title.empty(), TextExtent(font, field->title), field->visible});
  }
  return titles;
}

FormView::PlacedField FormView::PlaceField(Field& field, const FieldMeasure& title,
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
void FormView::MoveField(const Field& field, PlacedField& placed, const FieldPlacement& placement) {
  if (placed.label != nullptr) placed.label->setVisible(placement.shown);
  if (placed.control != nullptr) placed.control->setVisible(placement.shown);
  if (!placement.shown) return;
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
std::unique_ptr<ChildControl> FormView::MakeControl(Field& field, const QRect& rect) {
  ControlParams params{.rect = rect, .help = ToQString(field.properties.help)};
  std::unique_ptr<ChildControl> control;
  switch (field.Kind()) {
    case FieldKind::Combo:
      control = std::make_unique<ChildControl>();
      params.kind = ControlClass::DropDownList;
      params.droppedWidth = kDroppedListWidth;
      params.id = NextControlId();
      break;
    case FieldKind::Computed:
      control = std::make_unique<EditControl>();
      params.readOnly = true;
      break;
    case FieldKind::Input:
      control = std::make_unique<EditControl>();
      params.id = NextControlId();
      break;
  }
  control->field = &field;
  control->visibilityChanged = [this] { ReflowForVisibility(); };
  CreateChild(*control, params, owner_, *fieldArea_);
  return control;
}

void FormView::FocusFirstClearable() {
  for (const auto& field : form_->fields) {
    ChildControl* control = ControlOf(*field);
    if (field->IsClearable() && field->visible && control != nullptr) {
      control->SetFocus();
      return;
    }
  }
}

// Once per recalculation, however many fields came or went: each reflow moves every field.
void FormView::ReflowForVisibility() {
  if (reflowPending_ || fieldArea_ == nullptr) return;
  reflowPending_ = true;
  QMetaObject::invokeMethod(fieldArea_, [this] { FollowVisibility(); }, Qt::QueuedConnection);
}

void FormView::FollowVisibility() {
  if (!std::exchange(reflowPending_, false)) return;
  Reflow();
  ScrollTo(std::min(scrollPosition_, MaximumScroll()));
  SetScrollRange();
}

// The same controls laid out again for the width the window has now and the fields shown.
void FormView::Reflow() {
  if (!Complete()) return;
  std::vector<FieldMeasure> titles;
  titles.reserve(placed_.size());
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    titles.push_back(placed_[i].title);
    titles.back().shown = form_->fields[i]->visible;
  }
  const FormLayout layout = ComputeFormLayout(LayoutInput(*form_, std::move(titles)));
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    MoveField(*form_->fields[i], placed_[i], layout.fields[i]);
  }
  contentHeight_ = layout.contentHeight;
  FollowSight(fieldArea_->rect());
}

// Only the widgets in sight take repaints. Every widget changed since the last paint costs that
// paint a pass over all its siblings: with thousands of fields, a commit that changed them all
// took tens of milliseconds. A widget coming into sight is repainted.
void FormView::FollowSight(const QRect& sight) {
  for (const PlacedField& placed : placed_) {
    UpdateOnlyInSight(placed.label, sight);
    UpdateOnlyInSight(placed.control, sight);
  }
}

// A field that gets the focus comes fully into view. A menu opened from the keyboard takes the
// focus from the field it is meant for, which is remembered.
void FormView::OnFocusMoved(QWidget* old, QWidget* now) {
  if (!Complete()) return;
  if (!IsMenu(now)) {
    controlBeforeMenu_ = nullptr;
  } else if (!IsMenu(old)) {
    controlBeforeMenu_ = old;
  }
  if (now != nullptr && fieldArea_ != nullptr && fieldArea_->isAncestorOf(now)) {
    RevealFocusedField();
  }
  if (focusMoved) focusMoved();
}

int FormView::MaximumScroll() const {
  return std::max(0, contentHeight_ - clientHeight_);
}

void FormView::SetScrollRange() {
  const int maximum = MaximumScroll();
  const QSignalBlocker quiet(scrollBar_);
  scrollBar_->setRange(0, maximum);
  scrollBar_->setPageStep(clientHeight_);
  scrollBar_->setValue(scrollPosition_);
  scrollBar_->setVisible(maximum > 0);
}

// The scroll bar has moved its thumb for the request; put it where the request's own step says.
void FormView::OnScrollAction(int action) {
  const int move = ScrollDelta(RequestFor(action, scrollBar_->isSliderDown()), scrollPosition_,
                               MaximumScroll(), clientHeight_, scrollBar_->sliderPosition());
  scrollBar_->setSliderPosition(scrollPosition_ + move);
}

// Any position, held to the form's ends, through the scroll bar so that it shows it.
void FormView::MoveFormTo(int position) {
  scrollBar_->setValue(std::clamp(position, 0, MaximumScroll()));
}

void FormView::ScrollTo(int position) {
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
void FormView::OnResized() {
  clientHeight_ = fieldArea_->height();
  Reflow();
  ScrollTo(std::min(scrollPosition_, MaximumScroll()));
  SetScrollRange();
}

}  // namespace kavel
