/*
 * Gives Qt an accessible interface for marked text browsers. ExposeAsDocument installs the factory
 * and marks the page; when Qt wants an interface, the factory makes an AccessibleDocument for a
 * marked page and declines all other objects. The interface keeps no text or position of its own:
 * it reads the page's document and text cursor at each call, so a selection made by a screen
 * reader is the one seen on screen. The mark must be set before Qt first asks about the page,
 * since Qt keeps the interface it has made.
 */
#include "ui/help_page_accessible.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <mutex>

namespace kavel {
namespace {

// The name of a dynamic property, which needs no subclass of the browser to tell a marked page
// from others.
const char* const kDocumentMark = "kavelDocument";

// Offsets count the characters of the page's plain text, as the cursor's positions do.
class AccessibleDocument : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleDocument(QTextBrowser* page)
      : QAccessibleWidget(page, QAccessible::Document) {}

  // Qt reaches the text functions only through this cast. The static_cast matters because the text
  // interface is a second base, whose address differs from that of this object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && Page()->accessibleName().isEmpty()) {
      return Page()->windowTitle();
    }
    return QAccessibleWidget::text(kind);
  }

  // The end is exclusive: 2 and 5 give the three characters at 2, 3 and 4.
  QString text(int start, int end) const override { return PlainText().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(PlainText().size()); }

  int cursorPosition() const override { return Page()->textCursor().position(); }
  void setCursorPosition(int position) override { Select(position, position); }

  int selectionCount() const override { return Page()->textCursor().hasSelection() ? 1 : 0; }
  // A text cursor has at most one selection, so an index other than 0, like a page without a
  // selection, yields the empty range 0 to 0.
  void selection(int index, int* start, int* end) const override {
    const QTextCursor cursor = Page()->textCursor();
    const bool any = index == 0 && cursor.hasSelection();
    *start = any ? cursor.selectionStart() : 0;
    *end = any ? cursor.selectionEnd() : 0;
  }
  // Replaces the selection there is, as the cursor cannot hold a second one.
  void addSelection(int start, int end) override { Select(start, end); }
  void setSelection(int, int start, int end) override { Select(start, end); }
  // Setting the cursor to where it stands drops the anchor and so the selection; the caret stays
  // put.
  void removeSelection(int) override { setCursorPosition(cursorPosition()); }

  // cursorRect answers in the viewport's coordinates, while accessibility clients work in those of
  // the screen; offsetAtPoint maps the other way.
  QRect characterRect(int offset) const override {
    QTextCursor cursor(Page()->document());
    cursor.setPosition(Clamped(offset));
    const QRect rect = Page()->cursorRect(cursor);
    return QRect(Page()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Page()->cursorForPosition(Page()->viewport()->mapFromGlobal(point)).position();
  }
  // Select leaves the cursor at the end of the range, so it is the end that is sure to be in view.
  void scrollToSubstring(int start, int end) override {
    Select(start, end);
    Page()->ensureCursorVisible();
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = offset;
    *end = offset;
    return {};
  }

 private:
  QTextBrowser* Page() const { return static_cast<QTextBrowser*>(widget()); }
  QString PlainText() const { return Page()->document()->toPlainText(); }
  // In a text of 10 characters 15 becomes 10, the position after the last one; QTextCursor would
  // refuse a position outside the document and stay where it was.
  int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

  // The anchor goes to the start and the caret to the end; equal offsets just place the caret. The
  // cursor is a copy, so the page shows nothing of it before setTextCursor.
  void Select(int start, int end) {
    QTextCursor cursor(Page()->document());
    cursor.setPosition(Clamped(start));
    cursor.setPosition(Clamped(end), QTextCursor::KeepAnchor);
    Page()->setTextCursor(cursor);
  }
};

// A null answer lets Qt go on to its other factories, so unmarked text browsers keep their usual
// interface.
QAccessibleInterface* DocumentFactory(const QString&, QObject* object) {
  auto* page = qobject_cast<QTextBrowser*>(object);
  if (page == nullptr || !page->property(kDocumentMark).toBool()) return nullptr;
  return new AccessibleDocument(page);
}

}  // namespace

void ExposeAsDocument(QTextBrowser& page) {
  // One factory serves the whole program, while the mark is needed on each new page.
  static std::once_flag factory;
  std::call_once(factory, [] { QAccessible::installFactory(&DocumentFactory); });
  page.setProperty(kDocumentMark, true);
}

}  // namespace kavel
