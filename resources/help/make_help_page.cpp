// Writes the help page from its hand-written template: @FUNCTIONS@ becomes the evaluated
// functions of the catalogue by category, each with its argument text and description, and
// @MESSAGE:code@ the message of that code as the program shows it. Run by the build, so the page
// always lists what the program evaluates.
//
// Usage: make_help_page TEMPLATE OUTPUT
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "functions/catalogue.h"

namespace {

using namespace kavel;

// The categories in the order the Insert Function dialog offers them.
constexpr int kFirstCategory = CategoryMathTrig;
constexpr int kLastCategory = CategoryDatabase;

std::string Html(std::u16string_view text) {
  std::string out;
  for (const char c : ToUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One definition list per category, the functions sorted by name.
std::string FunctionSection() {
  std::ostringstream out;
  for (int category = kFirstCategory; category <= kLastCategory; ++category) {
    std::vector<FunctionNumber> numbers;
    for (FunctionNumber number = 0; number < FunctionCatalogue().size(); ++number) {
      const FunctionEntry& row = FunctionCatalogue()[number];
      if (row.category == category && IsEvaluated(number)) numbers.push_back(number);
    }
    std::ranges::sort(numbers, [](FunctionNumber a, FunctionNumber b) {
      return CompareIgnoringCase(FunctionCatalogue()[a].name, FunctionCatalogue()[b].name) < 0;
    });
    out << "<h3>" << Html(StringResource(kCategoryNameBaseId + category)) << "</h3>\n<dl>\n";
    for (const FunctionNumber number : numbers) {
      const FunctionEntry& row = FunctionCatalogue()[number];
      const std::u16string_view args = row.argsHelpId != 0 ? StringResource(row.argsHelpId) : u"";
      out << "<dt class=\"function\"><b>" << Html(row.name) << "</b>(" << Html(args) << ")</dt>\n"
          << "<dd>" << Html(StringResource(row.descriptionId)) << "</dd>\n";
    }
    out << "</dl>\n";
  }
  return out.str();
}

std::string Expand(const std::string& page) {
  static const std::regex message("@MESSAGE:([0-9]+)@");
  std::string out;
  auto last = page.cbegin();
  for (std::sregex_iterator it(page.begin(), page.end(), message), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    // A message about a name shows the word "name" in its place.
    std::u16string text = MessageText(std::stoi((*it)[1].str()));
    if (const std::size_t mark = text.find(u"%s"); mark != std::u16string::npos) {
      text.replace(mark, 2, u"name");
    }
    out += Html(text);
    last = (*it)[0].second;
  }
  out.append(last, page.cend());
  const std::string marker = "@FUNCTIONS@";
  if (const std::size_t at = out.find(marker); at != std::string::npos) {
    out.replace(at, marker.size(), FunctionSection());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_help_page TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << '\n';
    return 1;
  }
  std::ostringstream page;
  page << in.rdbuf();
  LoadLocaleInfoFor("en_US");
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << Expand(page.str());
  return out.good() ? 0 : 1;
}
