// Open..., New... and Create Clone...: the file dialog they ask, the replace question, what
// becomes of the open calculator and of the files, and load errors.
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <csignal>

#include "document/calculator_commands.h"
#include "formula/value_text.h"
#include "shell/settings.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using FileCommandsTest = AppTest;

// Expected next to the text in each ShownMessage below, so the tests pin a box's caption as well
// as its wording.
const QString kCaption = QStringLiteral("Kavel Calc");

// A file that cannot be opened is recorded as a failure and the test goes on; readAll then gives
// an empty array, so two missing files compare equal but the test still fails. ASSERT_TRUE would
// not compile here, as it needs a function returning void.
QByteArray Contents(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// Compares the whole text letter by letter, so new wording in the view has to be copied here.
// findChildren also returns hidden labels: nullptr means that no such label is left under the
// field area, not that it is out of sight.
QLabel* Hint(MainWindow& window) {
  for (QLabel* label : window.View().FieldArea()->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("Choose Calculator > Edit... to add new fileds"))
      return label;
  }
  return nullptr;
}

// A missing key reads as an empty string, so a match with a non-empty value also shows that the
// key was stored.
QString Setting(const char* name) {
  return TheSettings().value(QLatin1String(name)).toString();
}

// Create Clone suggests a name for the copy from the calculator's title.
TEST_F(FileCommandsTest, EveryCommandAsksForACalculatorInTheDocumentsFolder) {
  Start();
  // Inside the fixture Command is the method that runs a command, so the type needs its namespace
  // here. Command::Open still finds the type, because lookup before :: ignores functions.
  for (const kavel::Command command : {Command::Open, Command::New, Command::CreateClone}) {
    Command(command);
  }
  // ASSERT, because entries 0 to 2 are indexed below; they stand in the order of the loop: Open,
  // New, CreateClone.
  ASSERT_EQ(prompts.fileRequests.size(), 3u);
  for (const FileDialogRequest& request : prompts.fileRequests) {
    EXPECT_EQ(request.title, QStringLiteral("Name new calculator"));
    EXPECT_EQ(request.filter, QStringLiteral("Calculators (*.ca)"));
    // DocumentsPath of an empty name ends in a slash and the dialog's folder does not, hence the
    // added one.
    EXPECT_EQ(request.folder + u'/', DocumentsPath(QString()));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("ca"));
  }
  EXPECT_EQ(prompts.fileRequests[0].fileName, QString());
  EXPECT_EQ(prompts.fileRequests[1].fileName, QString());
  EXPECT_EQ(prompts.fileRequests[2].fileName, QStringLiteral("_Standard copy.ca"));
  // Cancelled: nothing changed.
  EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FileCommandsTest, NewGivesAnEmptySavedCalculatorWithAHintUntilTheNextLayout) {
  Start();
  const QString path = DocumentsPath(QStringLiteral("Budget.ca"));
  prompts.chosenPaths = {path};
  Command(Command::New);
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Budget"));
  EXPECT_EQ(Setting("AppWndText"), QStringLiteral("Budget"));
  EXPECT_TRUE(TheForm().fields.empty());
  EXPECT_TRUE(QFile::exists(path));
  QLabel* hint = Hint(Main());
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->isEnabled());
  // A margin of 10 on all four sides: in an area 400 wide the label starts at 10 and is 380 wide,
  // which leaves 10 on the right.
  EXPECT_EQ(hint->geometry(),
            QRect(10, 10, Main().View().FieldArea()->width() - 20, Main().View().FieldArea()->height() - 20));
  // No field has been added, so it is the layout itself that takes the hint away.
  Main().Document().Layout();
  EXPECT_EQ(Hint(Main()), nullptr);
}

// No leaves the open calculator and the file as they were; Yes empties the file.
TEST_F(FileCommandsTest, NewOnAnExistingNameAsksBeforeReplacingIt) {
  const QString path =
      WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto,
                      [](Form& form) { AddInput(form, u"Amount:", u"amount", KindNumber); });
  const QByteArray before = Contents(path);
  QSettings settings = TheSettings();
  // With no last calculator stored the app starts on "_Standard", so New below is asked to replace
  // a file other than the open one.
  settings.remove(QStringLiteral("LastCalc"));
  // The object lives to the end of the test, so its destructor would write the removal too late
  // for Start.
  settings.sync();
  Start();
  TypeAndEnter(0, QStringLiteral("6*7"));
  const ShownMessage question{path + QStringLiteral(" already exists. Do you want to replace it?"),
                              kCaption};
  prompts.chosenPaths = {path};
  Command(Command::New);
  EXPECT_EQ(prompts.questions, std::vector<ShownMessage>{question});
  EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
  // 6*7 is still worked out in the result field, so the refused New has not emptied or reloaded
  // the open calculator.
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("42"));
  EXPECT_EQ(Contents(path), before);

  prompts.answerYes = true;
  prompts.chosenPaths = {path};
  Command(Command::New);
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Loan"));
  EXPECT_TRUE(TheForm().fields.empty());
  EXPECT_TRUE(prompts.messages.empty());
  Stop();
  // Read back into a second calculator object after Stop, so the check is on the file and not on
  // the form that was in memory.
  auto reread = CreateCalculator(ToU16String(path));
  EXPECT_TRUE(LoadCalculator(*reread));
  EXPECT_TRUE(reread->EnsureForm().fields.empty());
}

TEST_F(FileCommandsTest, CloneOfTheStandardCalculatorCanBeEdited) {
  Start();
  TypeAndEnter(0, QStringLiteral("1+2"));
  const QString loan = DocumentsPath(QStringLiteral("Loan.ca"));
  // Taken after the commit above, so that a save made by that commit does not count as a change
  // made by the clone.
  const QByteArray standard = Contents(DocumentsPath(QStringLiteral("_Standard.ca")));
  prompts.chosenPaths = {loan};
  Command(Command::CreateClone);
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Loan"));
  EXPECT_EQ(Setting("AppWndText"), QStringLiteral("Loan"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("3"));  // values kept
  EXPECT_EQ(Contents(DocumentsPath(QStringLiteral("_Standard.ca"))), standard);

  // Its result field's formula is printed back from the compiled code.
  ModalSteps steps(
      {[](QWidget* dialog) {
         // Row 1 is the result field; row 0 is the expression, in the same order as the fields
         // checked at the end.
         LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(1);
         // Opens the formula editor, which the second step handles. The OK for this outer dialog
         // comes after it, once the editor has been dealt with.
         Click(dialog, QStringLiteral("Edit..."));
         PressOk(dialog);
       },
       [](QWidget* editor) {
         EXPECT_EQ(LabelledAs<QPlainTextEdit>(editor, QStringLiteral("Formula:"))->toPlainText(),
                   QStringLiteral("=expr"));
         PressOk(editor);
       }});
  // The steps have to be in place before this call, since the modal dialogs run inside it.
  Command(Command::Edit);
  EXPECT_TRUE(prompts.messages.empty());
  Stop();
  auto copy = CreateCalculator(ToU16String(loan));
  ASSERT_TRUE(LoadCalculator(*copy));
  ASSERT_EQ(copy->EnsureForm().fields.size(), 2u);
  // form can be read directly because EnsureForm was called just above.
  EXPECT_EQ(copy->form->fields[0]->title, u"Expression:");
  EXPECT_EQ(copy->form->fields[1]->title, u"Result:");
}

TEST_F(FileCommandsTest, OpenOfAnotherFormatReportsAReadError) {
  Start();
  const QString path = DocumentsPath(QStringLiteral("Notes.ca"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("These are notes, not a calculator.\n");
  // Flushes the buffered text, so that Open finds it in the file.
  file.close();
  prompts.chosenPaths = {path};
  Command(Command::Open);
  EXPECT_EQ(prompts.messages,
            (std::vector<ShownMessage>{{QStringLiteral("File read error"), kCaption}}));
  // A failed read still leaves "_Standard": the window takes the name of the chosen file and shows
  // an empty form.
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Notes"));
  EXPECT_TRUE(TheForm().fields.empty());
}

// A file copied after it was saved names its old path inside; the chosen path wins.
TEST_F(FileCommandsTest, OpenKeepsTheChosenPathOverTheStoredOne) {
  const QString original =
      WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto, [](Form& form) {
        AddInput(form, u"Amount:", u"amount", KindNumber);
        AddComputed(form, u"Double:", u"twice", u"=amount*2");
      });
  const QString copied = DocumentsPath(QStringLiteral("Copy.ca"));
  ASSERT_TRUE(QFile::copy(original, copied));
  const QByteArray originalBytes = Contents(original);
  Start();
  prompts.chosenPaths = {copied};
  Command(Command::Open);
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Copy"));
  EXPECT_EQ(Main().Document().Current()->path, ToU16String(copied));
  TypeAndEnter(0, QStringLiteral("21"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("42"));
  Command(Command::Exit);
  Stop();
  // The commit of 21 and the exit must have saved to the copy alone; a save to the path stored
  // inside would have changed these bytes.
  EXPECT_EQ(Contents(original), originalBytes);
  auto reread = CreateCalculator(ToU16String(copied));
  ASSERT_TRUE(LoadCalculator(*reread));
  EXPECT_EQ(reread->EnsureForm().fields.size(), 2u);
  // Entry 0 is the input "amount", which was added first.
  EXPECT_EQ(ValueToText(reread->variables.entries[0].value).text, u"21");
}


// Stored at once, so that a kill or a crash does not send the next start back to "_Standard".
TEST_F(FileCommandsTest, OpenNewAndCloneStoreTheLastCalculatorAtOnce) {
  Start();
  const QString budget = DocumentsPath(QStringLiteral("Budget.ca"));
  const QString copy = DocumentsPath(QStringLiteral("Copy.ca"));
  const struct {
    kavel::Command command;
    QString path;
  } steps[] = {{Command::New, budget}, {Command::CreateClone, copy}, {Command::Open, budget}};
  // Each step's path differs from the one before, so a LastCalc left over from the previous step
  // fails. Budget.ca, made by the first step, is there for Open to find in the third.
  for (const auto& step : steps) {
    prompts.chosenPaths = {step.path};
    Command(step.command);
    EXPECT_EQ(Setting("LastCalc"), step.path) << step.command;
  }
  EXPECT_TRUE(prompts.messages.empty());
}

// A logout (SIGTERM) or a closed terminal (SIGHUP) ends the app through Exit: the window goes
// and stores where it was and which calculator it showed.
TEST_F(FileCommandsTest, TerminationSignalsEndTheAppAsExitDoes) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Start();
    TypeAndEnter(0, QStringLiteral("6*7"));
    QSettings settings = TheSettings();
    // Cleared after the start, so the keys checked below must have been written while the app was
    // ending.
    settings.clear();
    settings.sync();
    // Unless the app has installed its own handler, the default action of either signal ends the
    // whole test program here.
    ASSERT_EQ(std::raise(signal), 0);
    // Keeps the event loop running while it waits, as the window may go only after raise has
    // returned.
    QTRY_VERIFY(app->Main()->Handle() == nullptr);
    EXPECT_EQ(Setting("LastCalc"), DocumentsPath(QStringLiteral("_Standard.ca")));
    EXPECT_TRUE(TheSettings().contains(QStringLiteral("WindowGeometry")));
    Stop();
  }
}

// Another program rewrites the open calculator's file between two commits.
class ChangedFileTest : public FileCommandsTest {
 public:
  // The two calculators differ in field count and titles: Other.ca has one field, "Other:", and
  // Loan.ca has two. That tells the tests whose content is shown after a rewrite.
  void SetUp() override {
    FileCommandsTest::SetUp();
    other = WriteCalculator(QStringLiteral("Other.ca"), FieldsStyle::Auto,
                            [](Form& form) { AddInput(form, u"Other:", u"other", KindNumber); });
    path = WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto, [](Form& form) {
      AddInput(form, u"Amount:", u"amount", KindNumber);
      AddComputed(form, u"Double:", u"twice", u"=amount*2");
    });
    ours = Contents(path);
  }

  // In place, as an editor that writes the file again does.
  void RewriteFromOutside() { Write(Contents(other)); }
  void RestoreOurFile() { Write(ours); }

  // Returns void because ASSERT_TRUE requires it. QFile's destructor flushes and closes, so the
  // bytes are in the file when this returns.
  void Write(const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  QString Question(const char* text) const {
    return path + QStringLiteral(" has been changed by another program.\n\n") +
           QLatin1String(text);
  }

  QString other;
  QString path;
  QByteArray ours;  // the file as first written
};

// With both questions Yes leaves the file as the other program wrote it and No saves over it, so
// answerYes means the same for the file in both tests.
const char* const kReloadQuestion =
    "Reload it? The change you just made is then lost. No saves this calculator over it.";
const char* const kKeepQuestion =
    "Keep it as it is? No saves this calculator over it.";

// No overwrites it with the calculator shown; Yes shows the file's content and leaves the file
// as the other program wrote it. Either way the next commit saves without asking again.
TEST_F(ChangedFileTest, ACommitOverAChangedFileAsksToReloadOrOverwrite) {
  Start();
  TypeAndEnter(0, QStringLiteral("3"));
  // The app's own save must not pass for a change from outside.
  EXPECT_TRUE(prompts.questions.empty());

  RewriteFromOutside();
  TypeAndEnter(0, QStringLiteral("4"));
  EXPECT_EQ(prompts.questions, (std::vector<ShownMessage>{{Question(kReloadQuestion), kCaption}}));
  EXPECT_NE(Contents(path), Contents(other));
  // 4*2: the calculator shown keeps the new input after No.
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("8"));
  TypeAndEnter(0, QStringLiteral("5"));
  EXPECT_EQ(prompts.questions.size(), 1u);

  RewriteFromOutside();
  prompts.answerYes = true;
  TypeAndEnter(0, QStringLiteral("6"));
  EXPECT_EQ(prompts.questions.size(), 2u);
  // Waits, because the reloaded form may replace the old one only after the commit has returned.
  QTRY_VERIFY(TheForm().fields.size() == 1u);
  EXPECT_EQ(TheForm().fields[0]->title, u"Other:");
  // The bytes came from Other.ca, yet the calculator must stay bound to the path it was opened by,
  // or the next commit would save elsewhere.
  EXPECT_EQ(Main().Document().Current()->path, ToU16String(path));
  EXPECT_EQ(Contents(path), Contents(other));
  TypeAndEnter(0, QStringLiteral("7"));
  EXPECT_EQ(prompts.questions.size(), 2u);
  EXPECT_TRUE(prompts.messages.empty());
  Stop();
  auto reread = CreateCalculator(ToU16String(path));
  ASSERT_TRUE(LoadCalculator(*reread));
  EXPECT_EQ(reread->EnsureForm().fields[0]->title, u"Other:");
  EXPECT_EQ(ValueToText(reread->variables.entries[0].value).text, u"7");
}

// Leaving the calculator (Exit, Open..., New...) asks whether to keep the changed file.
TEST_F(ChangedFileTest, LeavingAChangedFileAsksWhetherToKeepIt) {
  const QString next = DocumentsPath(QStringLiteral("Next.ca"));
  const std::vector<std::function<void(ChangedFileTest&)>> leave = {
      [](ChangedFileTest& test) { test.Command(Command::Exit); },
      [&next](ChangedFileTest& test) {
        test.prompts.chosenPaths = {next};
        test.Command(Command::New);
      },
      [](ChangedFileTest& test) {
        test.prompts.chosenPaths = {test.other};
        test.Command(Command::Open);
      }};
  // Two answers times three ways of leaving makes six rounds, each with its own start and stop.
  for (const bool keep : {true, false}) {
    for (std::size_t way = 0; way < leave.size(); ++way) {
      SCOPED_TRACE(testing::Message() << "way " << way << (keep ? ", kept" : ", overwritten"));
      prompts.questions.clear();
      prompts.answerYes = keep;
      prompts.chosenPaths.clear();
      // The New round creates this file. Left in place, it would bring up the replace question in
      // the next New round and break the count of one question.
      QFile::remove(next);
      RestoreOurFile();
      QSettings settings = TheSettings();
      // The New and Open rounds leave another calculator as the last one; this makes the next
      // start open Loan.ca again.
      settings.setValue(QStringLiteral("LastCalc"), path);
      settings.sync();
      Start();
      TypeAndEnter(0, QStringLiteral("3"));
      RewriteFromOutside();
      leave[way](*this);
      EXPECT_EQ(prompts.questions, (std::vector<ShownMessage>{{Question(kKeepQuestion), kCaption}}));
      // Checks both directions: when kept the bytes must equal the other program's, when
      // overwritten they must differ.
      EXPECT_EQ(Contents(path) == Contents(other), keep);
      Stop();
    }
  }
}

}  // namespace
}  // namespace kavel::ui_testing
