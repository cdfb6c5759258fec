// The help page as screen readers should find it: a read-only document whose text they can read
// and move through, where the text browser alone passes for one static text.
#pragma once

class QTextBrowser;

namespace kavel {

// From now on the browser is a document to screen readers.
void ExposeAsDocument(QTextBrowser& page);

}  // namespace kavel
