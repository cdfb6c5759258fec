// A table field in the window, offscreen: its grid shows the cells; a cell typed and ended with
// Enter is committed, recomputes and is one step of undo; a text that does not read is reported
// and its cell's editor opens again at the error; the editor adds rows and columns, pastes a
// block copied from a spreadsheet and imports a CSV file, and Cancel leaves the table alone.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

class TableFieldTest : public AppTest {
 public:
  void StartWithTaxBands() {
    WriteTaxBandCalculator();
    Start();
    TypeAndEnter(0, QStringLiteral("55000"));
    Main().Document().History().clear();
  }

  QTableView* Grid() { return qobject_cast<QTableView*>(ControlWidget(1)); }
  TableField& Bands() { return static_cast<TableField&>(*TheForm().fields[1]); }
  QString Tax() { return Edit(2)->text(); }
  QString Cell(int row, int column) {
    return Grid()->model()->data(Grid()->model()->index(row, column)).toString();
  }

  // Types into the cell as a user does: the current cell, a key that opens its editor, Enter.
  void TypeIntoCell(int row, int column, const QString& text) {
    Activate();
    QTableView* grid = Grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    QTRY_VERIFY((editor = grid->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(20);  // the commit runs once the editor has closed
  }

  // The table's editor gets the step, then OK, and so does Edit Calculator.
  void EditTheTable(const std::function<void(QWidget*)>& step) {
    ModalSteps steps({[](QWidget* dialog) {
                        LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(1);
                        Click(dialog, QStringLiteral("Edit..."));
                      },
                      [step](QWidget* editor) {
                        step(editor);
                        PressOk(editor);
                      },
                      [](QWidget* dialog) { PressOk(dialog); }});
    Command(Command::Edit);
  }
};

TEST_F(TableFieldTest, TheGridShowsTheCellsUnderTheirColumnNames) {
  StartWithTaxBands();
  ASSERT_NE(Grid(), nullptr);
  EXPECT_EQ(Grid()->model()->rowCount(), 4);
  EXPECT_EQ(Grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("base"));
  EXPECT_EQ(Cell(1, 1), QStringLiteral("0.2"));
  EXPECT_EQ(Tax(), QStringLiteral("13000"));
  // A few rows high, below the income line and above the tax.
  EXPECT_GT(Grid()->height(), 3 * Edit(0)->height());
  EXPECT_LT(Grid()->geometry().bottom(), Edit(2)->geometry().top());
}

TEST_F(TableFieldTest, ACellTypedAndEnteredRecomputesAndIsOneStepOfUndo) {
  StartWithTaxBands();
  TypeIntoCell(2, 1, QStringLiteral("0.5"));
  EXPECT_EQ(Cell(2, 1), QStringLiteral("0.5"));
  EXPECT_EQ(Tax(), QStringLiteral("14500"));
  ASSERT_EQ(Main().Document().History().count(), 1);
  EXPECT_EQ(Main().Document().History().undoText(), QStringLiteral("Input in \"Bands\""));

  Command(Command::Undo);
  EXPECT_EQ(Cell(2, 1), QStringLiteral("0.4"));
  EXPECT_EQ(Tax(), QStringLiteral("13000"));
  Command(Command::Redo);
  EXPECT_EQ(Cell(2, 1), QStringLiteral("0.5"));
  EXPECT_EQ(Tax(), QStringLiteral("14500"));
}

TEST_F(TableFieldTest, ACellThatDoesNotReadIsReportedAndItsEditorOpensAtTheError) {
  StartWithTaxBands();
  TypeIntoCell(0, 1, QStringLiteral("=0.1+"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Unexpected end of formula"));
  EXPECT_EQ(prompts.messages[0].detail, QStringLiteral("In \"Bands\""));
  QLineEdit* editor = Grid()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("=0.1+"));
  EXPECT_EQ(editor->cursorPosition(), 5);
  EXPECT_EQ(Main().Document().History().count(), 0);
}

TEST_F(TableFieldTest, TheEditorAddsRowsAndColumnsPastesABlockAndImportsACsvFile) {
  StartWithTaxBands();
  const QString csv = DocumentsPath(QStringLiteral("bands.csv"));
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("from,rate,base\n0,0.25,0\n");
  file.close();
  prompts.chosenPaths.push_back(csv);
  EditTheTable([](QWidget* editor) {
    auto* grid = LabelledAs<QTableView>(editor, QStringLiteral("Cells:"));
    Click(editor, QStringLiteral("Import CSV..."));
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("rate"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    Click(editor, QStringLiteral("Add row"));  // the new row becomes the current one
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QApplication::clipboard()->setText(QStringLiteral("50000\t0.3\t12500\r\n"));
    Click(editor, QStringLiteral("Paste"));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    grid->setCurrentIndex(grid->model()->index(0, 2));
    Click(editor, QStringLiteral("Add column"));
    auto* name = LabelledAs<QLineEdit>(editor, QStringLiteral("Column name:"));
    EXPECT_EQ(name->text(), QStringLiteral("column4"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("note"));
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("note"));
  });
  EXPECT_EQ(Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Grid()->model()->columnCount(), 4);
  EXPECT_EQ(Cell(1, 2), QStringLiteral("12500"));
  EXPECT_EQ(Tax(), QStringLiteral("14000"));  // 12500 and 0.3 of the 5000 above 50000
  EXPECT_EQ(prompts.messages.size(), 0u);
}

TEST_F(TableFieldTest, CancelInTheEditorLeavesTheTableAsItWas) {
  StartWithTaxBands();
  ModalSteps steps({[](QWidget* dialog) {
                      LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(1);
                      Click(dialog, QStringLiteral("Edit..."));
                    },
                    [](QWidget* editor) {
                      Click(editor, QStringLiteral("Delete row"));
                      Click(editor, QStringLiteral("Delete column"));
                      Click(editor, QStringLiteral("Cancel"));
                    },
                    [](QWidget* dialog) { PressOk(dialog); }});
  Command(Command::Edit);
  EXPECT_EQ(Grid()->model()->rowCount(), 4);
  EXPECT_EQ(Grid()->model()->columnCount(), 3);
  EXPECT_EQ(Tax(), QStringLiteral("13000"));
}

}  // namespace
}  // namespace kavel::ui_testing
