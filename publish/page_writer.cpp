#include "publish/page_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "document/calculator.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "document/file_system.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/locale_data.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "publish/sha256.h"
#include "web/page_interface.h"

namespace kavel {
namespace {

constexpr std::string_view kTemplate =
#include "page_template.inc"
    ;

constexpr std::string_view kEngineFile = "kavel_page.wasm.gz";

// What a website pastes into its own page: a frame whose document is the page, sandboxed into an
// origin of its own, and the lines that size each such frame to the height its page reports.
constexpr std::string_view kEmbedTemplate =
    R"snippet(<!-- Kavel Calc: {{TITLE}}. The frame holds the whole calculator and loads nothing; the
     script sizes it to the calculator's height, and may stand once for several frames. -->
<iframe class="kavelcalc" title="{{TITLE}}" sandbox="allow-scripts allow-forms allow-downloads" style="display: block; width: 100%; height: 30rem; border: 0" srcdoc="{{PAGE}}"></iframe>
<script>
addEventListener('message', (event) => {
  const height = event.data && event.data.kavelCalcHeight;
  if (typeof height !== 'number' || !(height >= 0 && height <= 100000)) return;
  for (const frame of document.querySelectorAll('iframe.kavelcalc')) {
    if (frame.contentWindow === event.source) frame.style.height = height + 'px';
  }
});
</script>
)snippet";

// What each {{NAME}} of the template becomes.
using Fillings = std::map<std::string_view, std::string>;

// The text with every {{NAME}} that has a filling replaced by it, in one pass: what was put in is
// never searched again, so a title or data that spells a placeholder stays as it is.
std::string Fill(std::string_view text, const Fillings& fillings) {
  std::string filled;
  std::size_t copied = 0;
  std::size_t open = text.find("{{");
  while (open != std::string_view::npos) {
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    const auto filling = fillings.find(text.substr(open + 2, close - open - 2));
    if (filling == fillings.end()) {
      open = text.find("{{", open + 2);
      continue;
    }
    filled.append(text.substr(copied, open - copied));
    filled += filling->second;
    copied = close + 2;
    open = text.find("{{", copied);
  }
  filled.append(text.substr(copied));
  return filled;
}

// en_US becomes en-US; anything but letters, digits and dashes is left out.
std::string LanguageTag(std::string_view localeName) {
  std::string tag;
  for (const char c : localeName.substr(0, localeName.find_first_of(".@"))) {
    if (c == '_' || c == '-') tag += '-';
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) tag += c;
  }
  return tag.empty() ? "en" : tag;
}

std::filesystem::path InstalledEngine() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().parent_path() / "share" / "kavelcalc" / kEngineFile;
}

// Whatever path or link names them: a page written over its calculator would destroy it.
bool SameFile(const std::string& first, const std::string& second) {
  const std::optional<FileIdentity> one = IdentityOfPath(PathFromBytes(first));
  const std::optional<FileIdentity> other = IdentityOfPath(PathFromBytes(second));
  return one && other && one->device == other->device && one->inode == other->inode;
}

// The text of each <tag>...</tag> of the page, in order.
std::vector<std::string_view> ElementTexts(std::string_view text, std::string_view tag) {
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  std::vector<std::string_view> texts;
  for (std::size_t start = text.find(open); start != std::string_view::npos;
       start = text.find(open, start)) {
    start += open.size();
    const std::size_t end = text.find(close, start);
    texts.push_back(text.substr(start, end - start));
    start = end;
  }
  return texts;
}

// The template with each optional part kept (without its markers) or left out, marker and all:
// <!--{{BEGIN NAME}}-->...<!--{{END NAME}}-->.
std::string WithParts(std::string_view text, const std::map<std::string_view, bool>& parts) {
  std::string kept(text);
  for (const auto& [name, keep] : parts) {
    const std::string begin = "<!--{{BEGIN " + std::string(name) + "}}-->";
    const std::string end = "<!--{{END " + std::string(name) + "}}-->";
    const std::size_t from = kept.find(begin);
    const std::size_t to = kept.find(end, from);
    if (keep) {
      kept.erase(to, end.size());
      kept.erase(from, begin.size());
    } else {
      kept.erase(from, to + end.size() - from);
    }
  }
  return kept;
}

// The author's style as the browser reads the element's text: line ends as LF, no byte order
// mark. The policy's hash is of that text.
std::string StyleText(std::string_view css) {
  if (css.starts_with("\xEF\xBB\xBF")) css.remove_prefix(3);
  std::string text;
  for (std::size_t i = 0; i < css.size(); ++i) {
    if (css[i] != '\r') {
      text += css[i];
    } else if (i + 1 == css.size() || css[i + 1] != '\n') {
      text += '\n';
    }
  }
  return text;
}

// The numbers the script shares with the page engine and the document.
void AddPageConstants(Fillings& fillings) {
  const auto number = [](auto value) { return std::to_string(static_cast<int>(value)); };
  fillings["KIND_INPUT"] = number(FieldKind::Input);
  fillings["KIND_COMBO"] = number(FieldKind::Combo);
  fillings["KIND_COMPUTED"] = number(FieldKind::Computed);
  fillings["KIND_TABLE"] = number(FieldKind::Table);
  fillings["STYLE_AUTO"] = number(FieldsStyle::Auto);
  fillings["STYLE_ONE_LINE"] = number(FieldsStyle::OneLine);
  fillings["STYLE_TWO_LINES"] = number(FieldsStyle::TwoLines);
  fillings["COMMITTED"] = number(kPageCommitted);
  fillings["FAILED_IN_NO_FIELD"] = number(kPageFailedInNoField);
  fillings["NO_FIELD"] = number(kPageNoField);
  fillings["TABLE_NEEDS_INPUT"] = number(kPageTableNeedsInput);
}

// A hash source of a Content-Security-Policy, without its 'sha256-' and quotes.
std::string PolicyHash(std::string_view text) {
  const std::array<std::uint8_t, 32> digest = Sha256(text);
  return Base64({reinterpret_cast<const char*>(digest.data()), digest.size()});
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string Base64(std::string_view bytes) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      group = group << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      text += i <= count ? kDigits[group >> (18 - 6 * i) & 63] : '=';
    }
  }
  return text;
}

std::string WritePage(const PageContents& contents) {
  const std::string title = EscapeHtml(ToUtf8(contents.title));
  // The title is the only text of the calculator in the markup; the script carries base64 alone.
  Fillings fillings = {{"LANGUAGE", LanguageTag(contents.localeName)},
                       {"TITLE", title},
                       {"LOCALE_DATA", Base64(contents.localeData)},
                       {"CALCULATOR_DATA", Base64(contents.calculator)},
                       {"ENGINE_DATA", Base64(contents.engine)},
                       {"USER_STYLE", StyleText(contents.style)},
                       {"LIVE", contents.live ? "true" : "false"},
                       {"EMBEDDED", contents.embedded ? "true" : "false"}};
  AddPageConstants(fillings);
  const std::string page = WithParts(
      kTemplate, {{"USER_STYLE", !contents.style.empty()}, {"BATCH", contents.batch}});
  // The policy lets only this script and these styles run, by the hashes of their text as the
  // page holds it, data and all.
  fillings["SCRIPT_SHA256"] = PolicyHash(Fill(ElementTexts(page, "script").front(), fillings));
  std::string styles;
  for (const std::string_view style : ElementTexts(page, "style")) {
    styles += (styles.empty() ? "'sha256-" : " 'sha256-") + PolicyHash(Fill(style, fillings)) + "'";
  }
  fillings["STYLE_SOURCES"] = styles;
  return Fill(page, fillings);
}

std::string EmbedSnippet(std::string_view page, std::u16string_view title) {
  return Fill(kEmbedTemplate, {{"TITLE", EscapeHtml(ToUtf8(title))}, {"PAGE", EscapeHtml(page)}});
}

std::optional<std::string> StyleProblem(std::string_view css) {
  if (ToUtf8(FromUtf8(css)) != css) return "is not UTF-8 text";
  if (css.find('\0') != std::string_view::npos) return "holds a NUL byte";
  // The style element would end there, and what follows would be the page's markup.
  std::string lower(css);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("</style") != std::string::npos) return "holds </style (write it as \\3C /style)";
  return std::nullopt;
}

std::optional<std::string> ReadPageEngine() {
  // A place without the engine is no error of the publish: the next place is tried. A file that
  // is not gzip data (an engine of an older build) would make pages that cannot start.
  const ErrorSlot before = TheErrorSlot();
  std::optional<std::string> engine;
  for (const std::filesystem::path& path :
       {InstalledEngine(), std::filesystem::path(KAVEL_PAGE_ENGINE)}) {
    if (path.empty()) continue;
    engine = ReadWholeFile(PathFromBytes(path.native()));
    if (engine && engine->starts_with("\x1f\x8b")) break;
    engine.reset();
  }
  TheErrorSlot() = before;
  return engine;
}

std::optional<std::string> PublishCalculator(const std::string& calculatorFile,
                                             const std::string& pageFile,
                                             const PublishOptions& options) {
  return PublishCalculator(calculatorFile, std::nullopt, pageFile, options);
}

std::optional<std::string> PublishCalculator(const std::string& calculatorFile,
                                             std::optional<std::string_view> calculatorBytes,
                                             const std::string& pageFile,
                                             const PublishOptions& options) {
  if (SameFile(calculatorFile, pageFile)) return "the page " + pageFile + " is the calculator";
  const std::optional<std::string> engine = ReadPageEngine();
  if (!engine) return "the page engine (" + std::string(kEngineFile) + ") is not installed";
  std::optional<std::string> read;
  if (!calculatorBytes) {
    read = ReadWholeFile(PathFromBytes(calculatorFile));
    if (!read) {
      ClearError();
      return "cannot read " + calculatorFile;
    }
    calculatorBytes = *read;
  }
  std::optional<std::string> style;
  if (!options.styleFile.empty()) {
    style = ReadWholeFile(PathFromBytes(options.styleFile));
    if (!style) {
      ClearError();
      return "cannot read the style " + options.styleFile;
    }
    if (const auto problem = StyleProblem(*style)) {
      return "the style " + options.styleFile + " " + *problem;
    }
  }
  const LocaleInfo& locale = TheLocaleInfo();
  const std::string localeData = LocaleInfoToText(locale);
  const std::u16string title = TitleFromPath(PathFromBytes(calculatorFile));
  std::string page = WritePage({.title = title,
                                .calculator = *calculatorBytes,
                                .localeData = localeData,
                                .localeName = locale.localeName,
                                .engine = *engine,
                                .style = style.value_or(""),
                                .live = options.live,
                                .batch = options.batch,
                                .embedded = options.embed});
  if (options.embed) page = EmbedSnippet(page, title);
  // As a calculator is saved: the old page stays whole until the new one is complete.
  ReplacingFile out(PathFromBytes(pageFile));
  if (FileStream* stream = out.Stream()) stream->Write(page.data(), page.size());
  if (out.Commit()) return std::nullopt;
  const std::int32_t code = TheErrorSlot().code;
  ClearError();
  return ToUtf8(MessageText(code)) + ": " + pageFile;
}

}  // namespace kavel
