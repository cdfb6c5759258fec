// PlotWindow: computed fields over a range of one input, evaluated on a trial as the sweep command
// evaluates them, drawn as lines (a point without a number is a gap) and listed in a table that
// copies as the command's CSV; across a second input, the table is the first field's data table. A
// readout under the chart shows the values under the pointer, and the chart, titled and with its
// axes titled by the fields' titles, saves as PNG or SVG. Changing the input, the range, the steps
// or the fields redraws; the window opens again with the choices it was closed with.
#pragma once

#include <QDialog>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/sweep_range.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;

namespace kavel {

class Calculator;
class Field;
class InputField;

// What a plot window was closed with: the input (by its name), the range, the steps and the fields.
struct PlotChoices {
  std::u16string input;
  QString from;
  QString to;
  int steps = 0;
  std::vector<std::u16string> fields;
};

// The last choices for each calculator (by its path), for the run.
using PlotMemory = std::map<std::u16string, PlotChoices>;

class PlotWindow : public QDialog {
 public:
  // Starts with the calculator's choices in memory, as far as its fields still allow them, and
  // leaves its own there when it closes.
  PlotWindow(Calculator& calculator, QWidget* owner, PlotMemory& memory);
  ~PlotWindow() override;

  // The table as CSV, byte for byte what the sweep command writes for the same inputs, ranges
  // and fields.
  QString Csv() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a sweep gave: the display texts of each point (the input's, then each field's) and the
  // numbers of each field, none where a point has no number.
  struct Points {
    SweepRange range;
    bool dates = false;  // the input holds dates and times
    std::vector<std::u16string> header;
    std::vector<QString> titles;  // the input's and each field's, as the chart names them
    std::vector<std::vector<std::u16string>> rows;
    std::vector<std::vector<std::optional<double>>> values;  // per field, per point
  };

  QWidget* BuildChoices();
  bool ShowRemembered(const PlotChoices& choices);
  QWidget* BuildChartTab();
  QWidget* BuildTableTab();
  void ChooseInput();
  void ChooseAcross();
  InputField* CurrentInput() const;
  InputField* AcrossInput() const;
  std::vector<const Field*> ChosenFields() const;
  void Redraw();
  bool Sweep();
  bool SweepAcross();
  void DrawChart();
  void FillTable();
  void ShowReadout(double x);
  void SaveImage();

  Calculator& calculator_;
  PlotMemory& memory_;
  std::vector<InputField*> inputs_;
  std::vector<const Field*> results_;
  Points points_;
  std::vector<std::vector<std::u16string>> tableRows_;  // the header first
  QComboBox* input_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QSpinBox* steps_ = nullptr;
  QListWidget* fields_ = nullptr;
  QChartView* chartView_ = nullptr;
  QLabel* readout_ = nullptr;
  QComboBox* across_ = nullptr;
  QLineEdit* acrossFrom_ = nullptr;
  QLineEdit* acrossTo_ = nullptr;
  QSpinBox* acrossSteps_ = nullptr;
  QLabel* tableNote_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace kavel
