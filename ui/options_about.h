// OptionsDialog (how the open calculator's fields are laid out) and AboutDialog (the program's
// and the platform's versions), with the main window's commands that run them.
#pragma once

#include "shell/window.h"

class QComboBox;

namespace kavel {

class Form;
class OpenedCalculator;

inline constexpr int kAboutTemplate = 105;
inline constexpr int kOptionsTemplate = 192;

// Refused on the built-in calculator (error 60); otherwise the dialog, and whatever it ends with,
// the form laid out again; saved, and a step of the history, when the style changed.
void OptionsCommand(OpenedCalculator& open);
void AboutCommand();

// Ends with 1 after giving the form the chosen style; Cancel (Escape, the close button) changes
// nothing.
class OptionsDialog : public Dialog {
 public:
  explicit OptionsDialog(Form& form) : form_(form) { offersCancel = true; }

  void OnCreate() override;
  void OnOK() override;

 private:
  Form& form_;
  QComboBox* styles_ = nullptr;
};

class AboutDialog : public Dialog {
 public:
  AboutDialog() { offersHelp = false; }
  void OnCreate() override;
};

// "OS: [id] major.minor (build)" for the running system.
QString PlatformVersionLine();

}  // namespace kavel
