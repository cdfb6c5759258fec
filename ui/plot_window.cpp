/*
 * Plots chosen result fields of a calculator against one of its inputs, as a chart and as a table
 * that can also vary a second input across. A change to an input, a range, a step count or the
 * checked fields ends in Redraw, which sweeps into points_, draws the chart from it and fills
 * tableRows_, the source of both the table widget and the CSV text. The mouse readout looks values
 * up in points_ instead of evaluating again. A failed sweep leaves its view empty and puts the
 * reason in a label. The choices outlive the window in the PlotMemory passed in, keyed by the
 * calculator's path.
 */
#include "ui/plot_window.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "document/calculator.h"
#include "document/csv.h"
#include "document/input_field.h"
#include "document/sweep.h"
#include "document/trial.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "formula/value_text.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "ui/dialog_kit.h"
#include "ui/error_details.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kDefaultSteps = 20;
// Counts steps, not points: 10000 steps give 10001 points, both ends included.
constexpr int kMostSteps = 10000;
constexpr int kDefaultAcross = 4;
constexpr int kMostAcross = 100;  // a table across holds (steps + 1) times this many cells
constexpr int kTickSpaces = 5;  // about this many spaces between an axis's labels
constexpr double kDaysAroundADate = 365;
constexpr int kCellPadding = 8;  // around a table cell's text

// The value as the field shows it (in its format), so axes follow the form and the regional
// settings; as the engine shows it without a field.
QString ValueText(double value, bool date, const Field* shownAs) {
  // A sweep handles dates as plain doubles, so the cell type has to be restored here for the value
  // to be written as a date.
  const ValueCell cell = date ? DateTimeCell(value) : NumberCell(value);
  return ToQString(shownAs != nullptr ? FieldValueText(*shownAs, cell) : ValueToText(cell).text);
}

// The field whose format the value axis shows: the one the fields plotted share, none when
// their formats differ.
const Field* SharedFormat(const std::vector<const Field*>& fields) {
  if (fields.empty()) return nullptr;
  for (const Field* field : fields) {
    // One field with another format code is enough to drop the shared format; the axis then uses
    // the engine's own number text.
    if (field->properties.format.Code() != fields.front()->properties.format.Code()) {
      return nullptr;
    }
  }
  return fields.front();
}

// Round values (1, 2 or 5 times a power of ten apart) from below low to above high.
std::vector<double> Ticks(double low, double high) {
  // A constant line or a range of one value would give a zero step, so it is widened first: 50
  // becomes 45 to 55, and 0 becomes -1 to 1.
  if (!(high > low)) {
    const double pad = low == 0 ? 1 : std::abs(low) / 10;
    low -= pad;
    high += pad;
  }
  // For 3 to 47 the rough step is 8.8 and the power 1; 1, 2 and 5 are all too small, so the step
  // stays at its starting value of 10 and the ticks run from 0 to 50.
  const double rough = (high - low) / kTickSpaces;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10 * power;
  for (double multiple : {1.0, 2.0, 5.0}) {
    if (multiple * power >= rough) {
      step = multiple * power;
      break;
    }
  }
  std::vector<double> ticks;
  // k counts whole steps and each tick is a fresh product, so rounding errors do not add up along
  // the axis.
  for (double k = std::floor(low / step); k <= std::ceil(high / step); ++k) {
    ticks.push_back(k * step);
  }
  return ticks;
}

// From the round values around low and high; or, spanning exactly, from low to high with the round
// values between labelled: the input's axis is the range the user chose.
QCategoryAxis* Axis(double low, double high, bool dates, const Field* shownAs, bool exactly,
                    const QString& title) {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setTitleText(title);
  const std::vector<double> ticks = Ticks(low, high);
  // Equal bounds cannot span an axis, so even an exact axis then falls back to the widened range
  // of the ticks.
  const bool span = exactly && high > low;
  const double start = span ? low : ticks.front();
  const double end = span ? high : ticks.back();
  axis->setRange(start, end);
  axis->setStartValue(start);
  for (double tick : ticks) {
    // An exact axis from 3 to 47 drops the ticks 0 and 50, which lie outside it, and labels 10,
    // 20, 30 and 40.
    if (tick >= start && tick <= end) axis->append(ValueText(tick, dates, shownAs), tick);
  }
  return axis;
}

QString Listed(const std::vector<QString>& titles) {
  QStringList listed(titles.begin(), titles.end());
  return listed.join(QStringLiteral(", "));
}

// Lines in the order of the fields; a field's gaps split it into several series of its colour.
QColor LineColour(std::size_t field) {
  static const QColor kColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                                    QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                                    QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b)};
  // The colours repeat after the sixth field: the seventh gets the first colour again.
  return kColours[field % std::size(kColours)];
}

// A range around the input's value: from 0 to twice a number (0 to 10 for none), a year from a
// date.
void ShowDefaultRange(const InputField& input, QLineEdit& from, QLineEdit& to) {
  const ValueCell* value = FieldValue(input);
  // An input without a numeric value counts as 0, which gives a number the range 0 to 10 and a
  // date the year that starts at day 0.
  const double now = value != nullptr && value->IsNumeric() ? value->Double() : 0;
  const bool dates = input.kind == KindDateTime;
  double low = 0;
  double high = 10;
  if (dates) {
    low = now;
    high = now + kDaysAroundADate;
  } else if (now != 0) {
    // Taking the smaller and larger of 0 and the double keeps low below high for negative values
    // too: 50 gives 0 to 100, -20 gives -40 to 0.
    low = std::min(0.0, 2 * now);
    high = std::max(0.0, 2 * now);
  }
  const auto typed = [&input, dates](double value) {
    // The bounds are written in the input's editable form because the sweep later takes them back
    // as text from these boxes.
    return ToQString(input.EditableText(dates ? DateTimeCell(value) : NumberCell(value)).text);
  };
  from.setText(typed(low));
  to.setText(typed(high));
}

}  // namespace

// The calculator must have a form and at least one input to offer, since CurrentInput indexes
// inputs_. The calculator and the memory are held by reference and must outlive the window. The
// lists of inputs and results are taken once, here, and the rows of the widgets refer to them by
// position.
PlotWindow::PlotWindow(Calculator& calculator, QWidget* owner, PlotMemory& memory)
    : QDialog(owner),
      calculator_(calculator),
      memory_(memory),
      inputs_(WhatIfInputs(*calculator.form)),
      results_(WhatIfResults(*calculator.form)) {
  setWindowTitle(Text(kPlotTitleText));
  setSizeGripEnabled(true);
  auto* tabs = new QTabWidget;
  tabs->addTab(BuildChartTab(), Text(kChartTabText));
  tabs->addTab(BuildTableTab(), Text(kTableTabText));
  auto* save = new QPushButton(Text(kSaveImageButtonText));
  auto* close = new QPushButton(Text(kCloseButtonText));
  // A dialog's push buttons are auto-default, so Enter in a range box would press one of them;
  // switched off, Enter just finishes the edit and redraws.
  save->setAutoDefault(false);
  close->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, [this] { SaveImage(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addStretch(1);
  buttons->addWidget(close);

  auto* column = new QVBoxLayout(this);
  column->addWidget(BuildChoices());
  column->addWidget(tabs, 1);
  column->addLayout(buttons);
  resize(720, 560);
  const auto remembered = memory_.find(calculator_.path);
  // This comes last because both ways end in Redraw, which uses widgets from all three Build
  // methods. The default range is set when nothing is remembered or the remembered input is gone;
  // otherwise ShowRemembered has already drawn.
  if (remembered == memory_.end() || !ShowRemembered(remembered->second)) ChooseInput();
}

// Remembers the choices by field name rather than by pointer, so that a later window can match
// them against its own lists. The bounds are kept as typed, valid or not. The child widgets can
// still be read here, as the base class deletes them after this body. The across input and its
// range are not remembered.
PlotWindow::~PlotWindow() {
  PlotChoices& choices = memory_[calculator_.path];
  choices = {FieldName(*CurrentInput()), from_->text(), to_->text(), steps_->value(), {}};
  for (const Field* field : ChosenFields()) choices.fields.push_back(FieldName(*field));
}

// The input when it is still one the plot offers, with its range, steps and the fields still
// offered; false when it is gone.
bool PlotWindow::ShowRemembered(const PlotChoices& choices) {
  const auto input = std::ranges::find(inputs_, choices.input,
                                       [](const InputField* field) { return FieldName(*field); });
  if (input == inputs_.end()) return false;
  {
    // Without the blockers the new index would run ChooseInput and overwrite the range, and each
    // changed check box would start a sweep of its own. The line edits need none, since setText
    // does not emit editingFinished.
    const QSignalBlocker quietInput(input_);
    const QSignalBlocker quietSteps(steps_);
    const QSignalBlocker quietFields(fields_);
    input_->setCurrentIndex(static_cast<int>(input - inputs_.begin()));
    from_->setText(choices.from);
    to_->setText(choices.to);
    steps_->setValue(choices.steps);
    for (int row = 0; row < fields_->count(); ++row) {
      const bool chosen =
          std::ranges::count(choices.fields, FieldName(*results_[static_cast<std::size_t>(row)]));
      fields_->item(row)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
  }
  Redraw();
  return true;
}

QWidget* PlotWindow::BuildChoices() {
  input_ = new QComboBox;
  for (const InputField* input : inputs_) input_->addItem(ToQString(FieldName(*input)));
  from_ = new QLineEdit;
  to_ = new QLineEdit;
  steps_ = new QSpinBox;
  steps_->setRange(1, kMostSteps);
  steps_->setValue(kDefaultSteps);
  steps_->setKeyboardTracking(false);  // a count being typed is drawn once it is complete
  fields_ = new QListWidget;
  for (std::size_t i = 0; i < results_.size(); ++i) {
    auto* item = new QListWidgetItem(ToQString(FieldName(*results_[i])), fields_);
    // The first result starts out checked, so a new window has a line to show.
    item->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
  }
  fields_->setMaximumHeight(fields_->sizeHintForRow(0) * 4 + 2 * fields_->frameWidth());

  // Connected after the widgets are filled, so filling them does not draw. A new input also resets
  // the range, as the old bounds belong to another field; the other controls redraw with the range
  // as it is. The range boxes report when editing finishes, so a half-typed bound is not
  // evaluated.
  connect(input_, &QComboBox::currentIndexChanged, this, [this] { ChooseInput(); });
  connect(from_, &QLineEdit::editingFinished, this, [this] { Redraw(); });
  connect(to_, &QLineEdit::editingFinished, this, [this] { Redraw(); });
  connect(steps_, &QSpinBox::valueChanged, this, [this] { Redraw(); });
  connect(fields_, &QListWidget::itemChanged, this, [this] { Redraw(); });

  auto* range = new QHBoxLayout;
  range->addWidget(BuddyLabel(kFromLabelText, from_));
  range->addWidget(from_, 1);
  range->addWidget(BuddyLabel(kToLabelText, to_));
  range->addWidget(to_, 1);
  range->addWidget(BuddyLabel(kStepsLabelText, steps_));
  range->addWidget(steps_);
  auto* choices = new QWidget;
  auto* form = new QFormLayout(choices);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(BuddyLabel(kInputLabelText, input_), input_);
  form->addRow(range);
  form->addRow(BuddyLabel(kPlotFieldsLabelText, fields_), fields_);
  return choices;
}

QWidget* PlotWindow::BuildChartTab() {
  chartView_ = new QChartView(new QChart);
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setMouseTracking(true);
  // Moves must arrive with no button pressed for the readout to follow the mouse. A graphics view
  // gets its mouse events on the viewport, so both the tracking and the event filter are set
  // there.
  chartView_->viewport()->setMouseTracking(true);
  chartView_->viewport()->installEventFilter(this);
  readout_ = new QLabel;
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addWidget(chartView_, 1);
  column->addWidget(readout_);
  return page;
}

QWidget* PlotWindow::BuildTableTab() {
  across_ = new QComboBox;
  // This first item stands for no second input and shifts the others by one: inputs_[0] is item 1.
  // AcrossInput takes the shift back.
  across_->addItem(Text(kNoAcrossText));
  for (const InputField* input : inputs_) across_->addItem(ToQString(FieldName(*input)));
  acrossFrom_ = new QLineEdit;
  acrossTo_ = new QLineEdit;
  acrossSteps_ = new QSpinBox;
  acrossSteps_->setRange(1, kMostAcross);
  acrossSteps_->setValue(kDefaultAcross);
  acrossSteps_->setKeyboardTracking(false);
  connect(across_, &QComboBox::currentIndexChanged, this, [this] { ChooseAcross(); });
  connect(acrossFrom_, &QLineEdit::editingFinished, this, [this] { Redraw(); });
  connect(acrossTo_, &QLineEdit::editingFinished, this, [this] { Redraw(); });
  connect(acrossSteps_, &QSpinBox::valueChanged, this, [this] { Redraw(); });
  auto* acrossRow = new QHBoxLayout;
  acrossRow->addWidget(BuddyLabel(kAcrossLabelText, across_));
  acrossRow->addWidget(across_);
  acrossRow->addWidget(BuddyLabel(kAcrossFromLabelText, acrossFrom_));
  acrossRow->addWidget(acrossFrom_, 1);
  acrossRow->addWidget(BuddyLabel(kAcrossToLabelText, acrossTo_));
  acrossRow->addWidget(acrossTo_, 1);
  acrossRow->addWidget(BuddyLabel(kAcrossStepsLabelText, acrossSteps_));
  acrossRow->addWidget(acrossSteps_);
  tableNote_ = new QLabel;
  table_ = new QTableWidget;
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  // One line per point, each value whole: rows of the font's height, no wrapping or cutting.
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideNone);
  // The fixed height also spares the view from measuring each of up to 10000 rows.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + kCellPadding);
  auto* copy = new QPushButton(Text(kCopyCsvButtonText));
  copy->setAutoDefault(false);
  connect(copy, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(Csv()); });
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addLayout(acrossRow);
  column->addWidget(table_, 1);
  column->addWidget(tableNote_);
  column->addWidget(copy, 0, Qt::AlignLeft);
  return page;
}

void PlotWindow::ChooseInput() {
  // Setting the texts in code does not emit editingFinished, so the one Redraw has to be called
  // here.
  ShowDefaultRange(*CurrentInput(), *from_, *to_);
  Redraw();
}

void PlotWindow::ChooseAcross() {
  // Going back to the one-way table leaves the across range as it was, unused.
  if (InputField* across = AcrossInput()) ShowDefaultRange(*across, *acrossFrom_, *acrossTo_);
  Redraw();
}

InputField* PlotWindow::CurrentInput() const {
  // Item i of the combobox is inputs_[i]; with no item selected the index is -1 and at() throws.
  return inputs_.at(static_cast<std::size_t>(input_->currentIndex()));
}

// None while the table is one-way (the first item).
InputField* PlotWindow::AcrossInput() const {
  const int chosen = across_->currentIndex();
  return chosen > 0 ? inputs_.at(static_cast<std::size_t>(chosen - 1)) : nullptr;
}

std::vector<const Field*> PlotWindow::ChosenFields() const {
  std::vector<const Field*> chosen;
  for (int row = 0; row < fields_->count(); ++row) {
    if (fields_->item(row)->checkState() == Qt::Checked) {
      // Row i of the list is results_[i], so the fields come out in list order, whatever the order
      // they were checked in. The first one is the field of the two-way table.
      chosen.push_back(results_[static_cast<std::size_t>(row)]);
    }
  }
  return chosen;
}

// Evaluates everything again and refreshes both tabs. The messages are cleared first because the
// sweeps write new ones into the same labels.
void PlotWindow::Redraw() {
  readout_->clear();
  tableNote_->clear();
  // Old points must not stay under a range that failed; with no points the chart is empty and the
  // readout keeps the failure text when the mouse moves.
  if (!Sweep()) points_ = Points{};
  DrawChart();
  tableRows_.clear();
  if (AcrossInput() == nullptr) {
    // The header is the first of the table's rows; FillTable and Csv both count on that.
    if (!points_.header.empty()) tableRows_.push_back(points_.header);
    tableRows_.insert(tableRows_.end(), points_.rows.begin(), points_.rows.end());
  } else if (!SweepAcross()) {
    // SweepAcross adds rows as they are evaluated, so a failure halfway would leave part of a
    // table.
    tableRows_.clear();
  }
  FillTable();
}

// One point per step as the sweep command evaluates it, on a trial that puts everything back.
bool PlotWindow::Sweep() {
  InputField* input = CurrentInput();
  const std::vector<const Field*> fields = ChosenFields();
  SweepWalk walk(calculator_, {input});
  if (!walk.SetRange(0, ToU16String(from_->text()), ToU16String(to_->text()), steps_->value())) {
    readout_->setText(TrialFailureText(walk.Failure()));
    return false;
  }
  Points points;
  points.range = walk.Range(0);
  points.dates = input->kind == KindDateTime;
  // The header and titles share their order: the input at 0, field f at f + 1. The values hold
  // fields alone, as values[f][point], so DrawChart adds 1 when it looks up a title.
  points.header.push_back(FieldName(*input));
  points.titles.push_back(SpokenTitle(*input));
  for (const Field* field : fields) {
    points.header.push_back(FieldName(*field));
    points.titles.push_back(SpokenTitle(*field));
  }
  points.values.resize(fields.size());
  const bool completed = walk.OneWay(fields, [&points](const SweepRow& row) {
    points.rows.push_back(row.texts);
    // The numbers are turned from one row per point into one list per field, the shape a line
    // needs; an empty number stays in as a gap, so positions still match the points.
    for (std::size_t f = 0; f < row.numbers.size(); ++f) points.values[f].push_back(row.numbers[f]);
  });
  if (!completed) {
    readout_->setText(TrialFailureText(walk.Failure()));
    return false;
  }
  points_ = std::move(points);
  return true;
}

// The data table of the first field chosen, the input's points down and the across input's
// across, as the sweep command writes it for two inputs: the field's name in the corner.
bool PlotWindow::SweepAcross() {
  InputField* down = CurrentInput();
  InputField* across = AcrossInput();
  const std::vector<const Field*> fields = ChosenFields();
  // One input cannot take two values at once, and the table needs a field for its cells; both
  // cases are explained in the note without starting a sweep.
  if (across == down || fields.empty()) {
    tableNote_->setText(Text(across == down ? kSameAcrossText : kAcrossNeedsFieldText));
    return false;
  }
  SweepWalk walk(calculator_, {down, across});
  // The order matches the inputs given to the walk: index 0 runs down the rows, index 1 across the
  // columns.
  const std::pair<QLineEdit*, QLineEdit*> bounds[] = {{from_, to_}, {acrossFrom_, acrossTo_}};
  const long steps[] = {steps_->value(), acrossSteps_->value()};
  for (std::size_t i = 0; i < 2; ++i) {
    if (!walk.SetRange(i, ToU16String(bounds[i].first->text()),
                       ToU16String(bounds[i].second->text()), steps[i])) {
      tableNote_->setText(TrialFailureText(walk.Failure()));
      return false;
    }
  }
  const Field& cell = *fields.front();
  const auto keep = [this](const SweepRow& row) { tableRows_.push_back(row.texts); };
  const bool completed = walk.TwoWay(cell, FieldName(cell), keep);
  if (!completed) tableNote_->setText(TrialFailureText(walk.Failure()));
  return completed;
}

// Builds a whole new chart from points_ and swaps it in, so no series or axis of the last drawing
// has to be cleaned up. With no points it still gets axes, from 0 to 1.
void PlotWindow::DrawChart() {
  auto* chart = new QChart;
  double lowest = INFINITY;
  double highest = -INFINITY;
  for (std::size_t f = 0; f < points_.values.size(); ++f) {
    QLineSeries* line = nullptr;
    bool first = true;
    for (std::size_t i = 0; i < points_.values[f].size(); ++i) {
      const std::optional<double>& y = points_.values[f][i];
      if (!y) {
        // A missing value ends the current line, and the next number starts a new series. The
        // values 1, 2, none, 4 give a series of two points and one of a single point.
        line = nullptr;
        continue;
      }
      if (line == nullptr) {
        line = new QLineSeries;
        line->setName(points_.titles[f + 1]);
        line->setPen(QPen(LineColour(f), 2));
        line->setColor(LineColour(f));
        chart->addSeries(line);
        // The markers exist once the series is in the chart, so this follows addSeries. Later
        // pieces of the same field hide theirs, which leaves one legend entry per field.
        for (QLegendMarker* marker : chart->legend()->markers(line)) marker->setVisible(first);
        first = false;
      }
      line->append(points_.range.At(static_cast<long>(i)), *y);
      lowest = std::min(lowest, *y);
      highest = std::max(highest, *y);
    }
  }
  // A point between two gaps is drawn as a dot.
  for (QAbstractSeries* series : chart->series()) {
    auto* line = static_cast<QLineSeries*>(series);
    line->setPointsVisible(line->count() == 1);
  }
  // Still infinite means that no number was drawn, either because the sweep failed or because
  // every value was a gap.
  if (!std::isfinite(lowest)) {
    lowest = 0;
    highest = 1;
  }
  const bool any = !points_.rows.empty();
  const QString inputTitle = any ? points_.titles.front() : QString();
  const QString fieldTitles =
      any ? Listed({points_.titles.begin() + 1, points_.titles.end()}) : QString();
  // The user may sweep downwards, say from 100 to 0, but an axis needs its smaller end first.
  QCategoryAxis* x = Axis(any ? std::min(points_.range.from, points_.range.to) : 0,
                          any ? std::max(points_.range.from, points_.range.to) : 1, points_.dates,
                          CurrentInput(), true, inputTitle);
  QCategoryAxis* y = Axis(lowest, highest, false, SharedFormat(ChosenFields()), false, fieldTitles);
  // With no field checked, or no points, there is nothing to name and the chart goes without a
  // title.
  if (!fieldTitles.isEmpty()) {
    chart->setTitle(Text(kPlotChartTitleText).arg(fieldTitles, inputTitle));
    QFont title = chart->titleFont();
    title.setBold(true);
    chart->setTitleFont(title);
  }
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // A series can be attached to an axis once the chart has both, hence the order.
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  QChart* old = chartView_->chart();
  chartView_->setChart(chart);
  // setChart hands the previous chart back to the caller, so it would leak if it were not deleted
  // here.
  delete old;
}

// The first row is the header. Each column is as wide as its widest text.
void PlotWindow::FillTable() {
  table_->clear();
  // The header row is not counted: 21 points make 22 entries in tableRows_ and 21 rows here.
  // Clearing the table keeps its dimensions, so they are set even when there is nothing to show.
  table_->setRowCount(tableRows_.empty() ? 0 : static_cast<int>(tableRows_.size() - 1));
  table_->setColumnCount(tableRows_.empty() ? 0 : static_cast<int>(tableRows_.front().size()));
  if (tableRows_.empty()) return;
  QStringList header;
  for (const std::u16string& name : tableRows_.front()) header.push_back(ToQString(name));
  table_->setHorizontalHeaderLabels(header);
  const QFontMetrics font = table_->fontMetrics();
  std::vector<int> widths;
  for (const QString& name : header) widths.push_back(font.horizontalAdvance(name));
  for (std::size_t r = 1; r < tableRows_.size(); ++r) {
    for (std::size_t c = 0; c < tableRows_[r].size(); ++c) {
      const QString text = ToQString(tableRows_[r][c]);
      // Widths exist for the header's columns; a cell beyond them is not measured.
      if (c < widths.size()) widths[c] = std::max(widths[c], font.horizontalAdvance(text));
      auto* item = new QTableWidgetItem(text);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(static_cast<int>(r - 1), static_cast<int>(c), item);
    }
  }
  // The style draws a margin on both sides of a cell's text; without it the widest value would not
  // fit its column.
  const int padding = 2 * table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + kCellPadding;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    table_->setColumnWidth(static_cast<int>(c), widths[c] + padding);
  }
}

// Built from tableRows_, so the copy has the header and the same texts as the table, one-way or
// two-way. An empty table gives an empty text.
QString PlotWindow::Csv() const {
  std::string csv;
  const auto appendRow = [&csv](const std::vector<std::u16string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c != 0) csv += ',';
      AppendCsvField(csv, ToUtf8(cells[c]));
    }
    csv += '\n';
  };
  for (const auto& row : tableRows_) appendRow(row);
  return QString::fromStdString(csv);
}

bool PlotWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && watched == chartView_->viewport()) {
    // The event's position is relative to the viewport, while the plot area is compared in the
    // scene, so it is converted first.
    const QPointF at =
        chartView_->mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint());
    const QRectF area = chartView_->chart()->plotArea();
    const auto* axis =
        static_cast<const QCategoryAxis*>(chartView_->chart()->axes(Qt::Horizontal).value(0));
    if (axis != nullptr && area.width() > 0 && area.contains(at)) {
      // Maps the position linearly onto the axis: with a plot area from 50 and 400 wide, x = 150
      // is a quarter of the way, which is 25 on an axis from 0 to 100.
      const double fraction = (at.x() - area.left()) / area.width();
      ShowReadout(axis->min() + fraction * (axis->max() - axis->min()));
    }
  }
  // The event is passed on, so the chart view still gets its mouse moves.
  return QDialog::eventFilter(watched, event);
}

// The values of the point nearest to x, as the table shows them.
void PlotWindow::ShowReadout(double x) {
  if (points_.rows.empty()) return;
  const SweepRange& range = points_.range;
  const double span = range.to - range.from;
  // With 0 to 100 in 20 steps, x = 37 gives 7.4 and so row 7. A downward range works as well,
  // since both differences are negative: from 100 to 0 the same x gives 12.6, row 13. Equal bounds
  // would divide by zero and take row 0.
  const double step = span == 0 ? 0 : std::round((x - range.from) / span * range.steps);
  // The clamp keeps the index within the steps + 1 rows when rounding or the widened axis of equal
  // bounds leads past an end.
  const auto i = static_cast<std::size_t>(std::clamp(step, 0.0, static_cast<double>(range.steps)));
  QStringList parts;
  for (std::size_t c = 0; c < points_.titles.size(); ++c) {
    parts.push_back(points_.titles[c] + QStringLiteral(" = ") + ToQString(points_.rows[i][c]));
  }
  readout_->setText(parts.join(QStringLiteral("    ")));
}

// SVG when the name ends in .svg, else PNG.
void PlotWindow::SaveImage() {
  FileDialogRequest request;
  // The button's text serves as the dialog's title, without its shortcut mark and dots.
  request.title = Text(kSaveImageButtonText).remove(u'&').remove(QStringLiteral("..."));
  request.filter = Text(kImageFilterText);
  request.folder = QFileInfo(ToQString(calculator_.path)).absolutePath();
  request.defaultExtension = QStringLiteral("png");
  request.fileName = ToQString(calculator_.title) + QStringLiteral(".png");
  const std::optional<QString> path = ChooseSavePath(this, request);
  // Cancelling the file dialog ends the command without a message.
  if (!path) return;
  const QString caption = ToQString(StringResource(kApplicationNameId));
  bool saved = false;
  if (path->endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    // The generator is declared before the painter that draws on it, so it is destroyed after it.
    QSvgGenerator svg;
    svg.setFileName(*path);
    svg.setSize(chartView_->size());
    svg.setViewBox(chartView_->rect());
    svg.setTitle(chartView_->chart()->title());
    QPainter painter;
    // begin fails when the file cannot be opened; nothing is rendered then, and the message below
    // reports it.
    saved = painter.begin(&svg);
    if (saved) {
      chartView_->render(&painter);
      saved = painter.end();
    }
  } else {
    // The format is given explicitly, so a name with another ending, such as .jpg, still gets PNG
    // data.
    saved = chartView_->grab().save(*path, "PNG");
  }
  if (!saved) Prompts().ShowMessage(this, ToQString(MessageText(Message::FileCreationError)), {},
                                    caption);
}

}  // namespace kavel
