// What a screen reader finds: every form control named by its field's title and labelled by its
// label, computed fields read-only with their result as value, a changed result announced, the
// dialogs' lists named by their labels, and the help page a document.
#include <QAccessible>
#include <QListWidget>
#include <QTextBrowser>

#include "tests/ui/ui_test_support.h"
#include "ui/help_window.h"

// Offscreen, accessibility events reach the update handler only while the platform's
// accessibility is active, as a screen reader's bridge makes it; Qt names that switch only in its
// private API, declared here as Qt exports it.
class QPlatformAccessibility {
 public:
  void setActive(bool active);
};
class QPlatformIntegration {
 public:
  QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
 public:
  static QPlatformIntegration* platform_integration;
};

namespace kavel::ui_testing {
namespace {

using AccessibilityTest = AppTest;

std::string NameOf(QAccessibleInterface* object) {
  return object->text(QAccessible::Name).toStdString();
}

QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(found, nullptr);
  return found;
}

// The objects of the interfaces that label this one.
std::vector<QObject*> LabelsOf(QAccessibleInterface* control) {
  std::vector<QObject*> labels;
  for (const auto& [label, relation] : control->relations(QAccessible::Label))
    labels.push_back(label->object());
  return labels;
}

// Keeps the objects whose value the accessibility events say changed, while it lives.
class ChangeListener {
 public:
  ChangeListener() {
    changed_.clear();
    QAccessible::installUpdateHandler(&Record);
    SetPlatformAccessibility(true);
  }
  ~ChangeListener() {
    SetPlatformAccessibility(false);
    QAccessible::installUpdateHandler(nullptr);
  }

  bool Heard(QObject* object) const {
    return std::find(changed_.begin(), changed_.end(), object) != changed_.end();
  }

 private:
  static void SetPlatformAccessibility(bool on) {
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platform_integration->accessibility();
    ASSERT_NE(platform, nullptr);
    platform->setActive(on);
  }

  static void Record(QAccessibleEvent* event) {
    if (event->type() == QAccessible::ValueChanged) changed_.push_back(event->object());
  }

  static inline std::vector<QObject*> changed_;
};

QLabel* LabelShowing(QWidget* area, const QString& text) {
  for (QLabel* label : area->findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  ADD_FAILURE() << "no label " << text.toStdString();
  return nullptr;
}

// The name a control gives: a combobox on this platform names itself by its selected item and
// leaves its name to its label, so there the name is the widget's own.
std::string SpokenName(QWidget* widget) {
  if (qobject_cast<QComboBox*>(widget) != nullptr) return widget->accessibleName().toStdString();
  return NameOf(Accessible(widget));
}

TEST_F(AccessibilityTest, EveryControlIsNamedByItsTitleAndLabelledByItsLabel) {
  WriteFifteenFieldCalculator();
  Start();
  const struct {
    std::size_t field;
    const char* name;
    QAccessible::Role role;
    const char* label;  // none for a field without a title
  } cases[] = {
      {0, "Principal", QAccessible::EditableText, "Principal:"},
      {2, "Years", QAccessible::ComboBox, "Years:"},
      {3, "Months", QAccessible::EditableText, "Months:"},
      {14, "summary", QAccessible::EditableText, nullptr},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QAccessibleInterface* control = Accessible(ControlWidget(row.field));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(SpokenName(ControlWidget(row.field)), row.name);
    EXPECT_EQ(control->role(), row.role);
    if (row.label == nullptr) continue;
    QLabel* label = LabelShowing(Main().View().FieldArea(), QString::fromUtf8(row.label));
    EXPECT_EQ(LabelsOf(control), std::vector<QObject*>{label});
  }
}

// The label names its field without turning an "&" of the title into a mnemonic.
TEST_F(AccessibilityTest, AnAmpersandInATitleStaysVisible) {
  WriteCalculator(QStringLiteral("Fees.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Fees & taxes:", u"fees", KindNumber);
  });
  Start();
  QLabel* label = Main().View().FieldArea()->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), ControlWidget(0));
  EXPECT_EQ(NameOf(Accessible(label)), "Fees & taxes:");
  EXPECT_EQ(NameOf(Accessible(ControlWidget(0))), "Fees & taxes");
}

TEST_F(AccessibilityTest, ComputedFieldsAreReadOnlyWithTheirResultAsValue) {
  WriteFifteenFieldCalculator();
  Start();
  QAccessibleInterface* input = Accessible(ControlWidget(0));
  QAccessibleInterface* months = Accessible(ControlWidget(3));
  EXPECT_FALSE(input->state().readOnly);
  EXPECT_TRUE(months->state().readOnly);
  List(2)->setCurrentIndex(1);
  TypeAndEnter(0, QStringLiteral("1000"));
  ASSERT_EQ(Edit(3)->text(), QStringLiteral("240"));
  EXPECT_EQ(months->text(QAccessible::Value).toStdString(), "240");
}

// A reader follows a commit: each result that changed is announced, one that stayed is not.
TEST_F(AccessibilityTest, ACommitAnnouncesTheResultsItChanged) {
  WriteCalculator(QStringLiteral("Double.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Amount:", u"amount", KindNumber);
    AddComputed(form, u"Double:", u"twice", u"=amount*2");
    AddComputed(form, u"Constant:", u"constant", u"=7");
  });
  Start();
  ChangeListener listener;
  TypeAndEnter(0, QStringLiteral("21"));
  ASSERT_EQ(Edit(1)->text(), QStringLiteral("42"));
  EXPECT_TRUE(listener.Heard(ControlWidget(1)));
  EXPECT_FALSE(listener.Heard(ControlWidget(2)));
}

TEST_F(AccessibilityTest, TheDialogsListsAreNamedByTheirLabels) {
  WriteFifteenFieldCalculator();
  Start();
  Edit(0)->setFocus();
  ModalSteps steps({[](QWidget* dialog) {
                      auto* list = LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"));
                      EXPECT_EQ(NameOf(Accessible(list)), "Fields");
                      PressOk(dialog);
                    },
                    [](QWidget* dialog) {
                      for (const char* label : {"Category", "Function"}) {
                        QWidget* control = Labelled(dialog, QString::fromUtf8(label) + u':');
                        EXPECT_EQ(SpokenName(control), label);
                      }
                      Click(dialog, QStringLiteral("Cancel"));
                    }});
  Command(Command::Edit);
  Command(Command::InsertFunction);
}

TEST_F(AccessibilityTest, TheHelpPageIsADocument) {
  Start();
  QTest::keyClick(Edit(0), Qt::Key_F1);
  ASSERT_NE(HelpWindow(), nullptr);
  QAccessibleInterface* page = Accessible(HelpWindow());
  EXPECT_EQ(page->role(), QAccessible::Document);
  EXPECT_TRUE(page->state().readOnly);
  EXPECT_EQ(NameOf(page), "Kavel Calc Help");
  ASSERT_NE(page->textInterface(), nullptr);
  EXPECT_TRUE(page->textInterface()
                  ->text(0, page->textInterface()->characterCount())
                  .contains(QStringLiteral("What a calculator is")));
}

}  // namespace
}  // namespace kavel::ui_testing
