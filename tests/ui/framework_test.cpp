// The window framework: error reports, how commands reach a dialog, modal dialogs over the main
// window, and control ids across layouts.
#include <QKeyEvent>
#include <QTimer>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using FrameworkTest = AppTest;

TEST_F(FrameworkTest, ReportErrorShowsTheFirstPendingMessageOnce) {
  struct Case {
    std::vector<std::int32_t> codes;
    QString message;
  };
  // With 57 and 58 both pending, only the text of 57 appears and 58 is dropped, not kept for
  // later. Code 5 has no text of its own here, so its number is shown.
  const Case cases[] = {
      {{57, 58}, QStringLiteral("Circular reference")},
      {{58}, QStringLiteral("Number expected")},
      {{5}, QStringLiteral("Error no. 5")},
  };
  for (const Case& c : cases) {
    prompts.messages.clear();
    for (const std::int32_t code : c.codes) SetError(Message{code});
    ReportError();
    // The second call must find nothing pending; otherwise the comparison below would see two
    // messages.
    ReportError();
    EXPECT_EQ(prompts.messages,
              (std::vector<ShownMessage>{{c.message, QStringLiteral("Kavel Calc")}}));
    EXPECT_FALSE(ErrorPending());
  }
}

// A dialog that writes down what reaches it.
class RecordingDialog : public Dialog {
 public:
  // Each handler notes its name before calling the base class, so the list keeps the order of
  // arrival.
  void OnOK() override {
    calls.push_back(QStringLiteral("OK"));
    Dialog::OnOK();
  }
  void OnCancel() override {
    calls.push_back(QStringLiteral("Cancel"));
    Dialog::OnCancel();
  }
  bool OnCommand(int id, int code, QWidget*) override {
    calls.push_back(QStringLiteral("Command %1 %2").arg(id).arg(code));
    return true;
  }

  QStringList calls;
};

TEST_F(FrameworkTest, OkAndCancelComeBeforeTheCommand) {
  struct Case {
    int id;
    int code;
    QStringList calls;
  };
  // Codes 0 and 4096 on ids 1 and 2 run the handler first and then still pass the command on. Code
  // 1 on id 1 reaches OnCommand alone, as does an ordinary id such as 40078.
  const Case cases[] = {
      {kIdOk, 0, {"OK", "Command 1 0"}},
      {kIdOk, kCloseCode, {"OK", "Command 1 4096"}},
      {kIdOk, 1, {"Command 1 1"}},
      {kIdCancel, 0, {"Cancel", "Command 2 0"}},
      {kIdCancel, kCloseCode, {"Cancel", "Command 2 4096"}},
      {40078, 0, {"Command 40078 0"}},
  };
  for (const Case& c : cases) {
    // A fresh dialog for each case starts with an empty list. No window is created for it, so
    // dispatching has to work without one.
    RecordingDialog dialog;
    dialog.DispatchCommand(c.id, c.code, nullptr);
    EXPECT_EQ(dialog.calls, c.calls) << c.id << ' ' << c.code;
  }
}

// A modal dialog covers the main window; the keys and the header's button end it.
TEST_F(FrameworkTest, ModalDialogCoversTheMainWindowUntilEnded) {
  Start();
  struct Case {
    std::function<void(QWidget*)> end;
    int code;
  };
  const Case cases[] = {
      {[](QWidget* frame) { QTest::keyClick(frame, Qt::Key_Escape); }, kIdCancel},
      {[](QWidget* frame) { QTest::keyClick(frame, Qt::Key_Return); }, kIdOk},
      {[](QWidget* frame) { frame->close(); }, kIdCancel},
  };
  for (const Case& c : cases) {
    RecordingDialog dialog;
    QRect covered;
    // Queued before DoModal because that call blocks until the dialog ends; the timer fires inside
    // its event loop. The geometry is read before ending the dialog, since the handle is null
    // afterwards.
    QTimer::singleShot(0, [&] {
      covered = dialog.Handle()->geometry();
      c.end(dialog.Handle());
    });
    EXPECT_EQ(DoModal(dialog, kMainWindowTemplate), c.code);
    EXPECT_EQ(covered, Main().Handle()->geometry());
    EXPECT_EQ(dialog.Handle(), nullptr);
  }
}

TEST_F(FrameworkTest, DialogWithoutTemplateIsNotMade) {
  RecordingDialog dialog;
  // The result -1 can't be mistaken for kIdOk (1) or kIdCancel (2).
  EXPECT_EQ(DoModal(dialog, 9999), -1);
  EXPECT_FALSE(CreateModeless(dialog, 9999));
  EXPECT_EQ(dialog.Handle(), nullptr);
}

// Input lines and comboboxes take ids from 1000 up, computed fields 0; a new layout goes on
// counting.
TEST_F(FrameworkTest, ControlIdsKeepCountingAcrossLayouts) {
  WriteCalculator(QStringLiteral("Ids.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"A:", u"a", KindAnyValue);
    AddComputed(form, u"B:", u"b", u"=a");
    AddCombo(form, u"C:", u"c", u"x||y");
  });
  Start();
  auto ids = [&] {
    std::vector<int> result;
    for (const auto& field : TheForm().fields) {
      // The cast to a reference throws if a view is no ChildControl, so the test fails there.
      result.push_back(dynamic_cast<ChildControl&>(*field->View()).id);
    }
    return result;
  };
  const std::vector<int> first = ids();
  EXPECT_GE(first[0], 1000);
  EXPECT_EQ(first[1], 0);
  EXPECT_GT(first[2], first[0]);
  Main().Document().Layout();
  const std::vector<int> second = ids();
  // If the first layout gave 1000, 0 and 1001, the second must start at 1002 or above; gaps are
  // allowed.
  EXPECT_GT(second[0], first[2]);
  EXPECT_EQ(second[1], 0);
  EXPECT_GT(second[2], second[0]);
}

}  // namespace
}  // namespace kavel::ui_testing
