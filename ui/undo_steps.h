// The steps of the open calculator's undo history. A change of the design (fields added, edited,
// deleted or moved; Options) is the whole calculator before and after it; a commit is the fields
// whose input it changed, each before and after. Both are snapshots in the file's records, so
// whatever a field stores comes back without code of its own here.
#pragma once

#include <QString>
#include <QUndoCommand>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "document/snapshot.h"

namespace kavel {

class OpenedCalculator;

using SharedSnapshot = std::shared_ptr<const CalculatorSnapshot>;

// One change a dialog made to the design.
struct DesignChange {
  QString name;
  SharedSnapshot before;
  SharedSnapshot after;
};

// The changes a dialog makes to the design, as they are made: each from the calculator as the
// change found it to the calculator it left.
class DesignChanges {
 public:
  explicit DesignChanges(Calculator& calculator) : calculator_(calculator) {}

  // Before a change: the calculator as it is, once; each later change starts where the one
  // before it ended.
  void Begin();
  // After it: a change of this name, when the calculator is not the same as before.
  void End(const QString& name);
  // The calculator as it was before the first change, and no changes (Cancel).
  void PutBackAll();

  // Something changed, whether it could be kept as a change or not (a calculator whose texts a
  // file cannot hold has no snapshot).
  bool Changed() const { return unrecorded_ || !changes_.empty(); }
  std::vector<DesignChange> Take() { return std::move(changes_); }

 private:
  Calculator& calculator_;
  SharedSnapshot first_;
  SharedSnapshot current_;
  std::vector<DesignChange> changes_;
  bool unrecorded_ = false;
};

// A change of the design. It is made when the step is pushed, so the first redo does nothing.
class DesignStep final : public QUndoCommand {
 public:
  DesignStep(OpenedCalculator& open, DesignChange change);
  void undo() override;
  void redo() override;

 private:
  OpenedCalculator& open_;
  DesignChange change_;
  bool made_ = true;
};

// A field a commit changed, by its place in the form (the design is the same whenever the step
// is undone or redone).
struct FieldChange {
  std::size_t index;
  FieldSnapshot before;
  FieldSnapshot after;
};

// A commit: made when it is pushed, as a design step is.
class InputStep final : public QUndoCommand {
 public:
  InputStep(OpenedCalculator& open, const QString& name, std::vector<FieldChange> changes);
  void undo() override;
  void redo() override;

 private:
  OpenedCalculator& open_;
  std::vector<FieldChange> changes_;
  bool made_ = true;
};

}  // namespace kavel
