// Calculator > Publish as Web Page...: the open calculator, as last saved, written as one web page
// that computes it in the browser, then an offer to open the page. PublishOptionsDialog asks
// first whether the page's results follow typing.
#pragma once

#include "shell/window.h"

class QCheckBox;

namespace kavel {

class OpenedCalculator;

inline constexpr int kPublishTemplate = 197;

// The choice, then the page's file; the choice is remembered for the next publish once the user
// has confirmed it with OK.
void PublishWebPageCommand(OpenedCalculator& open);

// Ends with 1 and the choice in Live(); Cancel (Escape, the close button) ends with 2.
class PublishOptionsDialog : public Dialog {
 public:
  explicit PublishOptionsDialog(bool live) : live_(live) { offersCancel = true; }

  void OnCreate() override;
  void OnOK() override;

  bool Live() const { return live_; }

 private:
  bool live_;
  QCheckBox* liveBox_ = nullptr;
};

}  // namespace kavel
