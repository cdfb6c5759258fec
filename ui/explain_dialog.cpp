#include "ui/explain_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

#include "document/explanation.h"
#include "document/field.h"
#include "document/trial.h"
#include "shell/qt_text.h"
#include "ui/dialog_kit.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kCopyCommand = 3;

// Each line under the last line one level up; the count of lines left out last, at the top.
void FillTree(QTreeWidget& tree, const Explanation& explanation) {
  std::vector<QTreeWidgetItem*> parents;  // the last item of each depth
  for (const ExplanationLine& line : explanation.lines) {
    const auto depth = static_cast<std::size_t>(std::max(line.depth, 0));
    parents.resize(std::min(depth, parents.size()));
    auto* item = parents.empty() ? new QTreeWidgetItem(&tree) : new QTreeWidgetItem(parents.back());
    item->setText(0, ToQString(line.text));
    parents.push_back(item);
  }
  if (explanation.linesLeft > 0) {
    new QTreeWidgetItem(&tree, {ToQString(MoreLinesText(explanation.linesLeft))});
  }
  tree.expandAll();
}

}  // namespace

void ExplainCommand(const Field* focused) {
  if (focused == nullptr) return;
  ExplainDialog dialog(*focused);
  DoModal(dialog, kExplainTemplate);
}

void ExplainDialog::OnCreate() {
  QBoxLayout& column = ClientColumn(*this);
  tree_ = new QTreeWidget;
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  // Lines as long as they are, the tree scrolling sideways: a cut formula would mislead.
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  tree_->setUniformRowHeights(true);
  FillTree(*tree_, Explain(field_));
  column.addWidget(BuddyLabel(
      Text(kExplainLabelText).arg(ToQString(FieldName(field_)), ToQString(ValueDisplayText(field_))),
      tree_));
  column.addWidget(tree_, 1);
  column.addWidget(CommandButton(*this, kCopyButtonText, kCopyCommand), 0, Qt::AlignRight);
  tree_->setCurrentItem(tree_->topLevelItem(0));
  tree_->setFocus(Qt::OtherFocusReason);
}

bool ExplainDialog::OnCommand(int id, int code, QWidget* control) {
  if (id != kCopyCommand) return Dialog::OnCommand(id, code, control);
  QApplication::clipboard()->setText(ToQString(ExplanationText(Explain(field_))));
  return true;
}

}  // namespace kavel
