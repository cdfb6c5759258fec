/*
 * Checks the web page export from its smallest parts upwards: Base64 and EscapeHtml alone, then
 * whole pages from WritePage, then PublishCalculator on real files. The page tests search the
 * finished text for exact fragments and count tags, so they hold whatever the rest of the template
 * says. Only the last test touches the disk, in a folder it makes and removes itself.
 */
#include "web/page_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace kavel {
namespace {

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(PageWriterTest, Base64) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  // The lengths cover each remainder of three: one byte left over ends in "==", two in "=", none
  // in no padding. The last case needs its explicit length, since a zero byte would end the
  // literal early; its sextets 63, 48, 3 and 62 give "/wD+".
  constexpr Case kCases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
      {std::string_view("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Base64(c.bytes), c.text) << c.bytes;
}

TEST(PageWriterTest, EscapesEveryMarkupCharacter) {
  // The "&amp;" already in the input becomes "&amp;amp;": an entity is treated as plain text, so
  // the browser shows what was typed.
  EXPECT_EQ(EscapeHtml(R"(<a href="x" title='y'>&amp;</a>)"),
            "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;");
  EXPECT_EQ(EscapeHtml("Zinssatz für 5 Jahre"), "Zinssatz für 5 Jahre");
}

// Whatever the title, the locale name and the data hold, the page keeps its one script and its
// one closing tag of each kind, and the calculator travels only as base64.
TEST(PageWriterTest, CalculatorTextNeverBecomesMarkup) {
  const std::string hostile = R"(</title></script><script>alert(1)</script>"onfocus="x{{ENGINE_DATA}})";
  const std::string page = WritePage({.title = u"</title><script>alert(1)</script>\"'&",
                                      .calculator = hostile,
                                      .localeData = hostile,
                                      .localeName = R"(de_DE"><script>)",
                                      .engine = hostile});
  EXPECT_EQ(Count(page, "<script"), 1u);
  EXPECT_EQ(Count(page, "</script"), 1u);
  EXPECT_EQ(Count(page, "</title"), 1u);
  EXPECT_EQ(Count(page, "{{"), 0u);
  // The single match is the title's, where escaping leaves these characters as they are.
  // Calculator, locale data and engine hold the same words and must add none.
  EXPECT_EQ(Count(page, "alert(1)"), 1u);
  EXPECT_NE(page.find("<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;</title>"),
            std::string::npos);
  // The underscore turns into a hyphen, and the quote and angle brackets are dropped while the
  // letters between them stay.
  EXPECT_NE(page.find(R"(<html lang="de-DEscript">)"), std::string::npos);
  EXPECT_NE(page.find("calculator: '" + Base64(hostile) + "'"), std::string::npos);
}

TEST(PageWriterTest, LanguageOfTheLocale) {
  struct Case {
    std::string_view localeName;
    std::string_view lang;
  };
  constexpr Case kCases[] = {{"en_US", "en-US"}, {"de_DE.UTF-8", "de-DE"}, {"sr_RS@latin", "sr-RS"},
                             {"", "en"}};
  for (const Case& c : kCases) {
    const std::string page = WritePage({.title = u"t", .localeName = c.localeName});
    EXPECT_NE(page.find("<html lang=\"" + std::string(c.lang) + "\">"), std::string::npos)
        << c.localeName;
  }
}

TEST(PageWriterTest, APageIsNeverWrittenOverItsCalculator) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kavel-page-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string calculator = (folder / "loan.ca").string();
  const std::string link = (folder / "link.html").string();
  std::ofstream(calculator, std::ios::binary) << "calculator bytes";
  std::filesystem::create_symlink(calculator, link);
  // The link has another name but leads to the same file, so comparing the two paths as text would
  // not catch it.
  for (const std::string& page : {calculator, link}) {
    EXPECT_EQ(PublishCalculator(calculator, page), "the page " + page + " is the calculator");
  }
  // The message alone would not show that the file was left untouched, so its bytes are read back.
  std::stringstream kept;
  kept << std::ifstream(calculator, std::ios::binary).rdbuf();
  EXPECT_EQ(kept.str(), "calculator bytes");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kavel
