// PlotWindow: computed fields over a range of one input, evaluated on a trial as the sweep command
// evaluates them, drawn as lines (a point without a number is a gap) and listed in a table that
// copies as the command's CSV; across a second input, the table is the first field's data table. A
// readout under the chart shows the values under the pointer, and the chart saves as PNG or SVG.
// Changing the input, the range, the steps or the fields redraws.
#pragma once

#include <QDialog>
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

class PlotWindow : public QDialog {
 public:
  PlotWindow(Calculator& calculator, QWidget* owner);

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
    std::vector<std::vector<std::u16string>> rows;
    std::vector<std::vector<std::optional<double>>> values;  // per field, per point
  };

  QWidget* BuildChoices();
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
