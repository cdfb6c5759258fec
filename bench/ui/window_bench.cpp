// The desktop window on a big calculator (2 000 fields unless --fields=N says otherwise; every
// field formatted and with a rule with --properties, see below), on Qt's offscreen platform:
// start-up to a painted, usable window, and Enter in an input line or a new combobox selection
// to the repainted results; and a calculator with a table of 10 000 rows and a hundred lookups,
// Enter in its input and a cell's edit to the repainted results.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/calculator.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "engine/error_slot.h"
#include "functions/catalogue.h"
#include "shell/controls.h"
#include "shell/qt_text.h"
#include "ui/calc_application.h"
#include "ui/main_window.h"

namespace kavel {
namespace {

int fieldCount = 2000;
// With --properties every field is formatted and every field that takes input has a rule: the
// inputs a minimum and a validWhen, the comboboxes required; --properties=all gives each
// computed field a visibleWhen as well.
enum class Properties { None, Formats, All };
Properties withProperties = Properties::None;
constexpr int kComputedPerGroup = 9;  // groups of ten: the last one is cut at the field count
constexpr int kEditedGroup = 0;       // its results show in the first screenful

std::u16string Numbered(std::u16string_view prefix, int number) {
  return std::u16string(prefix) + ToU16String(QString::number(number));
}

// Two comboboxes, then a group per input: the input line and the computed fields that follow it
// until the next input, each naming the group's input and the field before it.
// The calculator recalculated, as a window opens it, and saved: its path, or none when it could
// not be saved.
QString Saved(std::unique_ptr<Calculator> calculator, const QString& path) {
  Recalculate(*calculator);
  if (ErrorPending()) qWarning("error %d before saving", TheErrorSlot().code);
  const bool saved = !ErrorPending() && SaveCalculator(*calculator);
  calculator.reset();
  ClearError();
  return saved ? path : QString();
}

// What write writes into a folder of its own, once per run.
template <QString (*write)(const QString& folder)>
const QString& WrittenOnce() {
  static QTemporaryDir folder;
  static const QString path = write(folder.path());
  return path;
}

QString WriteBigCalculator(const QString& folder) {
  const QString path = folder + QStringLiteral("/Big.ca");
  auto calculator = CreateCalculator(ToU16String(path));
  Form& form = calculator->EnsureForm();
  ComboField& rate = form.AddField<ComboField>();
  rate.title = u"Rate:";
  BindName(rate, u"yearly");
  rate.SetItemText(u"Low::0.02||Middle::0.05||High::0.1");
  ComboField& plan = form.AddField<ComboField>();
  plan.title = u"Plan:";
  BindName(plan, u"periods");
  plan.SetItemText(u"Monthly::12||Quarterly::4||Yearly::1");
  if (withProperties != Properties::None) {
    rate.properties.required = true;
    plan.properties.required = true;
  }
  for (int group = 0; static_cast<int>(form.fields.size()) < fieldCount; ++group) {
    InputField& input = form.AddField<InputField>();
    input.title = Numbered(u"Amount ", group) + u":";
    BindName(input, Numbered(u"x", group));
    calculator->variables.entries.back().value = NumberCell(100.0 + group);
    if (withProperties != Properties::None) {
      input.properties.format.Set(u"#,##0.00");
      input.properties.min = 0;
      input.properties.validWhen.Set(u"=" + Numbered(u"x", group) + u"<1e6");
    }
    std::u16string previous = Numbered(u"x", group);
    for (int k = 0; k < kComputedPerGroup && static_cast<int>(form.fields.size()) < fieldCount;
         ++k) {
      ComputedField& computed = form.AddField<ComputedField>();
      const std::u16string name = Numbered(Numbered(u"y", group) + u"_", k);
      computed.title =
          k == 0 ? std::u16string(u"Interest per period:") : Numbered(u"Step ", k) + u":";
      BindName(computed, name);
      computed.SetFormula(u"=" + previous + u"*(1+yearly/periods)+" + Numbered(u"x", group) + u"/" +
                          Numbered(u"", k + 2));
      if (withProperties != Properties::None) computed.properties.format.Set(u"#,##0.00");
      if (withProperties == Properties::All) computed.properties.visibleWhen.Set(u"=periods>0");
      previous = name;
    }
  }
  return Saved(std::move(calculator), path);
}

const QString& BigCalculatorPath() {
  return WrittenOnce<WriteBigCalculator>();
}

constexpr int kTableRows = 10000;
constexpr int kLookups = 100;
constexpr int kFirstKey = 100;  // what the key's line holds as written

// An input, a table of 10 000 rows (a key, a name, a price, a stock) and 100 computed fields,
// each an exact lookup of a key near the input's.
QString WriteTableCalculator(const QString& folder) {
  const QString path = folder + QStringLiteral("/Table.ca");
  auto calculator = CreateCalculator(ToU16String(path));
  Form& form = calculator->EnsureForm();
  InputField& key = form.AddField<InputField>();
  key.title = u"Key:";
  BindName(key, u"key");
  calculator->variables.entries.back().value = NumberCell(kFirstKey);
  TableField& items = form.AddField<TableField>();
  items.title = u"Items:";
  BindName(items, u"items");
  Table table(4);
  for (int column = 0; column < 4; ++column)
    table.RenameColumn(column, std::u16string(std::u16string_view(u"keynmprst").substr(column * 2, 2)));
  for (int row = 0; row < kTableRows; ++row) {
    ValueCell name;
    MakeText(name, Numbered(u"item ", row));
    const ValueCell cells[] = {NumberCell(row), name, NumberCell(row * 0.25), NumberCell(row % 97)};
    table.AppendRow(cells);
  }
  items.ReplaceCells(std::move(table));
  for (int lookup = 0; lookup < kLookups; ++lookup) {
    ComputedField& computed = form.AddField<ComputedField>();
    computed.title = Numbered(u"Price ", lookup) + u":";
    BindName(computed, Numbered(u"p", lookup));
    computed.SetFormula(u"=VLookup(key+" + Numbered(u"", lookup) + u",items,3,FALSE)");
  }
  return Saved(std::move(calculator), path);
}

const QString& TableCalculatorPath() {
  return WrittenOnce<WriteTableCalculator>();
}

// Counts the paints a widget gets, and notes when the last one came.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      lastPaint = std::chrono::steady_clock::now();
    }
    return false;
  }
  int paints = 0;
  std::chrono::steady_clock::time_point lastPaint;
};

// Events are handled until the widget has been painted since the count was taken and nothing
// is left to do: the event loop's first idle moment after it. False when no paint came within
// seconds.
bool RunUntilPainted(PaintCounter& counter, int paintsBefore) {
  QElapsedTimer waited;
  waited.start();
  while (counter.paints == paintsBefore) {
    if (waited.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return true;
}

std::unique_ptr<CalcApplication> StartApplication(const QString& path) {
  auto application = std::make_unique<CalcApplication>();
  application->startFile = path;
  if (!application->InitInstance()) return nullptr;
  return application;
}

void StopApplication(std::unique_ptr<CalcApplication>& application) {
  application.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The input line of the group; its first result follows it.
std::size_t InputOfGroup(const Form& form, int group) {
  int seen = -1;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (As<InputField>(*form.fields[i]) != nullptr && ++seen == group) return i;
  }
  return 0;
}

// The application started on the calculator and painted: the first idle moment after its window
// with every field has been painted. None when it did not start or was not painted.
std::unique_ptr<CalcApplication> StartUntilPainted(const QString& path) {
  auto application = StartApplication(path);
  if (application == nullptr) return nullptr;
  PaintCounter counter(*application->Main()->Handle());
  if (!RunUntilPainted(counter, 0)) application.reset();
  return application;
}

// From making the application object (locale, settings, single instance) to the window painted.
void BM_StartUp(benchmark::State& state) {
  const QString path = BigCalculatorPath();
  if (path.isEmpty()) return state.SkipWithError("the calculator could not be written");
  for (auto _ : state) {
    auto application = StartUntilPainted(path);
    state.PauseTiming();
    const bool opened = application != nullptr &&
                        application->Main()->Document().Current()->form->fields.size() ==
                            static_cast<std::size_t>(fieldCount);
    StopApplication(application);
    if (!opened) {
      state.SkipWithError("the window did not open on the calculator");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["fields"] = fieldCount;
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

// A started, active window, and the first result of the edited group, whose paints are counted.
struct UsableWindow {
  // The result watched is the field after the edited input, or the one given.
  explicit UsableWindow(const QString& path, std::optional<std::size_t> watched = std::nullopt)
      : application(StartApplication(path)) {
    if (application == nullptr) return;
    MainWindow& window = *application->Main();
    inputIndex = InputOfGroup(*window.Document().Current()->form, kEditedGroup);
    result = qobject_cast<QLineEdit*>(Control(watched.value_or(inputIndex + 1)));
    window.Handle()->activateWindow();
    if (result == nullptr || !QTest::qWaitForWindowActive(window.Handle())) return;
    paints = std::make_unique<PaintCounter>(*result);
  }
  ~UsableWindow() { StopApplication(application); }

  bool Usable() const { return paints != nullptr; }
  QWidget* Control(std::size_t field) const {
    auto* control = dynamic_cast<ChildControl*>(
        application->Main()->Document().Current()->form->fields.at(field)->View());
    return control != nullptr ? control->Handle() : nullptr;
  }

  // Sends the key and handles events until the result has been repainted with a new text; the
  // time from the key to that paint is added to untilPainted.
  bool RepaintedAfterKey(benchmark::State& state, QWidget& target, Qt::Key key) {
    const QString before = result->text();
    const int paintsBefore = paints->paints;
    state.ResumeTiming();
    const auto sent = std::chrono::steady_clock::now();
    QTest::keyClick(&target, key);
    const bool painted = RunUntilPainted(*paints, paintsBefore);
    state.PauseTiming();
    untilPainted += paints->lastPaint - sent;
    return painted && result->text() != before;
  }

  // The mean time from the key to the result's paint, as a counter of the benchmark.
  void CountUntilPainted(benchmark::State& state) const {
    state.counters["to_paint_ms"] =
        benchmark::Counter(std::chrono::duration<double, std::milli>(untilPainted).count(),
                           benchmark::Counter::kAvgIterations);
  }

  std::unique_ptr<CalcApplication> application;
  std::size_t inputIndex = 0;
  QLineEdit* result = nullptr;
  std::unique_ptr<PaintCounter> paints;
  std::chrono::steady_clock::duration untilPainted{};
};

// Types the text into the line untimed, then Enter, timed from the key to the first idle moment
// after the result has been repainted. False when it was not repainted.
bool EnterTimed(benchmark::State& state, UsableWindow& window, QLineEdit& input,
                const QString& text) {
  state.PauseTiming();
  input.selectAll();
  QTest::keyClicks(&input, text);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!window.RepaintedAfterKey(state, input, Qt::Key_Return)) {
    state.SkipWithError("the result was not repainted");
    return false;
  }
  state.ResumeTiming();
  return true;
}

// Enter in an input line: its group's results change and are on screen (to_paint_ms: to that
// paint).
void BM_Enter(benchmark::State& state) {
  const QString path = BigCalculatorPath();
  if (path.isEmpty()) return state.SkipWithError("the calculator could not be written");
  UsableWindow window(path);
  if (!window.Usable()) return state.SkipWithError("the window did not become usable");
  auto* input = qobject_cast<QLineEdit*>(window.Control(window.inputIndex));
  input->setFocus();
  for (auto _ : state) {
    if (!EnterTimed(state, window, *input, QString::number(input->text().toInt() % 1000 + 1)))
      break;
  }
  window.CountUntilPainted(state);
  state.counters["fields"] = fieldCount;
}
BENCHMARK(BM_Enter)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another rate picked in the first combobox: every computed field changes.
void BM_SelectionChangesEveryField(benchmark::State& state) {
  const QString path = BigCalculatorPath();
  if (path.isEmpty()) return state.SkipWithError("the calculator could not be written");
  UsableWindow window(path);
  if (!window.Usable()) return state.SkipWithError("the window did not become usable");
  auto* list = qobject_cast<QComboBox*>(window.Control(0));
  list->setFocus();
  for (auto _ : state) {
    state.PauseTiming();
    const Qt::Key key = list->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up;
    if (!window.RepaintedAfterKey(state, *list, key)) {
      state.SkipWithError("the result was not repainted");
      break;
    }
    state.ResumeTiming();
  }
  window.CountUntilPainted(state);
  state.counters["fields"] = fieldCount;
}
BENCHMARK(BM_SelectionChangesEveryField)->Unit(benchmark::kMillisecond)->UseRealTime();

// Enter in the key's line on a calculator with a 10 000-row table: a hundred exact lookups run
// again, over the table's index, which stays.
void BM_EnterWithATable(benchmark::State& state) {
  const QString path = TableCalculatorPath();
  if (path.isEmpty()) return state.SkipWithError("the calculator could not be written");
  UsableWindow window(path, 2);
  if (!window.Usable()) return state.SkipWithError("the window did not become usable");
  auto* input = qobject_cast<QLineEdit*>(window.Control(0));
  input->setFocus();
  for (auto _ : state) {
    if (!EnterTimed(state, window, *input, QString::number(input->text().toInt() % 5000 + 1)))
      break;
  }
  window.CountUntilPainted(state);
  // The file keeps the last key: the cell benchmark's result must look its row up again.
  input->selectAll();
  QTest::keyClicks(input, QString::number(kFirstKey));
  QTest::keyClick(input, Qt::Key_Return);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  state.counters["rows"] = kTableRows;
  state.counters["lookups"] = kLookups;
}
BENCHMARK(BM_EnterWithATable)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cell of the table typed and committed: the cell changes, the column's index is built again
// for the hundred lookups, and the table's field is noted for undo.
void BM_CellEditOfATable(benchmark::State& state) {
  const QString path = TableCalculatorPath();
  if (path.isEmpty()) return state.SkipWithError("the calculator could not be written");
  UsableWindow window(path, 2);
  if (!window.Usable()) return state.SkipWithError("the window did not become usable");
  auto* grid = qobject_cast<QTableView*>(window.Control(1));
  if (grid == nullptr) return state.SkipWithError("the table has no grid");
  // The file keeps each run's last price: every price typed is a new one.
  static int price = 0;
  for (auto _ : state) {
    state.PauseTiming();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(100, 2));
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = grid->findChild<QLineEdit*>();
    if (editor == nullptr) {
      state.SkipWithError("the cell's editor did not open");
      break;
    }
    editor->selectAll();
    QTest::keyClicks(editor, QString::number(++price));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!window.RepaintedAfterKey(state, *editor, Qt::Key_Return)) {
      state.SkipWithError("the result was not repainted");
      break;
    }
    state.ResumeTiming();
  }
  window.CountUntilPainted(state);
  state.counters["rows"] = kTableRows;
  state.counters["lookups"] = kLookups;
}
BENCHMARK(BM_CellEditOfATable)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes --fields=N and --properties[=all] out of the arguments, leaving the rest to the
// benchmark library.
bool ReadFieldCount(int& argc, char** argv) {
  constexpr std::string_view kOption = "--fields=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--properties" || argument == "--properties=all") {
      withProperties = argument == "--properties" ? Properties::Formats : Properties::All;
      continue;
    }
    if (!argument.starts_with(kOption)) {
      argv[kept++] = argv[i];
      continue;
    }
    const QString count = QString::fromUtf8(argument.substr(kOption.size()));
    bool number = false;
    fieldCount = count.toInt(&number);
    if (!number || fieldCount < 2) return false;
  }
  argc = kept;
  return true;
}

void UseFolder(const char* variable, const QString& folder) {
  QDir().mkpath(folder);
  qputenv(variable, QFile::encodeName(folder));
}

}  // namespace
}  // namespace kavel

// A private home, so that the runs neither read nor change the user's settings and documents.
int main(int argc, char** argv) {
  if (!kavel::ReadFieldCount(argc, argv)) {
    std::fprintf(stderr, "--fields takes a count of at least 2\n");
    return 2;
  }
  kavel::InstallFunctionEvaluators();
  QTemporaryDir root;
  if (!root.isValid()) return 2;
  kavel::UseFolder("HOME", root.filePath(QStringLiteral("home")));
  kavel::UseFolder("XDG_CONFIG_HOME", root.filePath(QStringLiteral("home/.config")));
  kavel::UseFolder("XDG_DATA_HOME", root.filePath(QStringLiteral("home/.local/share")));
  kavel::UseFolder("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")));
  QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("KAVELCALC_LOCALE", "en_US");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The first start of a process also loads the fonts and styles: from here, the QApplication's
  // making included, to the first window painted.
  const QString path = kavel::BigCalculatorPath();
  QElapsedTimer sinceMain;
  sinceMain.start();
  QApplication application(argc, argv);
  auto first = kavel::StartUntilPainted(path);
  if (first == nullptr) return 1;
  benchmark::AddCustomContext("first_start_ms", std::to_string(sinceMain.elapsed()));
  constexpr const char* kPropertiesNames[] = {"none", "formats and rules",
                                               "formats, rules and visibleWhen"};
  benchmark::AddCustomContext("properties",
                              kPropertiesNames[static_cast<int>(kavel::withProperties)]);
  kavel::StopApplication(first);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
