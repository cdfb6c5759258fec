// The layers hold by the build, not by review: every #include of the source folders is one that
// the layer table of docs/map.md allows, and every source folder has a row in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Per folder ("engine", "resources/help"), what it sits on: other folders, and "Qt" and "ICU".
using LayerTable = std::map<std::string, std::set<std::string>>;

constexpr const char* kTableHeading = "## Layers: what may include what";

// Folders of the tree that hold no layer: tests, benchmarks, fuzzers, tools and documents.
const std::set<std::string> kOutsideTheLayers = {"tests", "bench", "fuzz", "docs", "scripts",
                                                 "packaging"};

const std::regex kFolderToken("`([a-z_]+(?:/[a-z_]+)*)/`");

// The first table after the heading: a row's first cell names its folder (`engine/`), its last
// cell what the folder sits on (`statistics/`, Qt, ICU).
LayerTable ParseLayerTable(const std::string& markdown) {
  LayerTable table;
  std::istringstream lines(markdown.substr(std::min(markdown.find(kTableHeading), markdown.size())));
  const std::regex word("\\b(Qt|ICU)\\b");
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (!line.starts_with('|')) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    const std::size_t firstEnd = line.find('|', 1);
    const std::size_t lastStart = line.rfind('|', line.size() - 2);
    if (firstEnd == std::string::npos || lastStart < firstEnd) continue;
    std::smatch owner;
    const std::string first = line.substr(1, firstEnd - 1);
    if (!std::regex_search(first, owner, kFolderToken)) continue;  // the header and its rule
    std::set<std::string>& below = table[owner[1]];
    const std::string last = line.substr(lastStart + 1);
    for (const std::regex* token : {&kFolderToken, &word}) {
      for (auto m = std::sregex_iterator(last.begin(), last.end(), *token);
           m != std::sregex_iterator(); ++m) {
        below.insert((*m)[1]);
      }
    }
  }
  return table;
}

// What a folder may include: what it sits on, and all that sits below that.
std::set<std::string> Reachable(const LayerTable& table, const std::string& folder) {
  std::set<std::string> reached;
  std::vector<std::string> pending = {folder};
  while (!pending.empty()) {
    const auto row = table.find(pending.back());
    pending.pop_back();
    if (row == table.end()) continue;
    for (const std::string& below : row->second) {
      if (reached.insert(below).second) pending.push_back(below);
    }
  }
  return reached;
}

// The row a path belongs to: the longest folder of the table it lies in, else its first folder.
std::string RowOf(const LayerTable& table, const std::string& path) {
  std::string best = path.substr(0, path.find('/'));
  for (const auto& [folder, below] : table) {
    if (path.starts_with(folder + "/") && folder.size() > best.size()) best = folder;
  }
  return best;
}

struct Violation {
  std::string where;  // file:line
  std::string include;
  std::string layer;  // what the include needs: a folder, Qt or ICU
};

// The layer an include reaches: the row of "folder/file.h", Qt for <QWidget>, ICU for
// <unicode/...>; empty for the standard library, the system and a file of its own folder.
std::string LayerOf(const LayerTable& table, const std::string& include) {
  static const std::regex project("^#include \"([a-z_]+/[^\"]*)\"");
  static const std::regex qt("^#include <Q[A-Za-z]*>");
  static const std::regex icu("^#include <unicode/");
  std::smatch m;
  if (std::regex_search(include, m, project)) return RowOf(table, m[1]);
  if (std::regex_search(include, qt)) return "Qt";
  if (std::regex_search(include, icu)) return "ICU";
  return {};
}

bool IsSource(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".h" || extension == ".cpp" || extension == ".inc";
}

std::vector<Violation> CheckIncludes(const fs::path& root, const LayerTable& table,
                                     std::size_t& includesRead) {
  std::vector<fs::path> files;
  for (const auto& [folder, below] : table) {
    if (!fs::is_directory(root / folder) || folder.find('/') != std::string::npos) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    }
  }
  std::ranges::sort(files);
  std::vector<Violation> violations;
  for (const fs::path& file : files) {
    const std::string path = fs::relative(file, root).generic_string();
    const std::string row = RowOf(table, path);
    const std::set<std::string> allowed = Reachable(table, row);
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (!line.starts_with("#include")) continue;
      ++includesRead;
      const std::string layer = LayerOf(table, line);
      if (layer.empty() || layer == row || allowed.contains(layer)) continue;
      violations.push_back({path + ":" + std::to_string(number), line, layer});
    }
  }
  return violations;
}

// Top-level folders holding C++ sources, apart from those outside the layers.
std::vector<std::string> SourceFolders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with('.') || name.starts_with("build") ||
        kOutsideTheLayers.contains(name)) {
      continue;
    }
    for (const auto& inner : fs::recursive_directory_iterator(entry.path())) {
      if (inner.is_regular_file() && IsSource(inner.path())) {
        folders.push_back(name);
        break;
      }
    }
  }
  std::ranges::sort(folders);
  return folders;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Describe(const Violation& v) {
  const std::string layer = v.layer == "Qt" || v.layer == "ICU" ? v.layer : v.layer + "/";
  return v.where + ": " + v.include + ": " + layer +
         " is not below this folder in the layer table of docs/map.md";
}

TEST(IncludeLayers, EveryIncludeOfTheSourcesIsOneTheLayerTableAllows) {
  const fs::path root(KAVEL_SOURCE_DIR);
  const LayerTable table = ParseLayerTable(ReadFile(root / "docs/map.md"));
  ASSERT_GE(table.size(), 10u) << "the layer table of docs/map.md was not found or has too few rows";
  for (const std::string& folder : SourceFolders(root)) {
    EXPECT_TRUE(table.contains(folder)) << folder << "/ holds sources but has no row in the layer "
                                        << "table of docs/map.md";
  }
  std::size_t includesRead = 0;
  for (const Violation& violation : CheckIncludes(root, table, includesRead)) {
    ADD_FAILURE() << Describe(violation);
  }
  EXPECT_GT(includesRead, 1000u);
}

// The check itself, on a small tree: a back-arrow and a Qt include where the table allows
// neither are found with their file and line; what lies below, directly or not, passes.
TEST(IncludeLayers, APlantedBackArrowIsReportedWithItsFileAndLine) {
  const fs::path root = fs::temp_directory_path() / ("include_layers_" + std::to_string(getpid()));
  fs::remove_all(root);
  for (const char* folder : {"low", "mid", "high/tool"}) fs::create_directories(root / folder);
  std::ofstream(root / "low/a.cpp") << "#include \"low/a.h\"\n#include <vector>\n"
                                    << "#include \"high/b.h\"\n#include <QWidget>\n";
  std::ofstream(root / "mid/m.h") << "#include \"low/a.h\"\n";
  std::ofstream(root / "high/b.h") << "#include \"low/a.h\"\n#include <QWidget>\n";
  std::ofstream(root / "high/tool/t.cpp") << "#include \"high/b.h\"\n#include \"low/a.h\"\n";
  const LayerTable table = ParseLayerTable(
      "# Map\n\n## Layers: what may include what\n\n| folder | sits on |\n|---|---|\n"
      "| `low/` | the standard library |\n| `mid/` | `low/` |\n| `high/` | `mid/`, Qt |\n"
      "| `high/tool/` | `high/` |\n\nText after.\n| `x/` | `y/` |\n");
  EXPECT_EQ(table, (LayerTable{{"low", {}}, {"mid", {"low"}}, {"high", {"mid", "Qt"}},
                               {"high/tool", {"high"}}}));

  std::size_t includesRead = 0;
  std::vector<std::string> found;
  for (const Violation& v : CheckIncludes(root, table, includesRead)) {
    found.push_back(v.where + " " + v.layer);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"low/a.cpp:3 high", "low/a.cpp:4 Qt"}));
  EXPECT_EQ(includesRead, 9u);
  fs::remove_all(root);
}

}  // namespace
