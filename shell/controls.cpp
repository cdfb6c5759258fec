#include "shell/controls.h"

#include <QAccessible>
#include <QComboBox>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <utility>

#include "document/field.h"
#include "shell/qt_text.h"

namespace kavel {
namespace {

bool selectAllOnFocus = true;

bool IsEnterKey(const QEvent& event) {
  const int key = static_cast<const QKeyEvent&>(event).key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsAutoRepeat(const QEvent& event) {
  return static_cast<const QKeyEvent&>(event).isAutoRepeat();
}

// A menu or a drop-down list opening over the window does not move the focus.
bool IsPopupFocus(const QEvent& event) {
  return static_cast<const QFocusEvent&>(event).reason() == Qt::PopupFocusReason;
}

// A read-only line for a result: while it does not have the focus, a text wider than the line
// shows its beginning, cut at the end with an ellipsis, and its tooltip shows the whole text
// (after the help, when the field has one). With the focus it is an edit line as any other, to
// select and copy from. The width is measured only when painting or asked for a tooltip.
class ResultLine : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect textArea = TextArea();
    if (hasFocus() || fontMetrics().horizontalAdvance(text()) <= textArea.width()) {
      QLineEdit::paintEvent(event);
      return;
    }
    QPainter painter(this);
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
  }

  bool event(QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QLineEdit::event(event);
    QString tip = toolTip();
    if (fontMetrics().horizontalAdvance(text()) > TextArea().width()) {
      tip = tip.isEmpty() ? text() : tip + u'\n' + text();
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }

 private:
  // Where the line draws its text: its contents less the margin QLineEdit keeps on each side.
  QRect TextArea() const {
    constexpr int kLineEditMargin = 2;
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &frame, this)
        .marginsRemoved(textMargins())
        .adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
  }
};

void SetItalic(QWidget& widget, bool italic) {
  QFont font = widget.font();
  font.setItalic(italic);
  widget.setFont(font);
}

QWidget* MakeWidget(const ControlParams& params, QWidget& parent) {
  if (params.kind == ControlClass::DropDownList) {
    auto* list = new QComboBox(&parent);
    list->view()->setMinimumWidth(params.droppedWidth);
    return list;
  }
  if (!params.readOnly) return new QLineEdit(&parent);
  // A line the user cannot type into is painted like a static text, on the window's background.
  auto* edit = new ResultLine(&parent);
  edit->setReadOnly(true);
  QPalette colours = edit->palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Window));
  edit->setPalette(colours);
  return edit;
}

}  // namespace

// Every commit shows every field's value: a line whose text stays is left alone, so that it is
// not repainted and keeps its caret, selection and undo. A changed one is announced, so that a
// screen reader can follow a commit. The field holds the text already: the line does not report
// it back.
void ChildControl::ShowInput(std::u16string_view text, std::u16string_view formatted) {
  QLineEdit* edit = Edit();
  if (edit == nullptr) return;
  ShowUpToDate();
  editedSinceShown_ = false;
  text_ = ToQString(text);
  formatted_ = ToQString(formatted);
  Display(edit->isReadOnly() || HasFocus() ? text_ : formatted_);
  if (edit->isReadOnly()) edit->setCursorPosition(0);  // the beginning, also with the focus
}

void ChildControl::ShowEditing(bool editing) {
  QLineEdit* edit = Edit();
  if (edit == nullptr || edit->isReadOnly()) return;
  Display(editing ? text_ : formatted_);
}

void ChildControl::Display(const QString& shown) {
  QLineEdit* edit = Edit();
  if (edit->text() == shown) return;
  const QSignalBlocker quiet(edit);
  edit->setText(shown);
  QAccessibleValueChangeEvent changed(edit, shown);
  QAccessible::updateAccessibility(&changed);
}

// What the user types is shown as typed, with or without the focus.
void ChildControl::OnEdited(const QString& text) {
  text_ = text;
  formatted_ = text;
  if (field != nullptr) field->EditText(ToU16String(text));
}

// Greyed in the colour groups the line is drawn with while enabled (setting a colour for every
// group would also overwrite the disabled grey that the next failure takes), and in italics, so
// that it does not differ by colour alone.
void ChildControl::ShowOutOfDate(const QString& description) {
  QLineEdit* edit = Edit();
  if (edit == nullptr || upToDatePalette_) return;
  upToDatePalette_ = edit->palette();
  QPalette colours = *upToDatePalette_;
  const QColor grey = colours.color(QPalette::Disabled, QPalette::Text);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    colours.setColor(group, QPalette::Text, grey);
  }
  edit->setPalette(colours);
  SetItalic(*edit, true);
  edit->setAccessibleDescription(description);
}

void ChildControl::ShowUpToDate() {
  if (!upToDatePalette_ || Edit() == nullptr) return;
  Edit()->setPalette(*std::exchange(upToDatePalette_, std::nullopt));
  SetItalic(*Edit(), false);
  Edit()->setAccessibleDescription(help_);
}

void ChildControl::ShowHelp(const QString& help) {
  help_ = help;
  if (Handle() == nullptr) return;
  Handle()->setToolTip(help);
  Handle()->setAccessibleDescription(help);
}

void ChildControl::SelectAll() {
  if (Edit() != nullptr) Edit()->selectAll();
}

void ChildControl::SetCaret(int position) {
  if (Edit() != nullptr) Edit()->setCursorPosition(position);
}

void ChildControl::SetFocus() {
  if (Handle() != nullptr) Handle()->setFocus(Qt::OtherFocusReason);
}

bool ChildControl::HasFocus() const {
  return Handle() != nullptr && Handle()->hasFocus();
}

void ChildControl::ShowItems(std::span<const std::u16string> texts) {
  if (List() == nullptr) return;
  List()->clear();
  for (const std::u16string& text : texts) List()->addItem(ToQString(text));
}

void ChildControl::ShowSelection(int index) {
  if (List() != nullptr) List()->setCurrentIndex(index);
}

void ChildControl::ShowVisible(bool) {
  if (visibilityChanged) visibilityChanged();
}

bool ChildControl::OnMessage(QEvent& event) {
  if (owner == nullptr) return false;
  switch (event.type()) {
    case QEvent::KeyPress:
      return owner->OnMessage(event);
    case QEvent::ShortcutOverride:
      return LeaveToMenu(static_cast<QKeyEvent&>(event));
    case QEvent::Wheel:
      if (List() == nullptr || List()->hasFocus()) return false;
      owner->OnMessage(event);
      return true;
    default:
      return false;
  }
}

// The owner's menu shortcuts win over the control's own use of the same keys: on some desktops
// an input line takes Ctrl+E for "end of line". Left unaccepted and unseen by the widget, the
// keys go to the menu. Undo and redo are the line's own while it holds an edit not yet
// committed, as a spreadsheet's cell undoes its typing before the sheet's steps.
bool ChildControl::LeaveToMenu(QKeyEvent& key) const {
  const auto* dialog = dynamic_cast<const Dialog*>(owner);
  const std::optional<Command> command =
      dialog != nullptr ? dialog->MenuShortcut(key) : std::nullopt;
  if (!command) return false;
  if ((*command == Command::Undo || *command == Command::Redo) && editedSinceShown_) return false;
  key.ignore();
  return true;
}

QLineEdit* ChildControl::Edit() const {
  return qobject_cast<QLineEdit*>(Handle());
}

QComboBox* ChildControl::List() const {
  return qobject_cast<QComboBox*>(Handle());
}

// Enter is this control's own: its press never reaches the edit line or the dialog, and its
// release counts only after a press seen here (not the release of the Enter that closed a
// message box).
bool EditControl::OnMessage(QEvent& event) {
  switch (event.type()) {
    case QEvent::FocusIn:
      if (IsPopupFocus(event)) return false;
      ShowEditing(true);
      OnFocusGained();
      return false;
    case QEvent::FocusOut:
      if (IsPopupFocus(event)) return false;
      enterDown_ = false;
      ShowEditing(false);
      return false;
    case QEvent::KeyPress:
      if (!IsEnterKey(event)) return ChildControl::OnMessage(event);
      if (!IsAutoRepeat(event)) enterDown_ = true;
      return true;
    case QEvent::KeyRelease:
      if (!IsEnterKey(event) || IsAutoRepeat(event) || !enterDown_) return false;
      return OnEnterReleased();
    default:
      return ChildControl::OnMessage(event);
  }
}

void EditControl::OnFocusGained() {
  if (Edit() == nullptr || Edit()->isReadOnly()) return;
  if (!selectAllOnFocus) {
    selectAllOnFocus = true;
    return;
  }
  Edit()->selectAll();
}

bool EditControl::OnEnterReleased() {
  enterDown_ = false;
  if (owner == nullptr) return true;
  if (Edit() != nullptr && !Edit()->isReadOnly()) {
    if (field != nullptr) owner->OnFieldEnter(*field);
  } else {
    owner->DispatchCommand(kIdOk, 0, nullptr);
  }
  return true;
}

void SetSelectAllOnFocus(bool on) {
  selectAllOnFocus = on;
}

int NextControlId() {
  static int nextId = 1000;
  return nextId++;
}

void CreateChild(ChildControl& control, const ControlParams& params, Window& owner,
                QWidget& parent) {
  QWidget* widget = MakeWidget(params, parent);
  widget->setGeometry(params.rect);
  widget->setFocusPolicy(Qt::StrongFocus);
  if (control.field != nullptr) widget->setAccessibleName(SpokenTitle(*control.field));
  control.id = params.id;
  control.owner = &owner;
  control.Attach(*widget);
  control.ShowHelp(params.help);
  if (auto* list = qobject_cast<QComboBox*>(widget)) {
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [&control](int index) {
      if (control.field != nullptr) control.field->PickItem(index);
    });
    QObject::connect(list, &QComboBox::activated, list, [&owner, &control, list](int) {
      owner.DispatchCommand(control.id, kSelectionChanged, list);
    });
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [&control](const QString& text) { control.OnEdited(text); });
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [&control] { control.editedSinceShown_ = true; });
  }
  widget->show();
  control.OnCreate();
}

QLabel* CreateStaticText(QWidget& parent, std::u16string_view text, const QRect& rect,
                          Qt::Alignment alignment) {
  auto* label = new QLabel(ToQString(text), &parent);
  label->setGeometry(rect);
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->show();
  return label;
}

void LabelControl(QLabel* label, QWidget* control) {
  if (label != nullptr) label->setBuddy(control);
}

void ShowLabelText(QLabel& label, std::u16string_view text) {
  QString shown = ToQString(text);
  if (label.buddy() != nullptr) shown.replace(u'&', QStringLiteral("&&"));
  label.setText(shown);
}

QString SpokenTitle(const Field& field) {
  return ToQString(FieldLabel(field));
}

}  // namespace kavel
