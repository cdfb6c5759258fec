#include "ui/formula_editing.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolTip>

#include "document/calculator.h"
#include "document/field.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "formula/hints.h"
#include "shell/qt_text.h"
#include "ui/dialog_kit.h"
#include "ui/insert_dialogs.h"

namespace kavel {
namespace {

// The text and selection of either kind of edit, the two Qt edits having no common interface.
QString TextOf(const QWidget* edit) {
  if (const auto* line = qobject_cast<const QLineEdit*>(edit)) return line->text();
  if (const auto* lines = qobject_cast<const QPlainTextEdit*>(edit)) return lines->toPlainText();
  return {};
}

int SelectionEnd(const QWidget* edit) {
  if (const auto* line = qobject_cast<const QLineEdit*>(edit)) {
    return line->hasSelectedText() ? line->selectionEnd() : line->cursorPosition();
  }
  if (const auto* lines = qobject_cast<const QPlainTextEdit*>(edit)) {
    return lines->textCursor().selectionEnd();
  }
  return 0;
}

void Select(QWidget* edit, int start, int length) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    line->setSelection(start, length);
  } else if (auto* lines = qobject_cast<QPlainTextEdit*>(edit)) {
    QTextCursor cursor = lines->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    lines->setTextCursor(cursor);
  }
}

// The names of the arguments a call needs, from the catalogue's argument text ("rate, nper, pv,
// fv, type"); past the names written, the last one again ("number, number, ...").
QStringList RequiredArguments(FunctionNumber function) {
  const FunctionEntry& row = FunctionCatalogue()[function];
  QStringList written;
  if (row.argsHelpId != 0) {
    for (const QString& part : ToQString(StringResource(row.argsHelpId)).split(u',')) {
      const QString name = part.trimmed();
      if (!name.isEmpty() && !name.contains(QStringLiteral("..."))) written << name;
    }
  }
  QStringList names;
  for (int i = 0; i < row.minArgs; ++i) {
    names << (i < written.size() ? written[i]
                                 : (written.isEmpty() ? QStringLiteral("value") : written.last()));
  }
  return names;
}

// The placeholders of one inserted call still to come: Tab selects the next one found after the
// selection, inside the call, until none is left; then Tab does what it always does. Moving to
// another control ends it too.
class PlaceholderTabs : public QObject {
 public:
  PlaceholderTabs(QWidget& edit, QStringList names, int callEnd)
      : QObject(&edit),
        edit_(edit),
        names_(std::move(names)),
        callEndFromEnd_(static_cast<int>(TextOf(&edit).size()) - callEnd) {
    edit.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      // Another window, a menu or a popup taking the focus for a while does not end it.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
          reason != Qt::MenuBarFocusReason) {
        deleteLater();
      }
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) return SelectNext();
    }
    return false;
  }

 private:
  bool SelectNext() {
    const QString text = TextOf(&edit_);
    const int callEnd = static_cast<int>(text.size()) - callEndFromEnd_;
    while (!names_.isEmpty()) {
      const QString name = names_.takeFirst();
      const QRegularExpression word(
          QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
      const QRegularExpressionMatch found = word.match(text, SelectionEnd(&edit_));
      if (found.hasMatch() && found.capturedEnd() <= callEnd) {
        Select(&edit_, static_cast<int>(found.capturedStart()), static_cast<int>(name.size()));
        if (names_.isEmpty()) deleteLater();
        return true;
      }
    }
    deleteLater();
    return false;
  }

  QWidget& edit_;
  QStringList names_;
  int callEndFromEnd_;  // where the call ends, counted from the text's end: edits inside keep it
};

// The function whose name is under the point of the edit (a point of a multi-line edit's
// viewport); an edit line holds a formula only when its text starts with "=".
std::optional<FunctionNumber> FunctionUnder(QWidget* edit, QPoint point) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    if (!line->text().startsWith(u'=')) return std::nullopt;
    return FunctionAt(ToU16String(line->text()),
                      static_cast<std::size_t>(line->cursorPositionAt(point)));
  }
  const auto* lines = qobject_cast<const QPlainTextEdit*>(edit);
  if (lines == nullptr) return std::nullopt;
  return FunctionAt(ToU16String(lines->toPlainText()),
                    static_cast<std::size_t>(lines->cursorForPosition(point).position()));
}

// "Title (name)", or the name alone; an "&" of the title stays a character in a menu.
QString FieldItemText(const Field& field, const Variable& variable) {
  const QString name = ToQString(variable.name);
  const QString title = ToQString(FieldLabel(field));
  const QString text = title == name ? name : QStringLiteral("%1 (%2)").arg(title, name);
  return QString(text).replace(u'&', QStringLiteral("&&"));
}

}  // namespace

void InsertCall(QWidget* edit, FunctionNumber function) {
  if (edit == nullptr) return;
  const QStringList arguments = RequiredArguments(function);
  const QString separator = QString(QChar(TheLocaleInfo().listSeparator)) + u' ';
  const QString name = ToQString(FunctionCatalogue()[function].name);
  const QString call = name + u'(' + arguments.join(separator) + u')';
  InsertAtCaret(edit, call);
  if (arguments.isEmpty()) return;
  const int callStart = SelectionEnd(edit) - static_cast<int>(call.size());
  Select(edit, callStart + static_cast<int>(name.size()) + 1,
         static_cast<int>(arguments.first().size()));
  if (arguments.size() > 1) {
    new PlaceholderTabs(*edit, arguments.mid(1), callStart + static_cast<int>(call.size()));
  }
}

FunctionTips::FunctionTips(QObject* parent) : QObject(parent) {}

void FunctionTips::Watch(QWidget& edit) {
  auto* lines = qobject_cast<QPlainTextEdit*>(&edit);
  (lines != nullptr ? lines->viewport() : &edit)->installEventFilter(this);
}

bool FunctionTips::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  auto* edit = qobject_cast<QWidget*>(watched);
  if (edit != nullptr && qobject_cast<QLineEdit*>(edit) == nullptr) edit = edit->parentWidget();
  const std::optional<FunctionNumber> function = FunctionUnder(edit, help->pos());
  if (!function) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  QToolTip::showText(help->globalPos(),
                     FunctionSignature(*function) + u'\n' + FunctionDescription(*function), edit);
  return true;
}

void AddFieldItems(QMenu& menu, const Form& form, const Field* except,
                   std::function<void(const QString& name)> insert) {
  for (const auto& field : form.fields) {
    const Variable* variable = field->BoundVariable();
    if (variable == nullptr || field.get() == except) continue;
    const QString name = ToQString(variable->name);
    QAction* item = menu.addAction(FieldItemText(*field, *variable));
    QObject::connect(item, &QAction::triggered, &menu, [insert, name] { insert(name); });
  }
}

}  // namespace kavel
