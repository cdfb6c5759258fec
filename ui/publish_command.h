// Calculator > Publish as Web Page...: the open calculator, as last saved, written as one web page
// that computes it in the browser, then an offer to open the page.
#pragma once

namespace kavel {

class OpenedCalculator;

void PublishWebPageCommand(OpenedCalculator& open);

}  // namespace kavel
