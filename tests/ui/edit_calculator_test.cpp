// Edit... and the field editors: the field list and its buttons, adding (and dropping) fields of
// each kind, editing, deleting and moving them, the formula editor's compile errors and Insert
// menu, the note on names no formula can reach, and the form after the dialog.
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "formula/value_text.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

// Runs the calculator's Edit dialog and its field editors as real modal dialogs, then checks the
// form, the variables, the file and the recorded prompts. A test writes a calculator, starts the
// application, creates a ModalSteps and only then issues Command::Edit, because that command
// returns after the dialogs have closed. The first step works the field list; when it opens an
// editor, the next step runs on that editor before the first one goes on. Messages and questions
// are not dialogs that need a step: they collect in prompts, where the tests read them.
const QString kCaption = QStringLiteral("Kavel Calc");

// Finds the list again by its label and reads the rows as they are at that moment, so a step can
// call it between two clicks to see what the first one did.
QStringList Lines(QWidget* dialog) {
  QStringList lines;
  auto* list = LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"));
  for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
  return lines;
}

// Row -1 leaves no line current, which the table of button states uses for its case without a
// selection.
void SelectLine(QWidget* dialog, int row) {
  LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(row);
}

// Picks the kind in the "Add" group and presses "Add...".
void AddKind(QWidget* dialog, int kind) {
  // The kind is an index into the box: 0 is an input line, 1 a combobox, 2 a computed field, as
  // the default names input4, combo5 and computed6 below show. The box has no label to find it by,
  // so this takes the first group box found in the dialog and the first combobox in that.
  dialog->findChild<QGroupBox*>()->findChild<QComboBox*>()->setCurrentIndex(kind);
  // Returns only after the new field's editor has closed, so by then the step for that editor has
  // run and the caller can check the list.
  Click(dialog, QStringLiteral("Add..."));
}

// Returns the action without triggering it, so that its enabled state can be read. It looks in the
// menu bar alone, where TriggerMenuItem looks through the whole dialog.
QAction* MenuItem(QWidget* dialog, const QString& text) {
  for (QAction* action : dialog->findChild<QMenuBar*>()->findChildren<QAction*>()) {
    if (WithoutMnemonic(action->text()) == text) return action;
  }
  ADD_FAILURE() << "no menu item " << text.toStdString();
  return nullptr;
}

// Replaces both texts. An empty name is a case of its own: a new field that has a title but no
// name gets a default one, such as combo4.
void FillTitleAndName(QWidget* editor, const QString& title, const QString& name) {
  LabelledAs<QLineEdit>(editor, QStringLiteral("Title:"))->setText(title);
  LabelledAs<QLineEdit>(editor, QStringLiteral("Name:"))->setText(name);
}

// Adds to AppTest the calculators and the readers that the tests here share. Many expected lines,
// names and results below rest on the three fields of StartWithThreeFields, so a change to their
// titles, names, order or formula has to be carried through those tests.
class EditCalculatorTest : public AppTest {
 public:
  // A calculator that may be edited: an input line, a computed field without a title, a
  // combobox.
  void StartWithThreeFields() {
    // Written before Start, which then comes up with this calculator. Without one, as in the first
    // test, it comes up with _Standard, which refuses to be edited.
    WriteCalculator(QStringLiteral("Three.ca"), FieldsStyle::Auto, [](Form& form) {
      AddInput(form, u"Amount:", u"amount", KindAnyValue);
      // Without a title the field list shows the name in parentheses, "(twice)". The formula
      // doubles the first field, so 4 typed there reads 8 here.
      AddComputed(form, u"", u"twice", u"=amount*2");
      AddCombo(form, u"Size:", u"size", u"S::1||L::2");
    });
    Start();
  }

  // Opens the editor of the first field, which says "Formula is too complex" as it opens, and
  // presses OK on the text it shows.
  void OkTheFirstFieldsEditorOverACutFormula() {
    // Click returns once the editor's step below has pressed OK there, so the dialog's own OK
    // comes last although it is written first.
    ModalSteps steps({[&](QWidget* dialog) {
                        SelectLine(dialog, 0);
                        Click(dialog, QStringLiteral("Edit..."));
                        PressOk(dialog);
                      },
                      [&](QWidget* editor) {
                        // Checked before OK is pressed, which ties the message to the opening of
                        // the editor. The callers then expect one message still, so OK on the cut
                        // text must add none.
                        EXPECT_EQ(prompts.messages,
                                  (std::vector<ShownMessage>{
                                      {QStringLiteral("Formula is too complex"), kCaption}}));
                        PressOk(editor);
                      }});
    Command(Command::Edit);
  }

  // Reads the calculator's file from disk anew at each call. Comparing whole contents catches a
  // change that no control on the form would show.
  QByteArray FileBytes() {
    QFile file(ToQString(Main().Document().Current()->path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  // Keeps the order of the entries and includes the orphaned ones, so position i here is entry i
  // of the calculator's variables.
  std::vector<std::u16string> VariableNames() {
    std::vector<std::u16string> names;
    for (const Variable& variable : Main().Document().Current()->variables.entries)
      names.push_back(variable.name);
    return names;
  }
};

TEST_F(EditCalculatorTest, StandardCalculatorCannotBeEditedNorGivenOptions) {
  Start();
  const ShownMessage refusal{
      QStringLiteral("You cannot edit the _Standard calculator. Choose Calculator>New or "
                     "Calculatror>Create Clone and then edit the new calculator."),
      kCaption};
  // The type is written with its namespace because the Command that runs a command hides the plain
  // name here. In Command::Edit the lookup before the :: passes over functions, so no namespace is
  // needed there.
  for (const kavel::Command command : {Command::Edit, Command::Options}) {
    // Emptied for each command, so that the second one is held to exactly one message of its own.
    prompts.messages.clear();
    Command(command);  // a dialog would hang the test: there is no step for it
    EXPECT_EQ(prompts.messages, std::vector<ShownMessage>{refusal}) << command;
  }
}

TEST_F(EditCalculatorTest, ListShowsTitlesOrNamesAndButtonsFollowTheSelection) {
  StartWithThreeFields();
  Edit(0)->setFocus();
  ModalSteps steps({[&](QWidget* dialog) {
    EXPECT_EQ(Lines(dialog), (QStringList{"Amount:", "(twice)", "Size:"}));
    // The focused field's line comes selected.
    EXPECT_EQ(LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->currentRow(), 0);
    struct Case {
      int row;
      bool edit, del, up, down;
    };
    // Row -1 is no selection, so nothing can be done. With three lines, Up is off on row 0 and
    // Down is off on row 2, while Edit... and Delete need only some line.
    const Case cases[] = {
        {-1, false, false, false, false},
        {0, true, true, false, true},
        {1, true, true, true, true},
        {2, true, true, true, false},
    };
    for (const Case& c : cases) {
      SelectLine(dialog, c.row);
      EXPECT_EQ(ButtonNamed(dialog, QStringLiteral("Edit..."))->isEnabled(), c.edit) << c.row;
      EXPECT_EQ(ButtonNamed(dialog, QStringLiteral("Delete"))->isEnabled(), c.del) << c.row;
      EXPECT_EQ(ButtonNamed(dialog, QStringLiteral("Up"))->isEnabled(), c.up) << c.row;
      EXPECT_EQ(ButtonNamed(dialog, QStringLiteral("Down"))->isEnabled(), c.down) << c.row;
      // The dialog's menu follows its buttons.
      EXPECT_EQ(MenuItem(dialog, QStringLiteral("Edit"))->isEnabled(), c.edit) << c.row;
      EXPECT_EQ(MenuItem(dialog, QStringLiteral("Up"))->isEnabled(), c.up) << c.row;
    }
    PressOk(dialog);
  }});
  Command(Command::Edit);
  EXPECT_TRUE(prompts.messages.empty());
}

// The new field's variable was bound to the default name before the field was dropped: it stays,
// orphaned, named after the count of variables before plus one. A computed field is dropped
// without its formula being compiled, so a half-typed formula never keeps the user in the editor.
TEST_F(EditCalculatorTest, NewFieldLeftWithoutTitleAndNameIsDropped) {
  StartWithThreeFields();
  ModalSteps steps(
      {[&](QWidget* dialog) {
         // The three editors open one after the other, for kinds 0, 1 and 2, and use up the three
         // steps below in that order. The list is back to its three lines because each of the new
         // fields was dropped on OK.
         for (const int kind : {0, 1, 2}) AddKind(dialog, kind);
         EXPECT_EQ(Lines(dialog), (QStringList{"Amount:", "(twice)", "Size:"}));
         PressOk(dialog);
       },
       [](QWidget* editor) { PressOk(editor); }, [](QWidget* editor) { PressOk(editor); },
       [](QWidget* editor) {
         LabelledAs<QPlainTextEdit>(editor, "Formula:")->setPlainText(QStringLiteral("=1+"));
         PressOk(editor);
       }});
  Command(Command::Edit);
  EXPECT_EQ(TheForm().fields.size(), 3u);
  // The number in a default name is the count of variables plus one. Three exist at first, so the
  // input line gets input4; that variable stays, so the combobox finds four and gets combo5, and
  // the computed field gets computed6.
  EXPECT_EQ(VariableNames(), (std::vector<std::u16string>{u"amount", u"twice", u"size", u"input4",
                                                          u"combo5", u"computed6"}));
  // Entries 3 to 5 are the ones left behind by the dropped fields.
  for (std::size_t i = 3; i < 6; ++i) EXPECT_TRUE(Main().Document().Current()->variables.entries[i].orphaned);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(EditCalculatorTest, NewComboboxGetsADefaultNameAndShowsItsFirstItem) {
  StartWithThreeFields();
  ModalSteps steps(
      {[&](QWidget* dialog) {
         TriggerMenuItem(dialog, QStringLiteral("Combobox"));  // the Add menu's
         EXPECT_EQ(Lines(dialog), (QStringList{"Amount:", "(twice)", "Size:", "Colour"}));
         // The new line is selected at the end of the list, which is also why its control has the
         // focus once the dialog has closed.
         EXPECT_EQ(LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->currentRow(), 3);
         PressOk(dialog);
       },
       [](QWidget* editor) {
         EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Combobox"));
         // The title alone is enough to keep the field; the blank name is what brings in the
         // default, combo4, with three variables there before.
         FillTitleAndName(editor, QStringLiteral("Colour"), QString());
         // The || parts the items, so this makes two, and neither has a value of its own after a
         // ::.
         LabelledAs<QPlainTextEdit>(editor, QStringLiteral("Items:"))
             ->setPlainText(QStringLiteral("Red||Green"));
         PressOk(editor);
       }});
  Command(Command::Edit);
  ASSERT_EQ(TheForm().fields.size(), 4u);
  EXPECT_EQ(VariableNames().back(), u"combo4");
  QComboBox* colour = List(3);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->count(), 2);
  EXPECT_EQ(colour->currentText(), QStringLiteral("Red"));
  // The field selected last has the focus after the dialog.
  EXPECT_EQ(Main().Handle()->focusWidget(), colour);
}

TEST_F(EditCalculatorTest, EditorsShowWhatTheFieldHolds) {
  StartWithThreeFields();
  ModalSteps steps(
      {[&](QWidget* dialog) {
         // The loop opens one editor per row, so the three steps below must stand in the order of
         // the fields: input line, formula, combobox.
         for (int row = 0; row < 3; ++row) {
           SelectLine(dialog, row);
           Click(dialog, QStringLiteral("Edit..."));
         }
         PressOk(dialog);
       },
       [](QWidget* input) {
         EXPECT_EQ(input->windowTitle(), QStringLiteral("Edit Inputline"));
         EXPECT_EQ(LabelledAs<QLineEdit>(input, "Title:")->text(), QStringLiteral("Amount:"));
         EXPECT_EQ(LabelledAs<QLineEdit>(input, "Name:")->text(), QStringLiteral("amount"));
         auto* what = LabelledAs<QComboBox>(input, "What:");
         EXPECT_EQ(what->currentText(), QStringLiteral("Any value"));
         QStringList kinds;
         for (int i = 0; i < what->count(); ++i) kinds << what->itemText(i);
         EXPECT_EQ(kinds, (QStringList{"Any value", "Number", "Date/Time", "Formula"}));
         PressOk(input);
       },
       [](QWidget* formula) {
         EXPECT_EQ(formula->windowTitle(), QStringLiteral("Edit Formula"));
         EXPECT_EQ(LabelledAs<QLineEdit>(formula, "Title:")->text(), QString());
         EXPECT_EQ(LabelledAs<QPlainTextEdit>(formula, "Formula:")->toPlainText(),
                   QStringLiteral("=amount*2"));
         PressOk(formula);
       },
       [](QWidget* combo) {
         EXPECT_EQ(LabelledAs<QPlainTextEdit>(combo, "Items:")->toPlainText(),
                   QStringLiteral("S::1||L::2"));
         // The only change made in the three editors. It shows that the text reaches the form
         // through the editor's OK and then the dialog's.
         LabelledAs<QLineEdit>(combo, "Title:")->setText(QStringLiteral("Cup:"));
         PressOk(combo);
       }});
  Command(Command::Edit);
  // The input line's and the formula's editors were closed with OK as they opened, so what an
  // editor shows must also be accepted back without a message.
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(TheForm().fields[2]->title, u"Cup:");
}

// Each editor's way out other than OK leaves the calculator as it was, also after an OK that
// changed title and name and then failed on the formula or an item's formula.
TEST_F(EditCalculatorTest, CancelEscapeAndTheCloseButtonInAnEditorChangeNothing) {
  StartWithThreeFields();
  // Makes the computed field show 8, so a cancel that disturbed the value or the formula would
  // show in the check of Edit(1) below.
  TypeAndEnter(0, QStringLiteral("4"));
  // Taken after the 4 is entered, so that whatever this writes to the file belongs to the state
  // the cancelled edits are compared with.
  const QByteArray saved = FileBytes();
  const std::vector<std::u16string> names = VariableNames();
  // Per field: the kind's own control changed, and whether OK fails on it first.
  const std::function<void(QWidget*)> changeKind[] = {
      [](QWidget* editor) { LabelledAs<QComboBox>(editor, "What:")->setCurrentIndex(KindNumber); },
      [](QWidget* editor) {
        LabelledAs<QPlainTextEdit>(editor, "Formula:")->setPlainText(QStringLiteral("=1+"));
        PressOk(editor);
      },
      [](QWidget* editor) {
        // One item, A, whose value is a formula that does not compile.
        LabelledAs<QPlainTextEdit>(editor, "Items:")->setPlainText(QStringLiteral("A::=1+"));
        PressOk(editor);
      },
  };
  for (int row = 0; row < 3; ++row) {
    for (const WayOut way : kWaysOut) {
      SCOPED_TRACE(testing::Message() << "field " << row << ", " << WayOutName(way));
      // Made anew for each of the nine runs, three fields by three ways out. Its destructor at the
      // end of the loop body checks that both steps of that run took place.
      ModalSteps steps({[&](QWidget* dialog) {
                          SelectLine(dialog, row);
                          Click(dialog, QStringLiteral("Edit..."));
                          // Runs after the editor has closed and before the dialog does, so the
                          // old titles must be back in the list at once.
                          EXPECT_EQ(Lines(dialog), (QStringList{"Amount:", "(twice)", "Size:"}));
                          // The dialog is left with OK on purpose: nothing but the way out of the
                          // editor may have undone the changes.
                          PressOk(dialog);
                        },
                        [&](QWidget* editor) {
                          FillTitleAndName(editor, QStringLiteral("Renamed:"),
                                           QStringLiteral("renamed"));
                          changeKind[row](editor);
                          Leave(editor, way);
                        }});
      Command(Command::Edit);
      EXPECT_EQ(FileBytes(), saved);
      EXPECT_EQ(VariableNames(), names);
      EXPECT_EQ(Edit(1)->text(), QStringLiteral("8"));
      // The failed OK on the second and third field leaves messages behind; the next run starts
      // without them.
      prompts.messages.clear();
    }
  }
}

// Cancel in the dialog itself undoes everything done in it: a field added, one edited, one
// deleted, two moved; the focus goes back to the field that had it.
TEST_F(EditCalculatorTest, CancellingTheDialogPutsBackEverythingDoneInIt) {
  StartWithThreeFields();
  TypeAndEnter(0, QStringLiteral("4"));
  const QByteArray saved = FileBytes();
  const std::vector<std::u16string> names = VariableNames();
  // The passes share one calculator, so each also relies on the one before it having put
  // everything back.
  for (const WayOut way : kWaysOut) {
    SCOPED_TRACE(WayOutName(way));
    ModalSteps steps({[&](QWidget* dialog) {
                        AddKind(dialog, 2);
                        SelectLine(dialog, 0);
                        Click(dialog, QStringLiteral("Edit..."));
                        SelectLine(dialog, 1);
                        Click(dialog, QStringLiteral("Delete"));
                        SelectLine(dialog, 1);
                        Click(dialog, QStringLiteral("Up"));
                        EXPECT_EQ(Lines(dialog), (QStringList{"Size:", "Cost:", "Total:"}));
                        Leave(dialog, way);
                      },
                      [](QWidget* added) {
                        FillTitleAndName(added, QStringLiteral("Total:"), QString());
                        LabelledAs<QPlainTextEdit>(added, "Formula:")
                            ->setPlainText(QStringLiteral("=amount+size"));
                        PressOk(added);
                      },
                      [](QWidget* edited) {
                        FillTitleAndName(edited, QStringLiteral("Cost:"), QStringLiteral("cost"));
                        PressOk(edited);
                      }});
    Command(Command::Edit);
    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(VariableNames(), names);
    // Stops the test here if a field is missing, since the next lines reach into the form by
    // index.
    ASSERT_EQ(TheForm().fields.size(), 3u);
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("8"));
    EXPECT_EQ(Main().Handle()->focusWidget(), Edit(0));
  }
}

// A new field whose editor is cancelled goes without leaving a variable behind.
TEST_F(EditCalculatorTest, ANewFieldWhoseEditorIsCancelledLeavesNoTrace) {
  StartWithThreeFields();
  const std::vector<std::u16string> names = VariableNames();
  ModalSteps steps(
      {[&](QWidget* dialog) {
         AddKind(dialog, 2);
         EXPECT_EQ(Lines(dialog), (QStringList{"Amount:", "(twice)", "Size:"}));
         PressOk(dialog);
       },
       [](QWidget* editor) {
         FillTitleAndName(editor, QStringLiteral("New:"), QStringLiteral("fresh"));
         LabelledAs<QPlainTextEdit>(editor, "Formula:")->setPlainText(QStringLiteral("=nothing"));
         PressOk(editor);  // Unknown name: the editor stays
         // The failed OK had a title and a name to take over already, so this cancel has more to
         // take back than one on an untouched editor.
         Click(editor, QStringLiteral("Cancel"));
       }});
  Command(Command::Edit);
  EXPECT_EQ(TheForm().fields.size(), 3u);
  // Unlike a new field dropped on OK, whose variable stays behind as an orphan, a cancelled one
  // leaves the three names as they were.
  EXPECT_EQ(VariableNames(), names);
}

// A new kind keeps the variable and its value; the next commit checks the value.
TEST_F(EditCalculatorTest, InputLineTurnedToNumberKeepsItsValueUntilTheNextCommit) {
  StartWithThreeFields();
  // Accepted, since the field still takes any value; it gives the later change of kind a value
  // that is no number.
  TypeAndEnter(0, QStringLiteral("abc"));
  ModalSteps steps({[&](QWidget* dialog) {
                      SelectLine(dialog, 0);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [](QWidget* input) {
                      LabelledAs<QComboBox>(input, "What:")->setCurrentIndex(KindNumber);
                      PressOk(input);
                    }});
  Command(Command::Edit);
  EXPECT_EQ(static_cast<InputField&>(*TheForm().fields[0]).kind, KindNumber);
  // The value is still the text abc and no message has come up, so changing the kind does not
  // check what the field holds.
  EXPECT_EQ(ValueToText(Main().Document().Current()->variables.entries[0].value).text, u"abc");
  EXPECT_TRUE(prompts.messages.empty());
  // The same text as before, now refused: the new kind takes effect when a value is committed. The
  // message quotes the title without its colon.
  TypeAndEnter(0, QStringLiteral("abc"));
  EXPECT_EQ(prompts.messages,
            (std::vector<ShownMessage>{
                {QStringLiteral("Number expected"), kCaption, QStringLiteral("In \"Amount\"")}}));
}

// The caret goes where the compiler stopped, and the editor stays until the formula compiles.
TEST_F(EditCalculatorTest, FormulaThatDoesNotCompileKeepsTheEditorOpen) {
  StartWithThreeFields();
  ModalSteps steps({[&](QWidget* dialog) {
                      SelectLine(dialog, 1);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [&](QWidget* editor) {
                      auto* formula = LabelledAs<QPlainTextEdit>(editor, "Formula:");
                      formula->setPlainText(QStringLiteral("=amount*nothing+1"));
                      PressOk(editor);
                      // The field has no title, so the message calls it by its name, and it quotes
                      // the word at which the compiler stopped.
                      EXPECT_EQ(prompts.messages,
                                (std::vector<ShownMessage>{
                                    {QStringLiteral("Unknown name"), kCaption,
                                     QStringLiteral("In \"twice\", at \"nothing\"")}}));
                      EXPECT_TRUE(editor->isVisible());
                      // In "=amount*nothing+1" the equals sign is at 0, amount takes 1 to 6 and
                      // the asterisk is at 7, so the unknown name starts at 8.
                      EXPECT_EQ(formula->textCursor().position(), 8);
                      EXPECT_EQ(editor->focusWidget(), formula);
                      // The replacement compiles, which lets OK close the editor; with 5 typed in
                      // the first field it gives 15.
                      formula->setPlainText(QStringLiteral("=amount * 3"));
                      PressOk(editor);
                    }});
  Command(Command::Edit);
  TypeAndEnter(0, QStringLiteral("5"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("15"));
  // Still only the message of the first OK.
  EXPECT_EQ(prompts.messages.size(), 1u);
}

// A formula too long to print shows cut: the editor says so, and OK on the cut text keeps the
// formula rather than compiling what is left of it.
TEST_F(EditCalculatorTest, FormulaTooLongToPrintIsReportedAndKept) {
  // With the equals sign and the two quotes the formula is 1000 characters long.
  const QString letters(997, u'a');
  WriteCalculator(QStringLiteral("Long.ca"), FieldsStyle::Auto, [&](Form& form) {
    AddComputed(form, u"Long:", u"long", u"=\"" + ToU16String(letters) + u"\"");
  });
  Start();
  OkTheFirstFieldsEditorOverACutFormula();
  EXPECT_EQ(prompts.messages.size(), 1u);
  // The field shows all the letters, which it could not do if OK had compiled the cut text in
  // place of the formula.
  EXPECT_EQ(Edit(0)->text(), letters);
}

// The same for a combobox item whose value formula is too long to print: OK on the cut items
// keeps the item's formula.
TEST_F(EditCalculatorTest, ItemFormulaTooLongToPrintIsReportedAndKept) {
  const QString letters(997, u'a');
  WriteCalculator(QStringLiteral("LongItem.ca"), FieldsStyle::Auto, [&](Form& form) {
    AddCombo(form, u"Pick:", u"pick", u"A::=\"" + ToU16String(letters) + u"\"");
    // Reads the combobox, so it shows the value of the picked item and with it whether the item's
    // formula is still whole.
    AddComputed(form, u"Shown:", u"shown", u"=pick");
  });
  Start();
  OkTheFirstFieldsEditorOverACutFormula();
  EXPECT_EQ(prompts.messages.size(), 1u);
  List(0)->setCurrentIndex(0);
  // Qt sends activated only when the user picks an item, not when the index is set from code, so
  // the test sends it itself to have the pick taken up.
  emit List(0)->activated(0);
  EXPECT_EQ(Edit(1)->text(), letters);
}

TEST_F(EditCalculatorTest, DeleteUpAndDownChangeTheFormOrder) {
  StartWithThreeFields();
  ModalSteps steps({[&](QWidget* dialog) {
    SelectLine(dialog, 2);
    Click(dialog, QStringLiteral("Up"));
    EXPECT_EQ(Lines(dialog), (QStringList{"Amount:", "Size:", "(twice)"}));
    // Pressed again without selecting anew: the selection moves along with the field.
    Click(dialog, QStringLiteral("Up"));
    EXPECT_EQ(Lines(dialog), (QStringList{"Size:", "Amount:", "(twice)"}));
    EXPECT_FALSE(ButtonNamed(dialog, QStringLiteral("Up"))->isEnabled());
    Click(dialog, QStringLiteral("Down"));
    EXPECT_EQ(LabelledAs<QListWidget>(dialog, "Fields:")->currentRow(), 1);
    SelectLine(dialog, 2);
    Click(dialog, QStringLiteral("Delete"));
    EXPECT_EQ(Lines(dialog), (QStringList{"Amount:", "Size:"}));
    EXPECT_EQ(LabelledAs<QListWidget>(dialog, "Fields:")->currentRow(), 1);  // the last line now
    PressOk(dialog);
  }});
  Command(Command::Edit);
  ASSERT_EQ(TheForm().fields.size(), 2u);
  EXPECT_EQ(TheForm().fields[1]->title, u"Size:");
  EXPECT_EQ(Main().Handle()->focusWidget(), List(1));  // the field selected last
  // The deleted field's variable stays, orphaned, so formulas keep their indices.
  EXPECT_EQ(VariableNames().size(), 3u);
  // Moving fields does not reorder the variables: they remain amount, twice, size, so entry 1 is
  // still the deleted computed field's.
  EXPECT_TRUE(Main().Document().Current()->variables.entries[1].orphaned);
}

// Deleting a field that formulas read asks first, naming them; the selection stays in its place.
// Once it is gone, the formulas show !!Ref and the box names the variable.
TEST_F(EditCalculatorTest, DeletingAFieldThatFormulasReadAsksFirst) {
  StartWithThreeFields();
  TypeAndEnter(0, QStringLiteral("4"));
  const ShownMessage question{
      QStringLiteral("Delete \"Amount\"? The formulas of \"twice\" read it."), kCaption};
  ModalSteps steps({[&](QWidget* dialog) {
    SelectLine(dialog, 0);
    Click(dialog, QStringLiteral("Delete"));  // answered No
    // The question quotes the field's title without its colon and names the formula's field by its
    // name, as that one has no title.
    EXPECT_EQ(prompts.questions, std::vector<ShownMessage>{question});
    EXPECT_EQ(Lines(dialog), (QStringList{"Amount:", "(twice)", "Size:"}));
    // Holds for the rest of the test, so the count of questions, not the answer, shows whether a
    // later Delete asked.
    prompts.answerYes = true;
    Click(dialog, QStringLiteral("Delete"));
    EXPECT_EQ(Lines(dialog), (QStringList{"(twice)", "Size:"}));
    EXPECT_EQ(LabelledAs<QListWidget>(dialog, "Fields:")->currentRow(), 0);
    SelectLine(dialog, 1);
    Click(dialog, QStringLiteral("Delete"));  // nothing reads it: no question
    // One question for the Delete answered No and one for the Delete answered Yes; the removal of
    // "Size:" added none.
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(Lines(dialog), (QStringList{"(twice)"}));
    PressOk(dialog);
  }});
  Command(Command::Edit);
  // The computed field is now the only one on the form, hence index 0.
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("!!Ref"));
  EXPECT_EQ(prompts.messages,
            (std::vector<ShownMessage>{{QStringLiteral("amount no longer exists"), kCaption}}));
}

TEST_F(EditCalculatorTest, NameNoFormulaCanReachIsAcceptedWithANote) {
  StartWithThreeFields();
  struct Case {
    QString name;
    QString note;
  };
  const QString function =
      QStringLiteral("Formulas cannot use this name: it is the name of a function.");
  const QString word =
      QStringLiteral("Formulas cannot use this name: it is a word of the formula language.");
  // The word if counts as a function here, while and TRUE as words of the language. A name that
  // merely begins like a function, such as rate1 or summe, gets no note, nor does an empty one.
  const Case cases[] = {
      {"sum", function}, {"N", function}, {"rate", function}, {"if", function}, {"while", word},
      {"TRUE", word},    {"rate1", ""},   {"summe", ""},      {"", ""},
  };
  ModalSteps steps({[&](QWidget* dialog) {
                      AddKind(dialog, 0);
                      PressOk(dialog);
                    },
                    [&](QWidget* editor) {
                      auto* name = LabelledAs<QLineEdit>(editor, "Name:");
                      const QLabel* note = nullptr;
                      for (const Case& c : cases) {
                        name->setText(c.name);
                        // The note has no label that names it, so it is looked for by its text
                        // among the editor's own labels.
                        for (QLabel* label : editor->findChildren<QLabel*>()) {
                          if (label->text() == c.note && !c.note.isEmpty()) note = label;
                        }
                        const bool shown =
                            note != nullptr && note->isVisible() && note->text() == c.note;
                        EXPECT_EQ(shown, !c.note.isEmpty()) << c.name.toStdString();
                      }
                      FillTitleAndName(editor, QStringLiteral("Sum:"), QStringLiteral("sum"));
                      // The note does not refuse the name: OK closes the editor and the variable
                      // is called sum.
                      PressOk(editor);
                    }});
  Command(Command::Edit);
  ASSERT_EQ(TheForm().fields.size(), 4u);
  EXPECT_EQ(VariableNames().back(), u"sum");
}

// The Insert menu puts the locale's separators and the operators at the caret.
TEST_F(EditCalculatorTest, FormulaEditorInsertMenuUsesTheLocaleSeparators) {
  StartWithThreeFields();
  ModalSteps steps(
      {[&](QWidget* dialog) {
         SelectLine(dialog, 1);
         Click(dialog, QStringLiteral("Edit..."));
         PressOk(dialog);
       },
       [&](QWidget* editor) {
         QStringList items;
         // Takes the first menu of the bar, so the Insert menu has to stay in that place.
         // Separators are written as "-", which makes the first "-" in the expected text the minus
         // operator and the second one a separator.
         for (QAction* action : editor->findChild<QMenuBar*>()->actions()[0]->menu()->actions())
           items << (action->isSeparator() ? QStringLiteral("-") : action->text());
         EXPECT_EQ(items.join(u' '), QStringLiteral(". + - * / ( ) , - Char Insert Function"));
         auto* formula = LabelledAs<QPlainTextEdit>(editor, "Formula:");
         formula->setPlainText(QStringLiteral("=Round"));
         // Setting the text puts the caret at its start, and the menu inserts at the caret, so
         // without this the parenthesis would land before the equals sign.
         formula->moveCursor(QTextCursor::End);
         TriggerMenuItem(editor, QStringLiteral("("));
         // Typing goes on right after the inserted character, which shows that the insertion
         // carries the caret along.
         QTest::keyClicks(formula, QStringLiteral("amount"));
         TriggerMenuItem(editor, QStringLiteral(","));
         QTest::keyClicks(formula, QStringLiteral("1"));
         TriggerMenuItem(editor, QStringLiteral(")"));
         EXPECT_EQ(formula->toPlainText(), QStringLiteral("=Round(amount,1)"));
         PressOk(editor);
       }});
  Command(Command::Edit);
  // Rounded to one decimal, 1.26 gives 1.3.
  TypeAndEnter(0, QStringLiteral("1.26"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("1.3"));
}

// Insert Function over the formula editor leaves the caret between the parentheses.
TEST_F(EditCalculatorTest, FormulaEditorInsertsAFunction) {
  StartWithThreeFields();
  ModalSteps steps({[&](QWidget* dialog) {
                      SelectLine(dialog, 1);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [&](QWidget* editor) {
                      auto* formula = LabelledAs<QPlainTextEdit>(editor, "Formula:");
                      formula->setPlainText(QStringLiteral("=1+"));
                      formula->moveCursor(QTextCursor::End);
                      // Opens a third dialog over the editor. This call returns only after the
                      // last step has chosen a function there, so the text can be checked on the
                      // next line.
                      TriggerMenuItem(editor, QStringLiteral("Insert Function"));
                      EXPECT_EQ(formula->toPlainText(), QStringLiteral("=1+Sqrt()"));
                      // In "=1+Sqrt()" the name takes 3 to 6 and the opening parenthesis is at 7,
                      // so 8 lies between the two parentheses, and the name typed next becomes the
                      // argument.
                      EXPECT_EQ(formula->textCursor().position(), 8);
                      QTest::keyClicks(formula, QStringLiteral("amount"));
                      PressOk(editor);
                    },
                    [](QWidget* functions) {
                      auto* list = LabelledAs<QListWidget>(functions, "Function:");
                      // The list shows a function together with its argument, so the search needs
                      // the whole line, though only the name and the parentheses are inserted.
                      list->setCurrentRow(static_cast<int>(list->row(
                          list->findItems(QStringLiteral("Sqrt(number)"), Qt::MatchExactly)[0])));
                      PressOk(functions);
                    }});
  Command(Command::Edit);
  TypeAndEnter(0, QStringLiteral("9"));
  // One plus the square root of 9.
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("4"));
}

TEST_F(EditCalculatorTest, ComboboxEditorInsertsTheSeparators) {
  StartWithThreeFields();
  ModalSteps steps({[&](QWidget* dialog) {
                      SelectLine(dialog, 2);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [&](QWidget* editor) {
                      auto* items = LabelledAs<QPlainTextEdit>(editor, "Items:");
                      // The caret has to be behind the last item first, as the separators go in at
                      // the caret: || starts a third item, and :: after XL starts its value.
                      items->moveCursor(QTextCursor::End);
                      TriggerMenuItem(editor, QStringLiteral("Item separator (||)"));
                      QTest::keyClicks(items, QStringLiteral("XL"));
                      TriggerMenuItem(editor, QStringLiteral("Value separator (::)"));
                      QTest::keyClicks(items, QStringLiteral("3"));
                      EXPECT_EQ(items->toPlainText(), QStringLiteral("S::1||L::2||XL::3"));
                      PressOk(editor);
                    }});
  Command(Command::Edit);
  // The typed text was taken over as a real third item, not as part of the second.
  EXPECT_EQ(List(2)->count(), 3);
}

}  // namespace
}  // namespace kavel::ui_testing
