// Writing formulas in the app: a function inserted with the names of its arguments to type over,
// the fields offered by name in the formula editor's Insert menu, and a tooltip on a function's
// name with its arguments and description.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "functions/catalogue.h"

class QMenu;
class QWidget;

namespace kavel {

class Field;
class Form;

// Inserts a call of the function at the caret of the edit (an edit line or a multi-line edit),
// replacing the selection, with the names of the arguments it needs as placeholders between the
// locale's list separators: Pmt(rate, nper, pv). The first is selected; Tab selects the next,
// and after the last moves on as it does elsewhere. A function of no arguments leaves the caret
// after its "()".
void InsertCall(QWidget* edit, FunctionNumber function);

// While the pointer rests on a function's name in an edit it watches, a tooltip shows the
// function's arguments and description. An edit line shows them only for a formula (a text
// starting with "="). One serves any number of edits.
class FunctionTips : public QObject {
 public:
  explicit FunctionTips(QObject* parent);
  void Watch(QWidget& edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// One item per field bound to a name, other than `except`: its title and name; the item hands
// the name to `insert` (which puts it at the caret of the formula line meant).
void AddFieldItems(QMenu& menu, const Form& form, const Field* except,
                   std::function<void(const QString& name)> insert);

}  // namespace kavel
