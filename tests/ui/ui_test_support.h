// What the UI tests share: prompts that record what they would show and answer as told, a clean
// home for every test, calculators written to files for the application to open, and a started
// application whose main window is shown and active.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "tests/ui/dialog_steps.h"
#include "ui/calc_application.h"
#include "ui/main_window.h"

namespace kavel {

// Test messages name a command by its number.
inline std::ostream& operator<<(std::ostream& out, Command command) {
  return out << CommandId(command);
}

}  // namespace kavel

namespace kavel::ui_testing {

struct ShownMessage {
  QString text;
  QString caption;
  QString detail = {};  // an error's line below its message
  bool operator==(const ShownMessage&) const = default;
};

inline void PrintTo(const ShownMessage& message, std::ostream* out) {
  *out << '"' << message.text.toStdString() << "\" / \"" << message.caption.toStdString() << '"';
  if (!message.detail.isEmpty()) *out << " / \"" << message.detail.toStdString() << '"';
}

// Boxes that are never shown: messages and questions are kept, questions get the answer set
// (No unless told), file dialogs give the next chosen path (cancelled when there is none).
class RecordingPrompts : public UserPrompts {
 public:
  void ShowMessage(QWidget*, const QString& text, const QString& detail,
                   const QString& caption) override {
    messages.push_back({text, caption, detail});
  }
  bool AskYesNo(QWidget*, const QString& text, const QString& caption) override {
    questions.push_back({text, caption});
    return answerYes;
  }
  std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest& request) override {
    return Choose(request);
  }
  std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest& request) override {
    return Choose(request);
  }

  std::vector<ShownMessage> messages;
  std::vector<ShownMessage> questions;
  bool answerYes = false;
  std::deque<QString> chosenPaths;
  std::vector<FileDialogRequest> fileRequests;

 private:
  std::optional<QString> Choose(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (chosenPaths.empty()) return std::nullopt;
    QString path = chosenPaths.front();
    chosenPaths.pop_front();
    return path;
  }
};

inline QSettings TheSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kavel"),
                   QStringLiteral("KavelCalc"));
}

inline QString DocumentsPath(const QString& name) {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' + name;
}

// Field set-up as the field editors do it.
inline InputField& AddInput(Form& form, std::u16string_view title, std::u16string_view name,
                            InputKind kind) {
  InputField& field = form.AddField<InputField>();
  field.title = title;
  BindName(field, name);
  field.kind = kind;
  return field;
}

inline ComputedField& AddComputed(Form& form, std::u16string_view title, std::u16string_view name,
                                  std::u16string_view formula) {
  ComputedField& field = form.AddField<ComputedField>();
  field.title = title;
  BindName(field, name);
  field.SetFormula(formula);
  return field;
}

inline ComboField& AddCombo(Form& form, std::u16string_view title, std::u16string_view name,
                            std::u16string_view items) {
  ComboField& field = form.AddField<ComboField>();
  field.title = title;
  BindName(field, name);
  field.SetItemText(items);
  return field;
}

// Writes the calculator that fill builds to the documents folder and makes it the calculator
// the next start opens. Call it while no application runs: it replaces the open calculator.
inline QString WriteCalculator(const QString& name, FieldsStyle style,
                               const std::function<void(Form&)>& fill) {
  const QString path = DocumentsPath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  auto calculator = CreateCalculator(ToU16String(path));
  Form& form = calculator->EnsureForm();
  form.fieldsStyle = style;
  fill(form);
  EXPECT_EQ(TheErrorSlot().code, 0) << "a formula of " << name.toStdString() << " does not compile";
  Recalculate(*calculator);
  EXPECT_TRUE(SaveCalculator(*calculator));
  calculator.reset();
  ClearError();
  QSettings settings = TheSettings();
  settings.setValue(QStringLiteral("LastCalc"), path);
  settings.sync();
  return path;
}

// Fifteen fields of every kind, with titles of several lengths, laid out automatically.
inline QString WriteFifteenFieldCalculator() {
  return WriteCalculator(QStringLiteral("Fifteen.ca"), FieldsStyle::Auto, [](Form& form) {
    AddInput(form, u"Principal:", u"principal", KindNumber);
    AddInput(form, u"Rate:", u"yearly", KindNumber);
    AddCombo(form, u"Years:", u"years", u"10::10||20::20||30::30");
    AddComputed(form, u"Months:", u"months", u"=years*12");
    AddComputed(form, u"Payment:", u"pay", u"=Pmt(yearly/12,months,-principal)");
    AddComputed(form, u"Total paid:", u"total", u"=pay*months");
    AddComputed(form, u"Interest:", u"interest", u"=total-principal");
    AddInput(form, u"Start:", u"start", KindDateTime);
    AddComputed(form, u"End:", u"end", u"=start+years*365");
    AddInput(form, u"Note:", u"note", KindAnyValue);
    AddComputed(form, u"Shout:", u"shout", u"=Upper(note)");
    AddInput(form, u"Formula:", u"f", KindFormula);
    AddComputed(form, u"Twice:", u"twice", u"=f*2");
    AddCombo(form, u"Plan:", u"plan", u"Yearly||Monthly");
    AddComputed(form, u"", u"summary", u"=plan&\" plan\"");
  });
}

// The style's spacing between a label and its control, at 96 pixels per inch.
inline int StyleSpacing(Qt::Orientation orientation) {
  return QApplication::style()->pixelMetric(orientation == Qt::Horizontal
                                                ? QStyle::PM_LayoutHorizontalSpacing
                                                : QStyle::PM_LayoutVerticalSpacing);
}

// Its helpers are public: parameter tables of the tests drive them.
class AppTest : public ::testing::Test {
 public:
  void SetUp() override {
    ClearError();
    QSettings settings = TheSettings();
    settings.clear();
    settings.sync();
    QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).removeRecursively();
    SetPrompts(&prompts);
  }

  void TearDown() override {
    Stop();
    SetPrompts(nullptr);
    SetDpiOverride(0);
    ClearError();
  }

  // Makes the application as the program does, with the screen at dpi, and activates its window.
  void Start(int dpi = 96) {
    SetDpiOverride(dpi);
    app = std::make_unique<CalcApplication>();
    ASSERT_TRUE(app->InitInstance());
    Activate();
  }

  // The main window active, as it is when the user gives a command.
  void Activate() {
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QWidget* frame = Main().Handle();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }

  // Destroys the application object, as the end of the program does. Exit asks the event loop
  // to end; with no loop running the request would stay and end the next loop a test starts (a
  // modal dialog's) at once, so a loop run here takes it.
  void Stop() {
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  MainWindow& Main() { return *app->Main(); }
  Form& TheForm() { return *Main().Document().Current()->form; }

  QWidget* ControlWidget(std::size_t field) {
    auto* control = dynamic_cast<ChildControl*>(TheForm().fields.at(field)->View());
    return control != nullptr ? control->Handle() : nullptr;
  }
  QLineEdit* Edit(std::size_t field) { return qobject_cast<QLineEdit*>(ControlWidget(field)); }
  // Where a label or control of the form is in the field area, scrolled as it is.
  QRect InFieldArea(const QWidget* widget) {
    return QRect(widget->mapTo(Main().View().FieldArea(), QPoint(0, 0)), widget->size());
  }
  QComboBox* List(std::size_t field) { return qobject_cast<QComboBox*>(ControlWidget(field)); }

  void Command(int id, int code = 0) { Main().DispatchCommand(id, code, nullptr); }
  // As the menu item does.
  void Command(kavel::Command command) { Main().Run(command); }

  // Replaces the line's text as a user does: focus, select everything, type.
  void Type(std::size_t field, const QString& text) {
    Activate();  // a dialog may just have closed over it
    QLineEdit* edit = Edit(field);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  void TypeAndEnter(std::size_t field, const QString& text) {
    Type(field, text);
    QTest::keyClick(Edit(field), Qt::Key_Return);
  }

  RecordingPrompts prompts;
  std::unique_ptr<CalcApplication> app;
};

}  // namespace kavel::ui_testing
