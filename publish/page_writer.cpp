#include "publish/page_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>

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

constexpr std::string_view kEngineFile = "kavel_page.wasm";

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

// The text between the template's first <tag> and the </tag> after it: it has one script and
// one style.
std::string_view ElementText(std::string_view text, std::string_view tag) {
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  const std::size_t start = text.find(open) + open.size();
  return text.substr(start, text.find(close, start) - start);
}

// The numbers the script shares with the page engine and the document.
void AddPageConstants(Fillings& fillings) {
  const auto number = [](auto value) { return std::to_string(static_cast<int>(value)); };
  fillings["KIND_INPUT"] = number(FieldKind::Input);
  fillings["KIND_COMBO"] = number(FieldKind::Combo);
  fillings["KIND_COMPUTED"] = number(FieldKind::Computed);
  fillings["STYLE_AUTO"] = number(FieldsStyle::Auto);
  fillings["STYLE_ONE_LINE"] = number(FieldsStyle::OneLine);
  fillings["STYLE_TWO_LINES"] = number(FieldsStyle::TwoLines);
  fillings["COMMITTED"] = number(kPageCommitted);
  fillings["FAILED_IN_NO_FIELD"] = number(kPageFailedInNoField);
  fillings["NO_FIELD"] = number(kPageNoField);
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
  const std::string title = ToUtf8(contents.title);
  // The title is the only text of the calculator in the markup; the script carries base64 alone.
  Fillings fillings = {{"LANGUAGE", LanguageTag(contents.localeName)},
                       {"TITLE", EscapeHtml(title)},
                       {"TITLE_DATA", Base64(title)},
                       {"LOCALE_DATA", Base64(contents.localeData)},
                       {"CALCULATOR_DATA", Base64(contents.calculator)},
                       {"ENGINE_DATA", Base64(contents.engine)}};
  AddPageConstants(fillings);
  // The policy lets only this script and style run, by the hashes of their text as the page
  // holds it, data and all.
  fillings["SCRIPT_SHA256"] = PolicyHash(Fill(ElementText(kTemplate, "script"), fillings));
  fillings["STYLE_SHA256"] = PolicyHash(Fill(ElementText(kTemplate, "style"), fillings));
  return Fill(kTemplate, fillings);
}

std::optional<std::string> ReadPageEngine() {
  // A place without the engine is no error of the publish: the next place is tried.
  const ErrorSlot before = TheErrorSlot();
  std::optional<std::string> engine;
  for (const std::filesystem::path& path :
       {InstalledEngine(), std::filesystem::path(KAVEL_PAGE_ENGINE)}) {
    if (!path.empty() && (engine = ReadWholeFile(PathFromBytes(path.native())))) break;
  }
  TheErrorSlot() = before;
  return engine;
}

std::optional<std::string> PublishCalculator(const std::string& calculatorFile,
                                             const std::string& pageFile) {
  return PublishCalculator(calculatorFile, std::nullopt, pageFile);
}

std::optional<std::string> PublishCalculator(const std::string& calculatorFile,
                                             std::optional<std::string_view> calculatorBytes,
                                             const std::string& pageFile) {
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
  const LocaleInfo& locale = TheLocaleInfo();
  const std::string localeData = LocaleInfoToText(locale);
  const std::string page = WritePage({TitleFromPath(PathFromBytes(calculatorFile)),
                                      *calculatorBytes, localeData, locale.localeName, *engine});
  // As a calculator is saved: the old page stays whole until the new one is complete.
  ReplacingFile out(PathFromBytes(pageFile));
  if (FileStream* stream = out.Stream()) stream->Write(page.data(), page.size());
  if (out.Commit()) return std::nullopt;
  const std::int32_t code = TheErrorSlot().code;
  ClearError();
  return ToUtf8(MessageText(code)) + ": " + pageFile;
}

}  // namespace kavel
