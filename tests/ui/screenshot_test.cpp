// Pictures for review, written to the build folder's screenshots/: the built-in calculator after
// a result, fifteen fields scrolled to the middle, the same in a narrow and a wide window, the
// notice over a damaged calculator, a new calculator's hint, and every dialog, at 96 and 192
// pixels per inch; a failed commit with its box; the help window, the plot of a loan and the
// explanation of its payment, a formatted loan with its editor's property pages, and a tax-band
// calculator with its table's editor.
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>

#include "tests/ui/ui_test_support.h"
#include "ui/help_window.h"
#include "ui/what_if.h"

namespace kavel::ui_testing {
namespace {

using ScreenshotTest = AppTest;

// Saves what the widget draws, without the window manager's frame. Failures here are recorded but
// do not stop the test, so later pictures are still tried.
void SaveShot(QWidget* window, const QString& name) {
  // Makes missing parent folders as well, and succeeds if the folder is already there.
  // KAVEL_SCREENSHOT_DIR must be a string literal, since it is joined to other literals at compile
  // time.
  QDir().mkpath(QStringLiteral(KAVEL_SCREENSHOT_DIR));
  const QString path = QStringLiteral(KAVEL_SCREENSHOT_DIR "/") + name;
  const QImage image = window->grab().toImage();
  EXPECT_FALSE(image.isNull());
  // QImage picks the file format from the suffix, so each name passed in has to end in one it
  // knows, such as .png.
  EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST_F(ScreenshotTest, StandardCalculatorAfterAResult) {
  Start(96);
  TypeAndEnter(0, QStringLiteral("2*3"));
  // Asserted before the picture is taken, so a wrong result leaves no new picture behind.
  ASSERT_EQ(Edit(1)->text(), QStringLiteral("6"));
  SaveShot(Main().Handle(), QStringLiteral("standard_96dpi.png"));
}

// The parameter is the pixels per inch given to Start, and it also becomes part of the picture's
// name.
class ScrolledShotTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScrolledShotTest, FifteenFieldsScrolledToTheMiddle) {
  WriteFifteenFieldCalculator();
  Start(GetParam());
  TypeAndEnter(0, QStringLiteral("200000"));
  TypeAndEnter(1, QStringLiteral("0.05"));
  TypeAndEnter(7, QStringLiteral("1/15/2024"));
  TypeAndEnter(9, QStringLiteral("fixed"));
  TypeAndEnter(11, QStringLiteral("=Sqrt(2)"));
  // The inputs above cover a number, a rate, a date, a text and a formula. Had one been refused,
  // its message would be found here and no picture taken.
  ASSERT_TRUE(prompts.messages.empty());
  QScrollBar* bar = Main().View().ScrollBar();
  // Moves the bar as a drag would: the slider is placed first, then the SliderMove action makes
  // that position the bar's value and announces it to listeners.
  bar->setSliderPosition(bar->maximum() / 2);
  bar->triggerAction(QAbstractSlider::SliderMove);
  // Both sides use the same integer division, so an odd maximum does no harm: 301 gives 150 on
  // each.
  ASSERT_EQ(Main().View().ScrollPosition(), bar->maximum() / 2);
  SaveShot(Main().Handle(), QStringLiteral("fifteen_fields_%1dpi.png").arg(GetParam()));
}

// The window at its least width and at a wide one: the form reflows to fill each.
TEST_F(ScreenshotTest, FifteenFieldsInANarrowAndAWideWindow) {
  WriteFifteenFieldCalculator();
  Start(96);
  TypeAndEnter(0, QStringLiteral("200000"));
  TypeAndEnter(1, QStringLiteral("0.05"));
  ASSERT_TRUE(prompts.messages.empty());
  QWidget* frame = Main().Handle();
  const struct {
    int width;
    int height;
    const char* name;
  } sizes[] = {{240, 460, "fifteen_fields_narrow.png"}, {720, 560, "fifteen_fields_wide.png"}};
  for (const auto& size : sizes) {
    frame->resize(size.width, size.height);
    // Lets the resize and the new layout take effect before the window is drawn.
    QCoreApplication::processEvents();
    // Puts the focus on the same field for both sizes, so the pictures differ only in the layout.
    Edit(1)->setFocus();
    SaveShot(frame, QString::fromLatin1(size.name));
  }
}

TEST_F(ScreenshotTest, NoticeOverADamagedCalculator) {
  const QString path = DocumentsPath(QStringLiteral("Damaged.ca"));
  // The application has not started yet, so the documents folder may not exist.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a calculator");
  // Closing flushes the text to disk before Start reads the file.
  damaged.close();
  QSettings settings = TheSettings();
  // Start opens the calculator named by LastCalc, which is how the damaged file gets loaded. sync
  // writes the setting out first, so that the application finds it.
  settings.setValue(QStringLiteral("LastCalc"), path);
  settings.sync();
  Start(96);
  ASSERT_TRUE(Main().ReadErrorNotice()->isVisible());
  SaveShot(Main().Handle(), QStringLiteral("damaged_notice.png"));
}

// A division written as a date, and what a commit that failed shows: the form with its results
// out of date, the box with what to write instead, and the editor's note on a name no formula
// can read.
TEST_F(ScreenshotTest, AFailedCommitAndTheNoteOnAnUnreachableName) {
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Rate:", u"rate", KindNumber);
    AddInput(form, u"Amount:", u"amount", KindNumber);
    AddInput(form, u"Monthly rate:", u"monthly", KindAnyValue);
    AddComputed(form, u"Yearly:", u"yearly", u"=monthly*12");
    // The name is the same word as the logical constant, so a formula that says "true" does not
    // reach this field.
    AddInput(form, u"Paid:", u"true", KindNumber);
  });
  Start(96);
  // A good commit first: Yearly becomes 0.004*12 = 0.048. The refused entry that follows then
  // leaves a result on the form that can be out of date.
  TypeAndEnter(2, QStringLiteral("0.004"));
  TypeAndEnter(2, QStringLiteral("=5/100/12"));
  // Guards the index below: without a recorded message there would be no element 0.
  ASSERT_EQ(prompts.messages.size(), 1u);
  SaveShot(Main().Handle(), QStringLiteral("failed_commit.png"));
  const ShownMessage& shown = prompts.messages[0];
  // The test's prompts only record messages, so the real box is built here from the recorded text,
  // detail and caption.
  const std::unique_ptr<QMessageBox> box =
      MakeErrorBox(Main().Handle(), shown.text, shown.detail, shown.caption);
  // Shown without a modal loop, so the test carries on and can draw it. It is hidden again before
  // the Edit dialog opens.
  box->show();
  QApplication::processEvents();
  SaveShot(box.get(), QStringLiteral("error_box.png"));
  box->hide();

  ModalSteps steps({[](QWidget* dialog) {
                      // Row 4 is Paid, the field whose name is "true".
                      LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(4);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [](QWidget* editor) {
                      QApplication::processEvents();
                      SaveShot(editor, QStringLiteral("unreachable_name_note.png"));
                      PressOk(editor);
                    }});
  Main().Run(Command::Edit);
}

// Goal Seek with its answer, and a loan's monthly payment and first month's interest plotted
// over the rate, with the readout of the point under the pointer.
TEST_F(ScreenshotTest, WhatIfOfALoan) {
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto, [](Form& form) {
    // Adds a number field and gives it its value at once, so the calculator is written with
    // results ready to seek and plot.
    const auto number = [&form](std::u16string_view title, std::u16string_view name,
                                std::u16string_view typed) {
      InputField& field = AddInput(form, title, name, KindNumber);
      field.Convert(*field.BoundVariable(), typed);
    };
    number(u"Rate:", u"annual", u"0.05");
    number(u"Months:", u"months", u"360");
    number(u"Amount:", u"amount", u"200000");
    // Pmt returns the opposite sign of the amount, so -amount gives a positive payment: 5% over
    // 360 months on 200000 is about 1073.64. The first month's interest is 200000*0.05/12, about
    // 833.33.
    AddComputed(form, u"Payment:", u"payment", u"=Pmt(annual/12,months,-amount)");
    AddComputed(form, u"Interest:", u"interest", u"=amount*annual/12");
  });
  Start(96);
  const auto seekAmount = [](QWidget* dialog) {
    LabelledAs<QLineEdit>(dialog, QStringLiteral("To value:"))->setText(QStringLiteral("1000"));
    auto* by = LabelledAs<QComboBox>(dialog, QStringLiteral("By changing:"));
    by->setCurrentIndex(by->findText(QStringLiteral("amount")));
    // The dialog stays open with its answer after Seek, so it can be pictured before Cancel closes
    // it. For a payment of 1000 the amount would have to be about 186282.
    Click(dialog, QStringLiteral("Seek"));
    SaveShot(dialog, QStringLiteral("goal_seek_96dpi.png"));
    Click(dialog, QStringLiteral("Cancel"));
  };
  const auto plotBoth = [](QWidget* dialog) {
    // Ticks the second field in the list, so that two curves are drawn.
    LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->item(1)->setCheckState(Qt::Checked);
    LabelledAs<QSpinBox>(dialog, QStringLiteral("Steps:"))->setValue(40);
    // The chart must be laid out before its plot area is asked for, or the point computed next
    // would be off.
    QApplication::processEvents();
    QChartView* view = dialog->findChild<QChartView*>();
    // Takes the middle of the plot area and converts it from scene to viewport coordinates, the
    // ones a mouse event uses.
    const QPoint at = view->mapFromScene(view->chart()->plotArea().center());
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The readout follows the pointer. A move without buttons is sent straight to the viewport,
    // where a graphics view receives its mouse events, so the real pointer plays no part.
    QApplication::sendEvent(view->viewport(), &move);
    SaveShot(dialog, QStringLiteral("plot_96dpi.png"));
    Click(dialog, QStringLiteral("Close"));
  };
  // One list serves both commands in order: Goal Seek uses the first step and Plot the second.
  // Swapping the commands would hand each dialog the wrong step.
  ModalSteps steps({seekAmount, plotBoth});
  Main().Run(Command::GoalSeek);
  Main().Run(Command::Plot);
  EXPECT_TRUE(prompts.messages.empty());
}

// A loan whose fields show their values formatted, with rules, help and a field shown only when
// insured; then the input line editor's format and rules pages.
TEST_F(ScreenshotTest, AFormattedLoanAndTheEditorsPropertyPages) {
  // The rows are used by number below: 0 is the rate, 1 the years, 2 the amount and 3 the
  // insurance choice.
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::OneLine, [](Form& form) {
    InputField& rate = AddInput(form, u"Rate:", u"annual", KindNumber);
    rate.properties.format.Set(u"0.00%");
    rate.properties.min = 0;
    rate.properties.help = u"The yearly interest rate";
    AddCombo(form, u"Years:", u"years", u"10::10||15::15||20::20||30::30");
    InputField& amount = AddInput(form, u"Amount:", u"amount", KindNumber);
    amount.properties.format.Set(u"$#,##0.00");
    amount.properties.min = 1000;
    amount.properties.required = true;
    amount.properties.help = u"What you borrow";
    AddCombo(form, u"Insured:", u"insured", u"No::FALSE||Yes::TRUE");
    ComputedField& premium = AddComputed(form, u"Premium:", u"premium", u"=amount*0.002/12");
    premium.properties.format.Set(u"$#,##0.00");
    // The premium takes part in the form's layout only when Insured stands for TRUE, which is why
    // the test picks Yes before the picture.
    premium.properties.visibleWhen.Set(u"=insured");
    // The amount is positive here, so Pmt is negative and the leading minus turns it round. With
    // 5%, 30 years and 250000 it gives about 1342.05; the premium of 41.67 makes it 1383.72.
    ComputedField& payment =
        AddComputed(form, u"Payment:", u"payment", u"=-Pmt(annual/12,years*12,amount)+premium");
    payment.properties.format.Set(u"$#,##0.00");
    ComputedField& total = AddComputed(form, u"Total paid:", u"total", u"=payment*years*12");
    total.properties.format.Set(u"$#,##0");
    // The part of all payments that is not the loan itself: 1-250000/498139 is about 0.498, shown
    // as 49.8%.
    ComputedField& share = AddComputed(form, u"Interest share:", u"share", u"=1-amount/total");
    share.properties.format.Set(u"0.0%");
  });
  Start(96);
  TypeAndEnter(2, QStringLiteral("250,000"));
  // The percent sign is part of the typed value: 5% is 0.05, and the field's format shows it as
  // 5.00%.
  TypeAndEnter(0, QStringLiteral("5%"));
  List(1)->setFocus();
  // End picks the last item, 30 years. Further down, the Down key moves Insured from No to Yes.
  QTest::keyClick(List(1), Qt::Key_End);
  List(3)->setFocus();
  QTest::keyClick(List(3), Qt::Key_Down);
  QCoreApplication::processEvents();
  ASSERT_TRUE(prompts.messages.empty());
  // The focus is on a list by now, so the amount shows its format and not the text as typed.
  ASSERT_EQ(Edit(2)->text(), QStringLiteral("$250,000.00"));
  SaveShot(Main().Handle(), QStringLiteral("formatted_loan_96dpi.png"));

  ModalSteps steps({[](QWidget* dialog) {
                      LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(2);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [](QWidget* editor) {
                      auto* tabs = editor->findChild<QTabWidget*>();
                      // Pages are chosen by index. For an input line the order is Field, Format,
                      // Rules, Show, so 1 and 2 are the two wanted; moving a tab would put the
                      // wrong page under these names.
                      for (const auto& [page, name] : {std::pair{1, "edit_format_page_96dpi.png"},
                                                       std::pair{2, "edit_rules_page_96dpi.png"}}) {
                        tabs->setCurrentIndex(page);
                        QApplication::processEvents();
                        SaveShot(editor, QString::fromLatin1(name));
                      }
                      PressOk(editor);
                    }});
  Command(Command::Edit);
  EXPECT_TRUE(prompts.messages.empty());
}

// The README's picture of tables and lookups, and the table's editor.
TEST_F(ScreenshotTest, ATaxBandCalculatorAndItsTableEditor) {
  WriteTaxBandCalculator();
  Start(96);
  Main().Handle()->resize(420, 400);
  // The picture needs a result worked out from the table: 55000 gives 13000 in row 2, and the
  // assertion keeps a wrong figure out of it.
  TypeAndEnter(0, QStringLiteral("55000"));
  ASSERT_EQ(Edit(2)->text(), QStringLiteral("13000"));
  SaveShot(Main().Handle(), QStringLiteral("tax_bands_96dpi.png"));
  // Three steps here, as the first one does not press OK. When the editor is cancelled the list is
  // in front again, and the last step closes it.
  ModalSteps steps({[](QWidget* dialog) {
                      LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(1);
                      Click(dialog, QStringLiteral("Edit..."));
                    },
                    [](QWidget* editor) {
                      QApplication::processEvents();
                      SaveShot(editor, QStringLiteral("edit_table_96dpi.png"));
                      Click(editor, QStringLiteral("Cancel"));
                    },
                    [](QWidget* dialog) { PressOk(dialog); }});
  Command(Command::Edit);
  EXPECT_TRUE(prompts.messages.empty());
}

// A loan whose examples do not all match, and why its payment is what it is: the README's
// picture of an explanation.
TEST_F(ScreenshotTest, ExplanationOfALoan) {
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto, [](Form& form) {
    InputField& annual = AddInput(form, u"Rate:", u"annual", KindNumber);
    annual.Convert(*annual.BoundVariable(), u"0.05");
    ComboField& years = AddCombo(form, u"Years:", u"years", u"10 years::10||20 years::20||30 years::30");
    // Items count from 0, so this is 30 years. ReadInput then carries the picked item into the
    // field's variable, as a commit would.
    years.PickItem(2);
    years.ReadInput();
    InputField& amount = AddInput(form, u"Amount:", u"amount", KindNumber);
    amount.Convert(*amount.BoundVariable(), u"200000");
    AddComputed(form, u"Monthly rate:", u"monthly", u"=annual/12");
    AddComputed(form, u"Payment:", u"payment", u"=Round(Pmt(monthly,years*12,-amount),2)");
    // Each example has a name, the inputs it changes and the results it expects. The first changes
    // nothing and matches: 1073.64. The second sets 10 years, where the payment is 2121.31 and not
    // 2121, so it fails and the form has a mismatch to report.
    form.calculator.examples = {{u"30 years", {}, {{u"payment", u"1073.64"}}},
                                {u"10 years", {{u"years", u"10 years"}}, {{u"payment", u"2121"}}}};
  });
  Start(96);
  // Taken before the window is widened, so this picture shows the form at its starting size.
  SaveShot(Main().Handle(), QStringLiteral("examples_line_96dpi.png"));
  Main().Handle()->resize(560, 400);  // the dialog covers the window: wide enough for each line
  QCoreApplication::processEvents();
  // Explain works on the field that has the focus, and row 4 is the payment.
  Edit(4)->setFocus();
  ModalSteps steps({[](QWidget* dialog) {
    QApplication::processEvents();
    SaveShot(dialog, QStringLiteral("explain_loan_96dpi.png"));
    PressOk(dialog);
  }});
  Main().Run(Command::Explain);
  EXPECT_TRUE(prompts.messages.empty());
}

// Runs the test once per density. The generator names the runs 96dpi and 192dpi in place of 0 and
// 1; GoogleTest allows only letters, digits and underscores there, and no two names alike.
INSTANTIATE_TEST_SUITE_P(Dpi, ScrolledShotTest, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

class DialogShotTest : public AppTest, public ::testing::WithParamInterface<int> {
 public:
  // Saves the dialog as NAME_<dpi>dpi.png.
  ModalSteps::Step Shot(const QString& name, std::function<void(QWidget*)> then) {
    // The returned step runs long after Shot has returned, so the name and the follow-up are
    // captured by value.
    return [this, name, then](QWidget* dialog) {
      // Lets pending layout and painting finish, so the dialog is not drawn half built.
      QApplication::processEvents();
      // The first arg fills in the name and the second the density, as in options_192dpi.png.
      SaveShot(dialog, QStringLiteral("%1_%2dpi.png").arg(name).arg(GetParam()));
      then(dialog);
    };
  }
};

TEST_P(DialogShotTest, EveryDialog) {
  WriteFifteenFieldCalculator();
  Start(GetParam());
  Edit(0)->setFocus();
  // One list serves all the commands below, and its order must follow theirs. A command added,
  // dropped or moved needs the same change here, or later dialogs meet the wrong step.
  ModalSteps steps({
      Shot(QStringLiteral("edit_calculator"),
           [](QWidget* dialog) {
             auto* list = LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"));
             // An input line, a computed field and a combobox, in the order of the three editor
             // steps that follow. Each click returns when its editor has closed, so the loop waits
             // for it.
             for (int row : {0, 4, 13}) {
               list->setCurrentRow(row);
               Click(dialog, QStringLiteral("Edit..."));
             }
             PressOk(dialog);
           }),
      Shot(QStringLiteral("edit_inputline"), [](QWidget* editor) { PressOk(editor); }),
      Shot(QStringLiteral("edit_formula"),
           [](QWidget* editor) {
             // This name makes the editor show its note, which gets a picture of its own. The old
             // name goes back before OK, so the calculator keeps its field names.
             LabelledAs<QLineEdit>(editor, QStringLiteral("Name:"))->setText(QStringLiteral("sum"));
             // GetParam is static in GoogleTest, so this lambda can call it without capturing the
             // test.
             SaveShot(editor, QStringLiteral("edit_formula_name_note_%1dpi.png").arg(GetParam()));
             LabelledAs<QLineEdit>(editor, QStringLiteral("Name:"))->setText(QStringLiteral("pay"));
             PressOk(editor);
           }),
      Shot(QStringLiteral("edit_combobox"), [](QWidget* editor) { PressOk(editor); }),
      Shot(QStringLiteral("insert_function"),
           [](QWidget* dialog) { Click(dialog, QStringLiteral("Cancel")); }),
      Shot(QStringLiteral("insert_character"),
           [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }),
      Shot(QStringLiteral("options"),
           [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }),
      Shot(QStringLiteral("about"), [](QWidget* dialog) { PressOk(dialog); }),
      Shot(QStringLiteral("explain"), [](QWidget* dialog) { PressOk(dialog); }),
      Shot(QStringLiteral("examples"), [](QWidget* dialog) {
        // The second picture shows the list with the added example. Cancel then leaves the dialog
        // without keeping it.
        Click(dialog, QStringLiteral("Add current"));
        SaveShot(dialog, QStringLiteral("examples_added_%1dpi.png").arg(GetParam()));
        Click(dialog, QStringLiteral("Cancel"));
      }),
      Shot(QStringLiteral("publish"),
           [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }),
  });
  Command(Command::Edit);
  // The Edit dialog took the focus, so the window is made active and a field focused again before
  // commands that insert into one.
  Activate();
  Edit(0)->setFocus();
  Command(Command::InsertFunction);
  Command(40055);
  Command(Command::Options);
  Command(Command::About);
  Activate();
  Edit(5)->setFocus();
  Command(Command::Explain);
  Command(Command::Examples);
  Command(Command::PublishWebPage);

  // New asks for a file name, and the test's prompts answer from this list, so it has to be filled
  // first.
  prompts.chosenPaths = {DocumentsPath(QStringLiteral("Empty.ca"))};
  Command(Command::New);
  SaveShot(Main().Handle(), QStringLiteral("new_calculator_%1dpi.png").arg(GetParam()));

  // The help window is not modal: it needs no step, and the call returns with the window open.
  ShowHelp(Main().Handle());
  // Asserted because SaveShot uses the pointer without a check.
  ASSERT_NE(HelpWindow(), nullptr);
  SaveShot(HelpWindow(), QStringLiteral("help_%1dpi.png").arg(GetParam()));
  // No message was cleared on the way, so this covers the whole run of dialogs.
  EXPECT_TRUE(prompts.messages.empty());
}

// Each parameterised suite needs its own instantiation; the one for ScrolledShotTest does not
// reach this class.
INSTANTIATE_TEST_SUITE_P(Dpi, DialogShotTest, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
}  // namespace kavel::ui_testing
