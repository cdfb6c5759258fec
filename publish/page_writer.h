// A calculator published as one web page: the page's HTML with the page engine, the calculator's
// file and the regional settings inside it, so that it works offline from any folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavel {

struct PageContents {
  std::u16string title;             // the calculator's
  std::string_view calculator = {};  // the .ca file's bytes
  std::string_view localeData = {};  // LocaleInfoToText's
  std::string_view localeName = {};  // en_US: the page's language
  std::string_view engine = {};      // the page engine's .wasm bytes, gzip-compressed
  std::string_view style = {};       // the author's CSS (StyleProblem answers none), after ours
  bool live = false;                 // results follow typing
  bool batch = true;                 // the "Compute a CSV file..." control
  bool embedded = false;             // in another page's frame: tells it its height
};

std::string WritePage(const PageContents& contents);

// What a website pastes into its own page: a frame whose document is the (embedded) page, and
// the few lines of script that size it to the page's height.
std::string EmbedSnippet(std::string_view page, std::u16string_view title);

// Why the CSS cannot go into a page's style element, or none.
std::optional<std::string> StyleProblem(std::string_view css);

// Text made safe for HTML text and attribute values: & < > " ' as character references.
std::string EscapeHtml(std::string_view text);
std::string Base64(std::string_view bytes);

// The page engine, compressed (kavel_page.wasm.gz), from the installation (../share/kavelcalc
// beside the program) or else where the build was told the WebAssembly build writes it; none
// when neither
// exists.
std::optional<std::string> ReadPageEngine();

struct PublishOptions {
  std::string styleFile;  // none when empty
  bool live = false;
  bool batch = true;
  bool embed = false;  // the snippet that embeds the page rather than the page
};

// Publishes the calculator file as a page, with the regional settings in use now, written as a
// calculator is saved (ReplacingFile). The file is read once: the second form takes the bytes a
// caller has already read (and checked). Answers the problem, or none when the page was written.
std::optional<std::string> PublishCalculator(const std::string& calculatorFile,
                                             const std::string& pageFile,
                                             const PublishOptions& options = {});
std::optional<std::string> PublishCalculator(const std::string& calculatorFile,
                                             std::optional<std::string_view> calculatorBytes,
                                             const std::string& pageFile,
                                             const PublishOptions& options = {});

}  // namespace kavel
