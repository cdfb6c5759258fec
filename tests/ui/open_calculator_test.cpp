// The open calculator without a window: what it opens, what a commit through the model leaves on
// disk, Create Clone, and the built-in calculator refused for Edit and Options.
#include "ui/open_calculator.h"

#include "document/calculator_commands.h"
#include "shell/settings.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

// Writes down what the calculator asks of its window.
class RecordingWindow : public CalculatorWindow {
 public:
  void ShowTitle(std::u16string_view title) override { titles.emplace_back(title); }
  void ShowCalculator(Calculator& calculator) override { shown = &calculator; }
  void HideCalculator() override { shown = nullptr; }
  void FocusField(const Field& field) override { focused = &field; }
  void Reloaded() override {}
  QWidget* Widget() const override { return nullptr; }

  std::vector<std::u16string> titles;
  const Calculator* shown = nullptr;
  const Field* focused = nullptr;
};

class OpenCalculatorTest : public AppTest {
 public:
  OpenedCalculator& Open() {
    if (open_ == nullptr) {
      open_ = std::make_unique<OpenedCalculator>(window, ToU16String(DocumentsFolder()));
    }
    return *open_;
  }

  // Leaves the open calculator unsaved: the engine holds one calculator at a time.
  void Forget() { open_.reset(); }

  // The calculator as a fresh start would read it from the file.
  static std::unique_ptr<Calculator> Reread(const QString& path) {
    std::unique_ptr<Calculator> read;
    OpenCalculator(read, ToU16String(path));
    return read;
  }

  RecordingWindow window;

 private:
  std::unique_ptr<OpenedCalculator> open_;
};

QString WriteSum() {
  return WriteCalculator(QStringLiteral("Sum.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"A:", u"a", KindNumber);
    AddInput(form, u"B:", u"b", KindFormula);
    AddComputed(form, u"Sum:", u"sum", u"=a+b");
  });
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the field shows.
std::u16string Shown(Calculator& calculator, std::u16string_view name) {
  return FieldNamed(*calculator.form, name)->DisplayText();
}

TEST_F(OpenCalculatorTest, StartsOnTheNamedFileElseTheBuiltInCalculator) {
  const QString sum = WriteSum();
  struct Case {
    QString startPath;
    QString opened;
    std::u16string title;
  };
  const Case cases[] = {
      {sum, sum, u"Sum"},
      {DocumentsPath(QStringLiteral("Missing.ca")), DocumentsPath(QStringLiteral("_Standard.ca")),
       u"_Standard"},
      {QString(), DocumentsPath(QStringLiteral("_Standard.ca")), u"_Standard"},
  };
  for (const Case& c : cases) {
    OpenedCalculator open(window, ToU16String(DocumentsFolder()));
    open.OpenFirst(ToU16String(c.startPath), false);
    ASSERT_NE(open.Current(), nullptr);
    EXPECT_EQ(open.Current()->path, ToU16String(c.opened));
    EXPECT_EQ(window.shown, open.Current());
    EXPECT_EQ(window.titles.back(), c.title);
    EXPECT_EQ(ReadAppWndText(), c.title);
    EXPECT_TRUE(QFile::exists(c.opened));
    ClearError();
  }
}

TEST_F(OpenCalculatorTest, OpenShowsTheFileAndMakesItTheNextStarts) {
  const QString sum = WriteSum();
  Open().OpenFirst(u"", false);
  Open().Open(ToU16String(sum));
  EXPECT_EQ(Open().Current()->path, ToU16String(sum));
  EXPECT_EQ(window.shown, Open().Current());
  EXPECT_EQ(window.titles.back(), u"Sum");
  EXPECT_EQ(ReadLastCalc(), ToU16String(sum));
}

// Input set through the model, as the window, run --set and table do: a commit that succeeds is
// on disk; one that fails names the field and where, and leaves the file alone.
TEST_F(OpenCalculatorTest, CommitThroughTheModelIsSavedOnlyWhenItSucceeds) {
  const QString sum = WriteSum();
  Open().OpenFirst(ToU16String(sum), true);
  Form& form = *Open().ShownForm();
  form.fields[0]->EditText(u"2");
  form.fields[1]->EditText(u"3*4");
  EXPECT_EQ(Open().Commit(form.fields[1].get()), std::nullopt);
  EXPECT_EQ(Shown(*Open().Current(), u"sum"), u"14");
  const QByteArray saved = FileBytes(sum);

  form.fields[1]->EditText(u"3*");
  const std::optional<InputFailure> failure = Open().Commit(nullptr);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->field, form.fields[1].get());
  EXPECT_EQ(failure->position, 2);
  EXPECT_TRUE(ErrorPending());
  ClearError();
  EXPECT_EQ(FileBytes(sum), saved);
  Forget();
  EXPECT_EQ(Shown(*Reread(sum), u"sum"), u"14");
}

TEST_F(OpenCalculatorTest, CloneIsSavedUnderTheNewNameAndContinuedThere) {
  const QString sum = WriteSum();
  Open().OpenFirst(ToU16String(sum), true);
  Form& form = *Open().ShownForm();
  const QString clone = DocumentsPath(QStringLiteral("Copy.ca"));
  Open().CloneTo(ToU16String(clone));
  EXPECT_EQ(Open().Current()->path, ToU16String(clone));
  EXPECT_EQ(window.titles.back(), u"Copy");
  EXPECT_EQ(ReadAppWndText(), u"Copy");
  EXPECT_EQ(ReadLastCalc(), ToU16String(clone));
  // A commit saves: to the clone, not to the file it came from.
  form.fields[0]->EditText(u"5");
  ASSERT_EQ(Open().Commit(nullptr), std::nullopt);
  Forget();
  EXPECT_EQ(Shown(*Reread(clone), u"a"), u"5");
  EXPECT_EQ(Shown(*Reread(sum), u"a"), u"");
}

TEST_F(OpenCalculatorTest, BuiltInCalculatorIsRefusedForEditAndOptions) {
  Open().OpenFirst(u"", false);
  ASSERT_TRUE(IsStandardCalculator(*Open().Current()));
  const QString path = DocumentsPath(QStringLiteral("_Standard.ca"));
  const QDateTime written = QFileInfo(path).lastModified();
  bool changed = false;
  EXPECT_FALSE(Open().ChangeForm([&](Form&, DesignChanges&) -> const Field* {
    changed = true;
    return nullptr;
  }));
  EXPECT_FALSE(changed);
  EXPECT_EQ(TheErrorSlot().code, static_cast<std::int32_t>(Message::CannotEditStandard));
  EXPECT_EQ(QFileInfo(path).lastModified(), written);
}

// A change of the design is laid out, the field it names focused, saved, and a step of the
// history that puts the design back and saves that.
TEST_F(OpenCalculatorTest, ChangedFormIsLaidOutFocusedSavedAndUndone) {
  const QString sum = WriteSum();
  Open().OpenFirst(ToU16String(sum), true);
  const QByteArray saved = FileBytes(sum);
  window.shown = nullptr;
  EXPECT_TRUE(Open().ChangeForm([](Form& form, DesignChanges& changes) {
    changes.Begin();
    form.fieldsStyle = FieldsStyle::TwoLines;
    changes.End(QStringLiteral("Style"));
    return form.fields[2].get();
  }));
  EXPECT_EQ(window.shown, Open().Current());
  EXPECT_EQ(window.focused, Open().ShownForm()->fields[2].get());
  EXPECT_EQ(Open().History().undoText(), QStringLiteral("Style"));
  EXPECT_NE(FileBytes(sum), saved);
  Open().History().undo();
  EXPECT_EQ(Open().ShownForm()->fieldsStyle, FieldsStyle::OneLine);
  EXPECT_EQ(FileBytes(sum), saved);
  Open().History().redo();
  Forget();
  EXPECT_EQ(Reread(sum)->form->fieldsStyle, FieldsStyle::TwoLines);
}

}  // namespace
}  // namespace kavel::ui_testing
