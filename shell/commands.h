// Every command a menu item gives: the menu rows (resources/menus.inc) name them, the windows
// connect them to their handlers. The numbers are the ids the commands reach a dialog's
// OnCommand with.
#pragma once

namespace kavel {

enum class Command : int {
  Separator = 0,  // a menu row that is a separator, not an item
  // The main window's menu bar.
  Open = 40075,
  New = 40076,
  CreateClone = 40093,
  PublishWebPage = 40140,
  Edit = 40077,
  Options = 40128,
  About = 40068,
  Exit = 40024,
  Undo = 40300,
  Redo = 40301,
  Help = 40302,
  InsertFunction = 40045,
  ClearField = 40078,
  ClearAllFields = 40094,
  GoalSeek = 40200,
  Plot = 40201,
  // The Edit Calculator dialog's.
  EditField = 1033,
  DeleteField = 1034,
  FieldUp = 1035,
  FieldDown = 1036,
  AddInputLine = 40083,
  AddCombobox = 40084,
  AddComputedField = 40085,
  // The formula editor's: the characters from the decimal to the list separator, then the
  // Insert Character dialog (Insert Function is the main window's command).
  InsertDecimalSeparator = 40056,
  InsertPlus = 40057,
  InsertMinus = 40058,
  InsertTimes = 40059,
  InsertDivide = 40060,
  InsertOpenParenthesis = 40061,
  InsertCloseParenthesis = 40062,
  InsertListSeparator = 40063,
  InsertCharacter = 40055,
  // The combobox editor's.
  InsertItemSeparator = 40126,
  InsertValueSeparator = 40127,
};

constexpr int CommandId(Command command) {
  return static_cast<int>(command);
}

}  // namespace kavel
