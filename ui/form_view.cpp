#include "ui/form_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "document/computed_field.h"
#include "document/field.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "ui/dialog_kit.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kDroppedListWidth = 90;
constexpr std::size_t kBlockFields = 50;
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

// The style's spacing between a label and the control it names; a style that leaves it to its
// layouts says so with -1.
int LabelSpacing(const QWidget& area, Qt::Orientation orientation) {
  const QStyle* style = area.style();
  const int spacing =
      style->pixelMetric(orientation == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing
                                                       : QStyle::PM_LayoutVerticalSpacing);
  if (spacing >= 0) return spacing;
  return std::max(0, style->layoutSpacing(QSizePolicy::Label, QSizePolicy::LineEdit, orientation));
}

ChildControl* ControlOf(const Field& field) {
  return dynamic_cast<ChildControl*>(field.View());
}

// The view of a field whose block is not made yet: it shows nothing, and tells the form when the
// field comes or goes.
class StandInView final : public FieldView {
 public:
  explicit StandInView(std::function<void()> visibilityChanged)
      : visibilityChanged_(std::move(visibilityChanged)) {}
  void ShowText(std::u16string_view) override {}
  void ShowItems(std::span<const std::u16string>) override {}
  void ShowSelection(int) override {}
  void ShowVisible(bool) override { visibilityChanged_(); }
  bool ShowsValues() const override { return false; }

 private:
  std::function<void()> visibilityChanged_;
};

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
  scrollPosition_ = 0;
  placed_.resize(form.fields.size());
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    placed_[i].title = input.fields[i];
    form.fields[i]->AttachView(std::make_unique<StandInView>([this] { ReflowForVisibility(); }));
  }
  Lay(ComputeFormLayout(input));
  SetScrollRange();
  MakeBlocksNear(fieldArea_->rect());
  FollowSight(fieldArea_->rect());
  for (const auto& field : form.fields) field->ShowValue();
  FocusFirstClearable();
}

void FormView::TearDown() {
  placed_.clear();
  blocks_.clear();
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
  MakeBlockOf(field);
  if (ChildControl* control = ControlOf(field)) control->SetFocus();
}

void FormView::PlaceCaretAtError(const InputFailure& failure) {
  MakeBlockOf(*failure.field);
  ChildControl* control = ControlOf(*failure.field);
  if (control != nullptr) control->SetFocus();
  SetSelectAllOnFocus(false);
  if (control != nullptr) control->SetCaret(failure.position);
}

void FormView::RevealFocusedField() {
  const Field* focused = FocusedField();
  if (focused == nullptr || !Complete()) return;
  const FieldPlacement& placement = placed_[IndexOf(*focused)].placement;
  if (!placement.shown) return;
  QRect shown = placement.control;
  if (placement.label) shown |= *placement.label;
  const int margin = Scaled(kFieldMargin, dpi_);
  const int top = shown.top() - margin;
  const int bottom = shown.bottom() + 1 + margin;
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
  input.gapBeside = LabelSpacing(*fieldArea_, Qt::Horizontal);
  input.gapBelow = LabelSpacing(*fieldArea_, Qt::Vertical);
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

// The placements and, from them, the blocks: each from where the one before ends to its last shown
// field's end, the margin below included.
void FormView::Lay(const FormLayout& layout) {
  const std::size_t count = placed_.size();
  blocks_.resize((count + kBlockFields - 1) / kBlockFields);
  int top = 0;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    int bottom = top;
    for (std::size_t i = b * kBlockFields; i < std::min(count, (b + 1) * kBlockFields); ++i) {
      placed_[i].placement = layout.fields[i];
      const FieldPlacement& placement = layout.fields[i];
      if (!placement.shown) continue;
      QRect extent = placement.control;
      if (placement.label) extent |= *placement.label;
      bottom = std::max(bottom, extent.bottom() + 1 + Scaled(kFieldMargin, dpi_));
    }
    blocks_[b].top = top;
    blocks_[b].bottom = bottom;
    top = bottom;
  }
  contentHeight_ = layout.contentHeight;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    if (QWidget* block = blocks_[b].widget) {
      block->setGeometry(0, blocks_[b].top - scrollPosition_, fieldArea_->width(),
                         blocks_[b].bottom - blocks_[b].top);
      for (std::size_t i = b * kBlockFields; i < std::min(count, (b + 1) * kBlockFields); ++i) {
        MoveField(i);
      }
    }
  }
}

// The blocks within a page above or below what is in sight, so that scrolling and Tab find their
// fields made.
void FormView::MakeBlocksNear(const QRect& sight) {
  const int top = sight.top() + scrollPosition_ - clientHeight_;
  const int bottom = sight.bottom() + scrollPosition_ + clientHeight_;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    if (blocks_[b].widget == nullptr && blocks_[b].bottom >= top && blocks_[b].top <= bottom) {
      MakeBlock(b);
    }
  }
}

void FormView::MakeBlockOf(const Field& field) {
  if (!Complete()) return;
  const std::size_t block = IndexOf(field) / kBlockFields;
  if (blocks_[block].widget == nullptr) MakeBlock(block);
}

// Its fields get their controls, show their values, and are greyed while the results of a
// failed commit are; the block takes its place in the focus chain by form order.
void FormView::MakeBlock(std::size_t b) {
  const bool outOfDate = ResultsShowOutOfDate();
  auto* block = new QWidget(fieldArea_);
  block->setGeometry(0, blocks_[b].top - scrollPosition_, fieldArea_->width(),
                     blocks_[b].bottom - blocks_[b].top);
  blocks_[b].widget = block;
  const std::size_t end = std::min(placed_.size(), (b + 1) * kBlockFields);
  for (std::size_t i = b * kBlockFields; i < end; ++i) {
    PlaceField(i, *block);
    Field& field = *form_->fields[i];
    field.ShowValue();
    if (outOfDate && As<ComputedField>(field) != nullptr) {
      ControlOf(field)->ShowOutOfDate(Text(kOutOfDateText));
    }
  }
  ChainFocus(b);
  block->show();
}

// Tab follows the form's order, also when a block is made after blocks below it.
void FormView::ChainFocus(std::size_t b) {
  QWidget* before = nullptr;
  for (std::size_t i = b * kBlockFields; i-- > 0;) {
    if ((before = placed_[i].control) != nullptr) break;
  }
  if (before == nullptr) return;
  const std::size_t end = std::min(placed_.size(), (b + 1) * kBlockFields);
  for (std::size_t i = b * kBlockFields; i < end; ++i) {
    QWidget* control = placed_[i].control;
    QWidget::setTabOrder(before, control);
    before = control;
  }
}

void FormView::PlaceField(std::size_t index, QWidget& block) {
  PlacedField& placed = placed_[index];
  Field& field = *form_->fields[index];
  if (placed.placement.label) {
    placed.label = CreateStaticText(block, field.title, *placed.placement.label, Qt::AlignLeft);
  }
  std::unique_ptr<ChildControl> control = MakeControl(field, block);
  placed.control = control->Handle();
  LabelControl(placed.label, placed.control);
  field.AttachView(std::move(control));
  MoveField(index);
}

// Places the widgets where the layout puts them in their block; the label shows as much of the
// title as its width takes.
void FormView::MoveField(std::size_t index) {
  PlacedField& placed = placed_[index];
  const FieldPlacement& placement = placed.placement;
  if (placed.label != nullptr) placed.label->setVisible(placement.shown);
  if (placed.control != nullptr) placed.control->setVisible(placement.shown);
  if (!placement.shown) return;
  const QPoint inBlock(0, -blocks_[index / kBlockFields].top);
  const std::u16string& title = form_->fields[index]->title;
  if (placed.label != nullptr && placement.label) {
    const int width = placement.label->width();
    placed.label->setGeometry(placement.label->translated(inBlock));
    placed.label->setAlignment((placement.labelRightAligned ? Qt::AlignRight : Qt::AlignLeft) |
                               Qt::AlignVCenter);
    const std::u16string_view shown = placed.title.titleExtent <= width
                                          ? std::u16string_view(title)
                                          : CutToWidth(fieldArea_->font(), title, width);
    ShowLabelText(*placed.label, shown);
  }
  if (placed.control != nullptr) placed.control->setGeometry(placement.control.translated(inBlock));
}

std::size_t FormView::IndexOf(const Field& field) const {
  std::size_t index = 0;
  while (form_->fields[index].get() != &field) ++index;
  return index;
}

bool FormView::ResultsShowOutOfDate() const {
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    const ChildControl* control = ControlOf(*form_->fields[i]);
    if (control != nullptr && As<ComputedField>(*form_->fields[i]) != nullptr) {
      return control->ShowsOutOfDate();
    }
  }
  return false;
}

// An edit line for input lines, the same made read-only for computed fields (which take no id),
// a drop-down list for comboboxes.
std::unique_ptr<ChildControl> FormView::MakeControl(Field& field, QWidget& block) {
  ControlParams params{.rect = QRect(), .help = ToQString(field.properties.help)};  // placed after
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
  CreateChild(*control, params, owner_, block);
  return control;
}

void FormView::FocusFirstClearable() {
  for (const auto& field : form_->fields) {
    if (field->IsClearable() && field->visible) return FocusField(*field);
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
  Lay(ComputeFormLayout(LayoutInput(*form_, std::move(titles))));
  MakeBlocksNear(fieldArea_->rect());
  FollowSight(fieldArea_->rect());
}

// Only the blocks in sight take repaints. Every widget changed since the last paint costs that
// paint a pass over all its siblings; a block coming into sight is repainted.
void FormView::FollowSight(const QRect& sight) {
  for (const Block& block : blocks_) UpdateOnlyInSight(block.widget, sight);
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
  MakeBlocksNear(sight);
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
