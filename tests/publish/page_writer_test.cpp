#include "publish/page_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "document/calculator.h"
#include "document/field.h"
#include "publish/sha256.h"
#include "tests/support/exit_status_within.h"
#include "tests/support/planted_link.h"
#include "web/page_interface.h"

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
  constexpr Case kCases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
      {std::string_view("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Base64(c.bytes), c.text) << c.bytes;
}

TEST(PageWriterTest, EscapesEveryMarkupCharacter) {
  EXPECT_EQ(EscapeHtml(R"(<a href="x" title='y'>&amp;</a>)"),
            "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;");
  EXPECT_EQ(EscapeHtml("Zinssatz für 5 Jahre"), "Zinssatz für 5 Jahre");
}

// Whatever the title, the locale name and the data hold, the page keeps its one script and its
// one closing tag of each kind, the title is text in its title and heading, and the calculator
// travels only as base64.
TEST(PageWriterTest, CalculatorTextNeverBecomesMarkup) {
  const std::string hostile = R"(</title></script><script>alert(1)</script>"onfocus="x{{ENGINE_DATA}})";
  const std::string page = WritePage({.title = u"</title><script>alert(1)</script>\"'&",
                                      .calculator = hostile,
                                      .localeData = hostile,
                                      .localeName = R"(de_DE"><script>)",
                                      .engine = hostile});
  // The script, and the engine's data block.
  EXPECT_EQ(Count(page, "<script>"), 1u);
  EXPECT_EQ(Count(page, "<script"), 2u);
  EXPECT_EQ(Count(page, "</script"), 2u);
  EXPECT_EQ(Count(page, "</title"), 1u);
  EXPECT_EQ(Count(page, "{{"), 0u);
  EXPECT_EQ(Count(page, "alert(1)"), 2u);
  const std::string escaped = "&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;";
  EXPECT_NE(page.find("<title>" + escaped + "</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1 id=\"title\">" + escaped + "</h1>"), std::string::npos);
  EXPECT_NE(page.find(R"(<html lang="de-DEscript">)"), std::string::npos);
  EXPECT_NE(page.find("calculator: '" + Base64(hostile) + "'"), std::string::npos);
  EXPECT_NE(page.find("id=\"engine\">" + Base64(hostile) + "</script>"), std::string::npos);
}

// The script numbers field kinds, fields styles and the engine's answers as the document and the
// page engine do, also when the title spells their placeholders.
TEST(PageWriterTest, TheScriptNumbersKindsStylesAndAnswersAsTheEngineDoes) {
  const auto number = [](auto value) { return std::to_string(static_cast<int>(value)); };
  const std::string page = WritePage({.title = u"{{KIND_INPUT}}{{NO_FIELD}}"});
  EXPECT_NE(page.find("<title>{{KIND_INPUT}}{{NO_FIELD}}</title>"), std::string::npos);
  for (const std::string& line :
       {"const INPUT = " + number(FieldKind::Input) + ", COMBO = " + number(FieldKind::Combo) +
            ", COMPUTED = " + number(FieldKind::Computed) + ", TABLE = " +
            number(FieldKind::Table) + ";",
        "const AUTO = " + number(FieldsStyle::Auto) + ", ONE_LINE = " + number(FieldsStyle::OneLine) +
            ", TWO_LINES = " + number(FieldsStyle::TwoLines) + ";",
        "const COMMITTED = " + number(kPageCommitted) + ", FAILED_IN_NO_FIELD = " +
            number(kPageFailedInNoField) + ", NO_FIELD = " + number(kPageNoField) + ";"}) {
    EXPECT_NE(page.find(line), std::string::npos) << line;
  }
}

// A calculator's file name may spell any placeholder: the page still gets every piece of its data
// and the title keeps its braces as written.
TEST(PageWriterTest, ATitleThatNamesAPlaceholderStaysText) {
  const std::u16string titles[] = {u"{{USER_STYLE}}", u"x{{CALCULATOR_DATA}}", u"{{ENGINE_DATA}}",
                                   u"{{LOCALE_DATA}}{{LANGUAGE}}", u"{{TITLE}}",
                                   u"<!--{{BEGIN BATCH}}-->{{LIVE}}"};
  for (const std::u16string& title : titles) {
    const std::string text(title.begin(), title.end());
    const std::string page = WritePage({.title = title,
                                        .calculator = "calculator bytes",
                                        .localeData = "locale data",
                                        .localeName = "de_DE",
                                        .engine = "engine bytes"});
    const std::string escaped = EscapeHtml(text);
    EXPECT_NE(page.find("<title>" + escaped + "</title>"), std::string::npos) << text;
    EXPECT_NE(page.find("<h1 id=\"title\">" + escaped + "</h1>"), std::string::npos) << text;
    EXPECT_NE(page.find("<html lang=\"de-DE\">"), std::string::npos) << text;
    EXPECT_NE(page.find("const OPTIONS = { live: false, embedded: false };"), std::string::npos);
    EXPECT_NE(page.find("locale: '" + Base64("locale data") + "'"), std::string::npos) << text;
    EXPECT_NE(page.find("calculator: '" + Base64("calculator bytes") + "'"), std::string::npos)
        << text;
    EXPECT_NE(page.find("id=\"engine\">" + Base64("engine bytes") + "</script>"), std::string::npos)
        << text;
    EXPECT_EQ(Count(page, "{{"), 2 * Count(text, "{{")) << text;
    EXPECT_EQ(Count(page, "id=\"batch\""), 1u) << text;
  }
}

std::string Between(std::string_view text, std::string_view open, std::string_view close) {
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find(close, start + open.size());
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(start + open.size(), end - start - open.size()));
}

std::string HashSource(std::string_view text) {
  const auto digest = Sha256(text);
  return "'sha256-" + Base64({reinterpret_cast<const char*>(digest.data()), digest.size()}) + "'";
}

// The policy allows the page's script and style by the hashes of their text as the page holds it,
// the calculator, settings and engine included, and nothing else inline.
TEST(PageWriterTest, ThePolicyNamesTheHashesOfThePagesOwnScriptAndStyle) {
  const std::string hostile = "</script><style>*{}</style>{{SCRIPT_SHA256}}";
  struct Case {
    PageContents contents;
    std::string_view titleElement;
  };
  const Case kCases[] = {
      {{.title = u"loan"}, "<title>loan</title>"},
      {{.title = u"{{SCRIPT_SHA256}}{{STYLE_SHA256}}", .calculator = "calculator bytes"},
       "<title>{{SCRIPT_SHA256}}{{STYLE_SHA256}}</title>"},
      {{.title = u"t", .calculator = hostile, .localeData = hostile, .engine = hostile},
       "<title>t</title>"},
      {{.title = u"styled", .style = ":root { --kc-accent: #7a1f5c; } /* {{SCRIPT_SHA256}} */"},
       "<title>styled</title>"},
  };
  std::string previousScriptHash;
  for (const Case& c : kCases) {
    const std::string page = WritePage(c.contents);
    const std::string policy =
        Between(page, R"(<meta http-equiv="Content-Security-Policy" content=")", "\"");
    const std::string scriptHash = HashSource(Between(page, "<script>", "</script>"));
    std::string styleHashes = HashSource(Between(page, "<style>", "</style>"));
    if (!c.contents.style.empty()) {
      const std::size_t second = page.find("<style>", page.find("</style>"));
      styleHashes += " " + HashSource(Between(page.substr(second), "<style>", "</style>"));
    }
    EXPECT_NE(policy.find("default-src 'none';"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src " + scriptHash + " 'wasm-unsafe-eval';"), std::string::npos)
        << policy;
    EXPECT_NE(policy.find("style-src " + styleHashes + ";"), std::string::npos) << policy;
    EXPECT_EQ(Count(page, "unsafe-inline"), 0u);
    EXPECT_NE(page.find(c.titleElement), std::string::npos);
    // The script's hash is taken after its data is in.
    EXPECT_NE(scriptHash, previousScriptHash);
    previousScriptHash = scriptHash;
  }
}

// The author's style follows the page's own, as the browser will read it (line ends as LF, no
// byte order mark, which the policy's hash must match); a style that would end its element, or
// that no browser reads as the page's text, is refused.
TEST(PageWriterTest, TheAuthorsStyleComesAfterThePagesOwnAsTheBrowserReadsIt) {
  const std::string page =
      WritePage({.title = u"t", .style = "\xEF\xBB\xBFh1 {\r\n  color: red;\r}\n{{TITLE}}"});
  const std::size_t ours = page.find("<style>");
  const std::size_t theirs = page.find("<style>h1 {\n  color: red;\n}\n{{TITLE}}</style>");
  EXPECT_NE(theirs, std::string::npos);
  EXPECT_LT(ours, theirs);
  EXPECT_EQ(Count(WritePage({.title = u"t"}), "<style>"), 1u);

  const struct {
    std::string_view css;
    std::optional<std::string> problem;
  } cases[] = {
      {":root { --kc-radius: 0; }", std::nullopt},
      {"p::after { content: \"\\3C /style>\"; }", std::nullopt},
      {"p::after { content: \"</STYLE>\"; }", "holds </style (write it as \\3C /style)"},
      {std::string_view("a\0b", 3), "holds a NUL byte"},
      {"caf\xE9 { }", "is not UTF-8 text"},
  };
  for (const auto& c : cases) EXPECT_EQ(StyleProblem(c.css), c.problem) << c.css;
}

// What the publisher asked for reaches the script, and the batch's markup only when asked for.
TEST(PageWriterTest, OptionsReachThePage) {
  const std::string plain = WritePage({.title = u"t"});
  const std::string chosen =
      WritePage({.title = u"t", .live = true, .batch = false, .embedded = true});
  EXPECT_NE(plain.find("const OPTIONS = { live: false, embedded: false };"), std::string::npos);
  EXPECT_NE(chosen.find("const OPTIONS = { live: true, embedded: true };"), std::string::npos);
  EXPECT_NE(plain.find("id=\"batch-choose\""), std::string::npos);
  EXPECT_EQ(chosen.find("id=\"batch"), std::string::npos);
  EXPECT_EQ(Count(plain + chosen, "{{"), 0u);
}

// The snippet's frame holds the page as its document, escaped once: the browser reads the page
// back byte for byte.
TEST(PageWriterTest, TheSnippetFramesThePageItself) {
  const std::string page = WritePage({.title = u"Loan & \"more\"", .embedded = true});
  const std::string snippet = EmbedSnippet(page, u"Loan & \"more\"");
  EXPECT_NE(snippet.find("<iframe class=\"kavelcalc\" title=\"Loan &amp; &quot;more&quot;\" "
                         "sandbox=\"allow-scripts allow-forms allow-downloads\""),
            std::string::npos);
  EXPECT_NE(snippet.find("srcdoc=\"" + EscapeHtml(page) + "\""), std::string::npos);
  EXPECT_EQ(Count(snippet, "<script>"), 1u);  // the page's are escaped in its frame's srcdoc
  EXPECT_NE(snippet.find("kavelCalcHeight"), std::string::npos);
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
  for (const std::string& page : {calculator, link}) {
    EXPECT_EQ(PublishCalculator(calculator, page), "the page " + page + " is the calculator");
  }
  std::stringstream kept;
  kept << std::ifstream(calculator, std::ios::binary).rdbuf();
  EXPECT_EQ(kept.str(), "calculator bytes");
  std::filesystem::remove_all(folder);
}

// A page is written as a calculator is saved: only over a regular file, through a temporary file
// beside it that is renamed over it once complete, and never through a link another user planted
// in a shared sticky folder.
class PublishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ReadPageEngine()) GTEST_SKIP() << "the page engine is not built (cmake --build --preset wasm)";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() /
             ("kavel-publish-" + std::to_string(getpid()) + "-" + test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    calculator = Path("loan.ca");
    std::ofstream(calculator, std::ios::binary) << "calculator bytes";
  }
  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  std::string Path(const std::string& name) const { return (folder / name).string(); }
  static std::string Contents(const std::string& path) {
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
  }
  static bool IsPage(const std::string& path) {
    return Contents(path).find("calculator: '" + Base64("calculator bytes") + "'") !=
           std::string::npos;
  }

  std::filesystem::path folder;
  std::string calculator;
};

TEST_F(PublishTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const std::string fifo = Path("fifo.html");
  const std::string directory = Path("folder.html");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(directory);
  for (const std::string& page : {fifo, directory}) {
    const std::optional<int> status = testing::ExitStatusWithin(std::chrono::seconds(10), [&] {
      const auto problem = PublishCalculator(calculator, page);
      return problem == "File creation error: " + page ? 0 : 1;
    });
    EXPECT_EQ(status, std::optional<int>(0)) << page << (status ? "" : " hung");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_directory(directory));
}

// The calculator is read once: the page carries the bytes a caller read and checked, whatever
// the file holds by then; a file that cannot be read, a FIFO included, is a problem and no page.
TEST_F(PublishTest, ThePageCarriesTheCalculatorAsReadOnce) {
  const std::string page = Path("loan.html");
  std::ofstream(calculator, std::ios::binary) << "changed since";
  EXPECT_EQ(PublishCalculator(calculator, "calculator bytes", page), std::nullopt);
  EXPECT_TRUE(IsPage(page));

  const std::string fifo = Path("fifo.ca");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& unreadable : {Path("missing.ca"), fifo}) {
    const std::string other = Path("other.html");
    const std::optional<int> status = testing::ExitStatusWithin(std::chrono::seconds(10), [&] {
      return PublishCalculator(unreadable, other) == "cannot read " + unreadable ? 0 : 1;
    });
    EXPECT_EQ(status, std::optional<int>(0)) << unreadable << (status ? "" : " hung");
    EXPECT_FALSE(std::filesystem::exists(other));
  }
}

TEST_F(PublishTest, AnExistingPageIsReplacedWholeWithItsPermissions) {
  const std::string page = Path("loan.html");
  std::ofstream(page, std::ios::binary) << "old page";
  ASSERT_EQ(chmod(page.c_str(), 0640), 0);
  // A second name of the old page keeps the old bytes: the new page is another file.
  std::filesystem::create_hard_link(page, Path("kept.html"));
  EXPECT_EQ(PublishCalculator(calculator, page), std::nullopt);
  EXPECT_TRUE(IsPage(page));
  EXPECT_TRUE(Contents(Path("kept.html")) == "old page") << "the old page was written over";
  EXPECT_EQ(std::filesystem::status(page).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3)
      << "a temporary file was left";
}

TEST_F(PublishTest, ALinkAnotherUserPlantedInASharedStickyFolderIsNotWrittenThrough) {
  using testing::kFolderOwner;
  using testing::kPlanter;
  const struct {
    const char* what;
    uid_t linkOwner;
    bool followed;
  } cases[] = {{"planted by another user", kPlanter, false}, {"our own", geteuid(), true}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string victim = Path("victim" + std::to_string(round) + ".html");
    std::ofstream(victim, std::ios::binary) << "keep";
    const auto planted = testing::PlantLink(folder / ("shared" + std::to_string(round++)),
                                            "page.html", victim, c.linkOwner, kFolderOwner, 01777);
    if (!planted) GTEST_SKIP() << "files of another user cannot be made here (the test needs root)";
    const std::string link = planted->string();
    const auto problem = PublishCalculator(calculator, link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (c.followed) {
      EXPECT_EQ(problem, std::nullopt);
      EXPECT_TRUE(IsPage(victim));
    } else {
      EXPECT_EQ(problem, "File creation error: " + link);
      EXPECT_EQ(Contents(victim), "keep");
    }
  }
}

}  // namespace
}  // namespace kavel
