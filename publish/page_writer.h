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
  std::string_view engine = {};      // the page engine's .wasm bytes
};

std::string WritePage(const PageContents& contents);

// Text made safe for HTML text and attribute values: & < > " ' as character references.
std::string EscapeHtml(std::string_view text);
std::string Base64(std::string_view bytes);

// The page engine (kavel_page.wasm) from the installation (../share/kavelcalc beside the
// program) or else where the build was told the WebAssembly build writes it; none when neither
// exists.
std::optional<std::string> ReadPageEngine();

// Publishes the calculator file as a page, with the regional settings in use now, written as a
// calculator is saved (ReplacingFile). The file is read once: the second form takes the bytes a
// caller has already read (and checked). Answers the problem, or none when the page was written.
std::optional<std::string> PublishCalculator(const std::string& calculatorFile,
                                             const std::string& pageFile);
std::optional<std::string> PublishCalculator(const std::string& calculatorFile,
                                             std::optional<std::string_view> calculatorBytes,
                                             const std::string& pageFile);

}  // namespace kavel
