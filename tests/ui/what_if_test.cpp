// Goal Seek and Plot as the user meets them: the dialog's answer is committed only when it is
// accepted (then recalculated and saved), Cancel changes nothing, and the chart's points and the
// table are exactly what kavelcalc-cli sweep writes for the same calculator.
#include "formula/value_text.h"
#include "ui/what_if.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <map>

#include "document/trial.h"
#include "engine/locale.h"
#include "tests/ui/ui_test_support.h"
#include "ui/plot_window.h"

namespace kavel::ui_testing {
namespace {

void SetInput(InputField& field, std::u16string_view typed) {
  field.Convert(*field.BoundVariable(), typed);
}

// The loan of the sweep command's tests: a payment, an error value where the rate is 5 % and a
// text result.
QString WriteLoanCalculator() {
  return WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto, [](Form& form) {
    SetInput(AddInput(form, u"Rate:", u"annual", KindNumber), u"0.05");
    SetInput(AddInput(form, u"Months:", u"months", KindNumber), u"360");
    SetInput(AddInput(form, u"Amount:", u"amount", KindNumber), u"200000");
    SetInput(AddInput(form, u"Label:", u"label", KindAnyValue), u"loan");
    AddComputed(form, u"Payment:", u"payment", u"=Pmt(annual/12,months,amount)");
    AddComputed(form, u"Note:", u"note", u"=label&\", \"&amount");
    AddComputed(form, u"Spread:", u"spread", u"=1/(annual-0.05)");
    AddComputed(form, u"Band:", u"band", u"=If(amount<150000,1,2)");
  });
}

// The loan's fields by name, as the chart names them: their titles.
QString LoanTitle(const QString& name) {
  static const std::map<QString, QString> kTitles = {
      {"annual", "Rate"}, {"months", "Months"}, {"amount", "Amount"}, {"payment", "Payment"},
      {"note", "Note"},   {"spread", "Spread"}, {"band", "Band"}};
  return kTitles.at(name);
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

QString Outcome(QWidget* dialog) {
  // The outcome is the only label that names no control.
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (label->buddy() == nullptr) return label->text();
  }
  ADD_FAILURE() << "no outcome label";
  return {};
}

struct GoalSeekChoice {
  QString goal;
  QString target;
  QString by;
  QString lowest = {};
  QString highest = {};
};

void Choose(QWidget* dialog, const GoalSeekChoice& choice) {
  auto* goal = LabelledAs<QComboBox>(dialog, QStringLiteral("Set field:"));
  auto* by = LabelledAs<QComboBox>(dialog, QStringLiteral("By changing:"));
  goal->setCurrentIndex(goal->findText(choice.goal));
  by->setCurrentIndex(by->findText(choice.by));
  ASSERT_EQ(goal->currentText(), choice.goal);
  ASSERT_EQ(by->currentText(), choice.by);
  LabelledAs<QLineEdit>(dialog, QStringLiteral("To value:"))->setText(choice.target);
  LabelledAs<QLineEdit>(dialog, QStringLiteral("Lowest:"))->setText(choice.lowest);
  LabelledAs<QLineEdit>(dialog, QStringLiteral("Highest:"))->setText(choice.highest);
  Click(dialog, QStringLiteral("Seek"));
}

class WhatIfTest : public AppTest {
 public:
  // Every line's text, as the form shows it.
  std::vector<QString> ShownTexts() {
    std::vector<QString> texts;
    for (std::size_t i = 0; i < TheForm().fields.size(); ++i) texts.push_back(Edit(i)->text());
    return texts;
  }
  // What every field holds.
  std::vector<std::u16string> Values() {
    std::vector<std::u16string> values;
    for (const auto& field : TheForm().fields) values.push_back(ValueDisplayText(*field));
    return values;
  }
};

TEST_F(WhatIfTest, GoalSeekAcceptedCommitsRecalculatesAndSaves) {
  const QString path = WriteLoanCalculator();
  Start();
  const QByteArray before = FileBytes(path);
  ASSERT_TRUE(Main().IsMenuItemEnabled(Command::GoalSeek));
  ModalSteps steps({[](QWidget* dialog) {
    Choose(dialog, {QStringLiteral("payment"), QStringLiteral("-1000"), QStringLiteral("amount")});
    EXPECT_EQ(Outcome(dialog), QStringLiteral("amount = 186281.61704608 gives payment = -1000"));
    Click(dialog, QStringLiteral("Accept"));
  }});
  Command(Command::GoalSeek);
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("186281.61704608"));
  EXPECT_NEAR(Edit(4)->text().toDouble(), -1000, 1e-8);
  EXPECT_EQ(Edit(5)->text(), QStringLiteral("loan, 186281.61704608"));
  EXPECT_NE(FileBytes(path), before);
  EXPECT_TRUE(prompts.messages.empty());

  // The saved file holds the answer: the next start shows it.
  Stop();
  Start();
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("186281.61704608"));
  EXPECT_EQ(Edit(5)->text(), QStringLiteral("loan, 186281.61704608"));
}

// An answer found and then cancelled, and searches that find none, leave the calculator, its
// file and its display as they were; each says why, in the sweep command's words.
TEST_F(WhatIfTest, GoalSeekCancelledOrWithoutAnswerChangesNothing) {
  const QString path = WriteLoanCalculator();
  Start();
  TypeAndEnter(1, QStringLiteral("240"));
  Type(3, QStringLiteral("typed, not committed"));
  const QByteArray file = FileBytes(path);
  const std::vector<QString> shown = ShownTexts();
  const std::vector<std::u16string> values = Values();
  const struct {
    GoalSeekChoice choice;
    QString outcome;
    bool found;
  } cases[] = {
      {{QStringLiteral("payment"), QStringLiteral("-1000"), QStringLiteral("amount")},
       QStringLiteral("amount = 151525.31307432 gives payment = -1000"),
       true},
      {{QStringLiteral("payment"), QStringLiteral("100"), QStringLiteral("amount"),
        QStringLiteral("0"), QStringLiteral("1000000")},
       QStringLiteral("no sign change found: payment does not cross 100 for amount between 0 and "
                      "1000000"),
       false},
      // The amount lies below the range; the answer below it is not offered.
      {{QStringLiteral("payment"), QStringLiteral("-1000"), QStringLiteral("amount"),
        QStringLiteral("250000"), QStringLiteral("300000")},
       QStringLiteral("no sign change found: payment does not cross -1000 for amount between "
                      "250000 and 300000"),
       false},
      {{QStringLiteral("spread"), QStringLiteral("1"), QStringLiteral("annual")},
       QStringLiteral("spread is the error value !!Div0 at annual=0.05"),
       false},
      {{QStringLiteral("note"), QStringLiteral("5"), QStringLiteral("amount")},
       QStringLiteral("note is not a number at amount=200000 (it is \"loan, 200000\")"),
       false},
      {{QStringLiteral("band"), QStringLiteral("1.5"), QStringLiteral("amount")},
       QStringLiteral("band never equals 1.5: it jumps past it at amount=150000 (where it is 1)"),
       false},
      {{QStringLiteral("payment"), QStringLiteral("-1000"), QStringLiteral("amount"),
        QStringLiteral("ten")},
       QStringLiteral("Amount: Number expected"),
       false},
      {{QStringLiteral("payment"), QStringLiteral("much"), QStringLiteral("amount")},
       QStringLiteral("To value: Number expected"),
       false},
  };
  ModalSteps steps({[&](QWidget* dialog) {
    auto* accept = ButtonNamed(dialog, QStringLiteral("Accept"));
    EXPECT_FALSE(accept->isEnabled());
    for (const auto& c : cases) {
      Choose(dialog, c.choice);
      EXPECT_EQ(Outcome(dialog), c.outcome);
      EXPECT_EQ(accept->isEnabled(), c.found) << c.outcome.toStdString();
    }
    // A new choice forgets the answer found for the old one.
    Choose(dialog, cases[0].choice);
    ASSERT_TRUE(accept->isEnabled());
    LabelledAs<QLineEdit>(dialog, QStringLiteral("To value:"))->setText(QStringLiteral("-900"));
    QTest::keyClick(LabelledAs<QLineEdit>(dialog, QStringLiteral("To value:")), Qt::Key_0);
    EXPECT_FALSE(accept->isEnabled());
    Choose(dialog, cases[0].choice);
    Click(dialog, QStringLiteral("Cancel"));
  }});
  Command(Command::GoalSeek);
  EXPECT_EQ(FileBytes(path), file);
  EXPECT_EQ(ShownTexts(), shown);
  EXPECT_EQ(Values(), values);
  EXPECT_TRUE(prompts.messages.empty());
}

// Both commands need an input that takes a number and a computed field to change with it.
TEST_F(WhatIfTest, CommandsAreOfferedOnlyWithANumberInputAndAComputedField) {
  const struct {
    const char* name;
    std::function<void(Form&)> fill;
    bool offered;
  } cases[] = {
      {"number input and result",
       [](Form& form) {
         AddInput(form, u"A:", u"a", KindNumber);
         AddComputed(form, u"B:", u"b", u"=a*2");
       },
       true},
      {"any-value input and result",
       [](Form& form) {
         AddInput(form, u"A:", u"a", KindAnyValue);
         AddComputed(form, u"B:", u"b", u"=a*2");
       },
       true},
      {"formula input only",
       [](Form& form) {
         AddInput(form, u"A:", u"a", KindFormula);
         AddComputed(form, u"B:", u"b", u"=a*2");
       },
       false},
      {"no computed field",
       [](Form& form) {
         AddInput(form, u"A:", u"a", KindNumber);
         AddCombo(form, u"B:", u"b", u"x||y");
       },
       false},
  };
  for (const auto& c : cases) {
    WriteCalculator(QStringLiteral("Offered.ca"), FieldsStyle::Auto, c.fill);
    Start();
    EXPECT_EQ(Main().IsMenuItemEnabled(Command::GoalSeek), c.offered) << c.name;
    EXPECT_EQ(Main().IsMenuItemEnabled(Command::Plot), c.offered) << c.name;
    Stop();
  }
}

// --- Plot ----------------------------------------------------------------------------------------

// What kavelcalc-cli sweep writes for the calculator with these options.
QString SweepCsv(const QString& calculator, const char* locale, const QStringList& options) {
  QProcess cli;
  cli.start(QStringLiteral(KAVELCALC_CLI_EXECUTABLE),
            QStringList{QStringLiteral("--locale"), QString::fromLatin1(locale),
                        QStringLiteral("sweep"), calculator} +
                options);
  EXPECT_TRUE(cli.waitForFinished(30000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  return QString::fromUtf8(cli.readAllStandardOutput());
}

// Plain CSV of the sweep command: no cell holds a line break, a quoted cell is a number with a
// decimal comma.
std::vector<QStringList> CsvRows(const QString& csv) {
  std::vector<QStringList> rows;
  for (const QString& line : csv.split(u'\n', Qt::SkipEmptyParts)) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (QChar c : line) {
      if (c == u'"') {
        quoted = !quoted;
      } else if (c == u',' && !quoted) {
        cells.push_back(cell);
        cell.clear();
      } else {
        cell += c;
      }
    }
    cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Each field's points, by the text of their input value.
std::map<QString, std::map<QString, QString>> ChartPoints(QChart& chart) {
  std::map<QString, std::map<QString, QString>> points;
  for (QAbstractSeries* series : chart.series()) {
    auto* line = qobject_cast<QLineSeries*>(series);
    EXPECT_NE(line, nullptr);
    if (line == nullptr) continue;
    for (const QPointF& point : line->points()) {
      const QString x = ToQString(FormatNumber(point.x()));
      EXPECT_FALSE(points[line->name()].contains(x)) << "two points at " << x.toStdString();
      points[line->name()][x] = ToQString(FormatNumber(point.y()));
    }
  }
  return points;
}

// Every number of the CSV is a point of its field's line at the row's input; a cell that is no
// number (an error value) is a gap. The lines are named by the fields' titles.
void ExpectChartShowsTheSweep(QChart& chart, const QString& csv) {
  const std::vector<QStringList> rows = CsvRows(csv);
  ASSERT_GE(rows.size(), 2u);
  auto points = ChartPoints(chart);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const QString& x = rows[r][0];
    for (qsizetype c = 1; c < rows[0].size(); ++c) {
      const QString field = LoanTitle(rows[0][c]);
      const ValueCell value = ParseValue(ToU16String(rows[r][c]), ParseMode::Conversion).cell;
      if (value.IsNumeric()) {
        EXPECT_EQ(points[field][x], rows[r][c]) << field.toStdString() << " at " << x.toStdString();
        points[field].erase(x);
      } else {
        EXPECT_FALSE(points[field].contains(x)) << field.toStdString() << " at " << x.toStdString();
      }
    }
  }
  for (const auto& [field, left] : points) {
    EXPECT_TRUE(left.empty()) << field.toStdString() << " has points the sweep does not";
  }
}

QStringList AxisLabels(QChart& chart, Qt::Orientation orientation) {
  auto* axis = qobject_cast<QCategoryAxis*>(chart.axes(orientation).value(0));
  return axis != nullptr ? axis->categoriesLabels() : QStringList();
}

struct PlotCase {
  const char* locale;
  QString to;    // the rate's upper bound as typed in the locale
  QString tick;  // a label of the rate's axis
  QString widerTo;
};

class PlotTest : public WhatIfTest, public ::testing::WithParamInterface<PlotCase> {
 public:
  void TearDown() override {
    WhatIfTest::TearDown();
    LoadLocaleInfo();
  }
};

// The rate from 0 to 0.1 in 4 steps hits 0.05, where the spread is an error value: a gap. The
// chart, its table and the copied CSV equal the sweep command's output, in the locale's numbers,
// again after the range changes; the readout shows the point under the pointer.
TEST_P(PlotTest, ChartAndTableAreTheSweep) {
  const PlotCase& param = GetParam();
  const QString path = WriteLoanCalculator();
  Start();
  ASSERT_FALSE(LoadLocaleInfoFor(param.locale));
  const QByteArray file = FileBytes(path);
  const std::vector<QString> shown = ShownTexts();
  ModalSteps steps({[&](QWidget* dialog) {
    auto* window = dynamic_cast<PlotWindow*>(dialog);
    ASSERT_NE(window, nullptr);
    auto* input = LabelledAs<QComboBox>(dialog, QStringLiteral("Input:"));
    input->setCurrentIndex(input->findText(QStringLiteral("annual")));
    auto* fields = LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"));
    for (int row = 0; row < fields->count(); ++row) {
      const QString name = fields->item(row)->text();
      const bool chosen = name == QStringLiteral("payment") || name == QStringLiteral("spread");
      fields->item(row)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    auto* from = LabelledAs<QLineEdit>(dialog, QStringLiteral("From:"));
    auto* to = LabelledAs<QLineEdit>(dialog, QStringLiteral("To:"));
    from->setText(QStringLiteral("0"));
    to->setText(param.to);
    emit to->editingFinished();
    LabelledAs<QSpinBox>(dialog, QStringLiteral("Steps:"))->setValue(4);
    QChart& chart = *dialog->findChild<QChartView*>()->chart();

    const QString csv =
        SweepCsv(path, param.locale,
                 {QStringLiteral("--vary"), QStringLiteral("annual=0:%1:4").arg(param.to),
                  QStringLiteral("--fields"), QStringLiteral("payment,spread")});
    ExpectChartShowsTheSweep(chart, csv);
    EXPECT_EQ(window->Csv(), csv);
    EXPECT_TRUE(AxisLabels(chart, Qt::Horizontal).contains(param.tick))
        << AxisLabels(chart, Qt::Horizontal).join(u' ').toStdString();

    // The pointer half way along the rate: the point at the middle, the spread's error included.
    const std::vector<QStringList> rows = CsvRows(csv);
    ASSERT_EQ(rows[3][2], QStringLiteral("!!Div0")) << "no gap to look at";
    QChartView* view = dialog->findChild<QChartView*>();
    const QPoint middle = view->mapFromScene(chart.plotArea().center());
    QMouseEvent move(QEvent::MouseMove, middle, view->viewport()->mapToGlobal(middle), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QStringList values;
    for (qsizetype c = 0; c < rows[0].size(); ++c) {
      values.push_back(LoanTitle(rows[0][c]) + QStringLiteral(" = ") + rows[3][c]);
    }
    const QString expected = values.join(QStringLiteral("    "));
    bool readOut = false;
    for (QLabel* label : dialog->findChildren<QLabel*>()) readOut |= label->text() == expected;
    EXPECT_TRUE(readOut) << expected.toStdString();

    // The table, as the user reaches it.
    dialog->findChild<QTabWidget*>()->setCurrentIndex(1);
    Click(dialog, QStringLiteral("Copy as CSV"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), csv);
    auto* table = dialog->findChild<QTableWidget*>();
    ASSERT_EQ(table->rowCount() + 1, static_cast<int>(rows.size()));
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), rows[0][2]);
    EXPECT_EQ(table->item(2, 2)->text(), rows[3][2]);

    // Across the months, the table is the payment's data table (the first field chosen).
    auto* across = LabelledAs<QComboBox>(dialog, QStringLiteral("Across:"));
    across->setCurrentIndex(across->findText(QStringLiteral("months")));
    LabelledAs<QLineEdit>(dialog, QStringLiteral("Across from:"))->setText(QStringLiteral("120"));
    LabelledAs<QLineEdit>(dialog, QStringLiteral("Across up to:"))->setText(QStringLiteral("360"));
    LabelledAs<QSpinBox>(dialog, QStringLiteral("Across steps:"))->setValue(2);
    const QString dataTable =
        SweepCsv(path, param.locale,
                 {QStringLiteral("--vary"), QStringLiteral("annual=0:%1:4").arg(param.to),
                  QStringLiteral("--vary"), QStringLiteral("months=120:360:2"),
                  QStringLiteral("--fields"), QStringLiteral("payment")});
    EXPECT_EQ(window->Csv(), dataTable);
    EXPECT_EQ(table->columnCount(), 4);
    Click(dialog, QStringLiteral("Copy as CSV"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dataTable);
    across->setCurrentIndex(across->findText(QStringLiteral("annual")));
    EXPECT_TRUE(window->Csv().isEmpty()) << "the same input both ways";

    // A wider range redraws.
    to->setText(param.widerTo);
    emit to->editingFinished();
    ExpectChartShowsTheSweep(
        *dialog->findChild<QChartView*>()->chart(),
        SweepCsv(path, param.locale,
                 {QStringLiteral("--vary"), QStringLiteral("annual=0:%1:4").arg(param.widerTo),
                  QStringLiteral("--fields"), QStringLiteral("payment,spread")}));
    Click(dialog, QStringLiteral("Close"));
  }});
  Command(Command::Plot);
  EXPECT_EQ(FileBytes(path), file);
  EXPECT_EQ(ShownTexts(), shown);
  EXPECT_TRUE(prompts.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Locales, PlotTest,
                         ::testing::Values(PlotCase{"en_US", "0.1", "0.04", "0.2"},
                                           PlotCase{"de_DE", "0,1", "0,04", "0,2"}),
                         [](const auto& info) { return std::string(info.param.locale); });

// Over the whole range of numbers the step is past the largest one; the points, the chart's and
// the table's, are not.
TEST_F(WhatIfTest, PlotOverTheWholeRangeOfNumbersHasFinitePoints) {
  WriteLoanCalculator();
  Start();
  ModalSteps steps({[&](QWidget* dialog) {
    auto* window = dynamic_cast<PlotWindow*>(dialog);
    ASSERT_NE(window, nullptr);
    auto* input = LabelledAs<QComboBox>(dialog, QStringLiteral("Input:"));
    input->setCurrentIndex(input->findText(QStringLiteral("amount")));
    auto* from = LabelledAs<QLineEdit>(dialog, QStringLiteral("From:"));
    auto* to = LabelledAs<QLineEdit>(dialog, QStringLiteral("To:"));
    from->setText(QStringLiteral("-1e308"));
    to->setText(QStringLiteral("1e308"));
    emit to->editingFinished();
    LabelledAs<QSpinBox>(dialog, QStringLiteral("Steps:"))->setValue(4);
    const QString csv = window->Csv();
    QStringList inputs;
    for (const QStringList& row : CsvRows(csv)) inputs.push_back(row.value(0));
    EXPECT_EQ(inputs, (QStringList{QStringLiteral("amount"), QStringLiteral("-1e308"),
                                   QStringLiteral("-5e307"), QStringLiteral("0"),
                                   QStringLiteral("5e307"), QStringLiteral("1e308")}));
    ExpectChartShowsTheSweep(*dialog->findChild<QChartView*>()->chart(), csv);
    Click(dialog, QStringLiteral("Close"));
  }});
  Command(Command::Plot);
}

// The chart and its axes are titled by the fields' titles, the input's axis spans exactly the range
// chosen, and the table shows every value whole in rows of one line.
TEST_F(WhatIfTest, PlotIsTitledSpansTheRangeAndListsWholeValues) {
  WriteLoanCalculator();
  Start();
  ModalSteps steps({[&](QWidget* dialog) {
    auto* input = LabelledAs<QComboBox>(dialog, QStringLiteral("Input:"));
    input->setCurrentIndex(input->findText(QStringLiteral("months")));
    LabelledAs<QLineEdit>(dialog, QStringLiteral("From:"))->setText(QStringLiteral("1"));
    auto* to = LabelledAs<QLineEdit>(dialog, QStringLiteral("To:"));
    to->setText(QStringLiteral("10"));
    emit to->editingFinished();
    QChart& chart = *dialog->findChild<QChartView*>()->chart();
    EXPECT_EQ(chart.title(), QStringLiteral("Payment over Months"));
    auto* x = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Horizontal).value(0));
    const auto* y = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Vertical).value(0));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(x->titleText(), QStringLiteral("Months"));
    EXPECT_EQ(y->titleText(), QStringLiteral("Payment"));
    EXPECT_EQ(x->min(), 1);
    EXPECT_EQ(x->max(), 10);
    EXPECT_EQ(x->categoriesLabels(), (QStringList{"2", "4", "6", "8", "10"}));
    EXPECT_EQ(chart.series().value(0)->name(), QStringLiteral("Payment"));

    dialog->findChild<QTabWidget*>()->setCurrentIndex(1);
    QApplication::processEvents();
    auto* table = dialog->findChild<QTableWidget*>();
    ASSERT_GT(table->rowCount(), 0);
    EXPECT_LE(table->rowHeight(0), table->fontMetrics().height() * 3 / 2 + 8);
    for (int c = 0; c < table->columnCount(); ++c) {
      for (int r = 0; r < table->rowCount(); ++r) {
        const QString text = table->item(r, c)->text();
        EXPECT_GE(table->visualItemRect(table->item(r, c)).width(),
                  table->fontMetrics().horizontalAdvance(text))
            << text.toStdString();
      }
    }
    Click(dialog, QStringLiteral("Close"));
  }});
  Command(Command::Plot);
}

// The window opens again with the input, range, steps and fields it was closed with, for each
// calculator; another calculator starts from its own defaults.
TEST_F(WhatIfTest, PlotOpensWithTheLastChoicesOfItsCalculator) {
  WriteLoanCalculator();
  Start();
  const auto choose = [](QWidget* dialog) {
    auto* input = LabelledAs<QComboBox>(dialog, QStringLiteral("Input:"));
    input->setCurrentIndex(input->findText(QStringLiteral("amount")));
    LabelledAs<QLineEdit>(dialog, QStringLiteral("From:"))->setText(QStringLiteral("1000"));
    LabelledAs<QLineEdit>(dialog, QStringLiteral("To:"))->setText(QStringLiteral("5000"));
    LabelledAs<QSpinBox>(dialog, QStringLiteral("Steps:"))->setValue(8);
    LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->item(2)->setCheckState(Qt::Checked);
    Click(dialog, QStringLiteral("Close"));
  };
  QStringList reopened;
  const auto look = [&](QWidget* dialog) {
    auto* fields = LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"));
    QStringList checked;
    for (int row = 0; row < fields->count(); ++row) {
      if (fields->item(row)->checkState() == Qt::Checked) checked << fields->item(row)->text();
    }
    reopened = {LabelledAs<QComboBox>(dialog, QStringLiteral("Input:"))->currentText(),
                LabelledAs<QLineEdit>(dialog, QStringLiteral("From:"))->text(),
                LabelledAs<QLineEdit>(dialog, QStringLiteral("To:"))->text(),
                LabelledAs<QSpinBox>(dialog, QStringLiteral("Steps:"))->text(), checked.join(u',')};
    Click(dialog, QStringLiteral("Close"));
  };
  ModalSteps steps({choose, look});
  Command(Command::Plot);
  Command(Command::Plot);
  EXPECT_EQ(reopened, (QStringList{"amount", "1000", "5000", "8", "payment,spread"}));

  // A clone is another calculator.
  prompts.chosenPaths = {DocumentsPath(QStringLiteral("Other.ca"))};
  Command(Command::CreateClone);
  ModalSteps again({look});
  Command(Command::Plot);
  EXPECT_EQ(reopened, (QStringList{"annual", "0", "0.1", "20", "payment"}));
}

TEST_F(WhatIfTest, PlotSavesAsPngAndSvg) {
  WriteLoanCalculator();
  Start();
  const QString png = DocumentsPath(QStringLiteral("loan.png"));
  const QString svg = DocumentsPath(QStringLiteral("loan.svg"));
  prompts.chosenPaths = {png, svg};
  ModalSteps steps({[](QWidget* dialog) {
    Click(dialog, QStringLiteral("Save Image..."));
    Click(dialog, QStringLiteral("Save Image..."));
    Click(dialog, QStringLiteral("Close"));
  }});
  Command(Command::Plot);
  ASSERT_EQ(prompts.fileRequests.size(), 2u);
  EXPECT_EQ(prompts.fileRequests[0].fileName, QStringLiteral("Loan.png"));  // the title's
  const QImage image(png);
  EXPECT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 100);
  const QByteArray vector = FileBytes(svg);
  EXPECT_TRUE(vector.contains("<svg")) << vector.left(200).toStdString();
  EXPECT_TRUE(vector.contains("<title>Payment over Rate</title>")) << "the chart's title";
  EXPECT_TRUE(vector.contains("<path")) << "no lines drawn";
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace kavel::ui_testing
