// Shared set-up of the document tests: a fresh calculator with a form whose fields have views
// that keep what they are shown, a private folder for files, and byte helpers for hand-made
// files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"

namespace kavel::testing_support {

using Bytes = std::vector<std::uint8_t>;

// What a field's control would show.
class RecordingView : public FieldView {
 public:
  // Fills both strings, since a field shown this way has no separate editing text. They are
  // copies, so they outlast the view passed in.
  void ShowText(std::u16string_view shown) override { text = formatted = shown; }
  void ShowInput(std::u16string_view held, std::u16string_view shown) override {
    text = held;
    formatted = shown;
  }
  void ShowItems(std::span<const std::u16string> texts) override {
    // Replaces the earlier list, so items holds what the latest call showed.
    items.assign(texts.begin(), texts.end());
  }
  void ShowSelection(int index) override { selectedIndex = index; }
  void ShowVisible(bool shown) override { visible = shown; }

  std::u16string text;
  std::u16string formatted;  // what an input line shows while it is not edited
  std::vector<std::u16string> items;
  // Stays -1 until a selection is shown, which tells that apart from the first item, index 0.
  int selectedIndex = -1;
  bool visible = true;
};

inline std::filesystem::path FixtureFolder() {
  // The build has to define this macro for every source that includes the header, since the
  // function is not a template.
  return KAVEL_FIXTURE_DIR;
}

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error slot outlives a single test, so it is cleared at both ends to keep one test's
    // error out of the next.
    ClearError();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's full name keep test processes running side by side out of each
    // other's files.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("kavel-document-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" +
              test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    calculator = CreateCalculator(PathFor("test.ca"));
    calculator->EnsureForm();
  }

  void TearDown() override {
    // The calculator goes before the slot is cleared and the folder removed, so its destruction
    // comes while both are still in place.
    calculator.reset();
    ClearError();
    std::filesystem::remove_all(folder);
  }

  Form& TheForm() { return *calculator->form; }

  // Adds a field titled after its name, so u"years" gets the title "years:". The form owns the
  // field and the field owns its view; the caller just gets a reference.
  template <class Kind>
  Kind& AddBound(std::u16string_view name) {
    Kind& field = TheForm().AddField<Kind>();
    field.title = std::u16string(name) + u":";
    BindName(field, name);
    field.AttachView(std::make_unique<RecordingView>());
    return field;
  }

  InputField& AddInput(std::u16string_view name, InputKind kind = KindAnyValue) {
    InputField& field = AddBound<InputField>(name);
    field.kind = kind;
    return field;
  }

  ComputedField& AddComputed(std::u16string_view name, std::u16string_view formula) {
    ComputedField& field = AddBound<ComputedField>(name);
    // A refused formula fails the test but does not stop it, and the field is still returned.
    EXPECT_TRUE(field.SetFormula(formula)) << ToUtf8(formula);
    return field;
  }

  // Items are written as text::value and parted by two bars, as in u"ten::10||thirty::30". Unlike
  // in AddBound, the content is set before the view is attached.
  ComboField& AddCombo(std::u16string_view name, std::u16string_view itemText) {
    ComboField& field = TheForm().AddField<ComboField>();
    field.title = std::u16string(name) + u":";
    BindName(field, name);
    EXPECT_TRUE(field.SetItemText(itemText));
    field.AttachView(std::make_unique<RecordingView>());
    return field;
  }

  static RecordingView& ViewOf(const Field& field) {
    // The cast is unchecked, so the field must have a view and it must be a RecordingView, as the
    // Add helpers give it.
    return static_cast<RecordingView&>(*field.View());
  }

  Variable& VariableNamed(std::u16string_view name) {
    const std::int32_t index = FindVariable(calculator->variables, name);
    EXPECT_GE(index, 0) << ToUtf8(name);
    // The check above does not stop the test. An index of -1 becomes a huge size_t here, and at()
    // then throws instead of reading outside the list.
    return calculator->variables.entries.at(static_cast<std::size_t>(index));
  }

  // Edits the text into the field as typing does and commits as the OK command does.
  void Type(InputField& field, std::u16string_view text) {
    field.EditText(text);
    // Commits the whole form, so edits and picks pending in other fields are taken too. The result
    // is dropped, so a test about refusal has to call CommitInputs itself.
    CommitInputs(TheForm());
  }

  std::u16string PathFor(std::string_view fileName) const {
    return FromUtf8((folder / fileName).string());
  }

  std::unique_ptr<Calculator> calculator;
  std::filesystem::path folder;
};

// Little-endian pieces of hand-made files.
inline void Append(Bytes& bytes, const Bytes& more) {
  // The two must be different vectors, as insert may not take its range from the vector it grows.
  bytes.insert(bytes.end(), more.begin(), more.end());
}

template <class T>
Bytes LittleEndian(T value) {
  // The size follows the type of the argument: a plain 3 would give four bytes, while U16(3) gives
  // 03 00.
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

inline Bytes U16(std::uint16_t value) {
  return LittleEndian(value);
}
inline Bytes I32(std::int32_t value) {
  return LittleEndian(value);
}

inline Bytes CountedString(std::u16string_view text) {
  // The count is in UTF-16 units and leaves out the closing zero: u"a" gives 01 00 61 00 00 00. It
  // fits texts of up to 65535 units.
  Bytes bytes = U16(static_cast<std::uint16_t>(text.size()));
  for (char16_t unit : text) Append(bytes, U16(unit));
  Append(bytes, U16(0));
  return bytes;
}

inline Bytes Record(std::uint16_t tag, const Bytes& body) {
  Bytes bytes = U16(tag);
  // The length covers the body alone, not the four bytes of tag and length, so an empty record is
  // its tag and 00 00.
  Append(bytes, U16(static_cast<std::uint16_t>(body.size())));
  Append(bytes, body);
  return bytes;
}

inline Bytes ReadFileBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty result rather than an error.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A fixture of hex bytes with # comments; the token {path} stands for the TagPath record of
// the given path.
inline Bytes HexFixture(std::string_view fileName, std::u16string_view path) {
  std::ifstream in(FixtureFolder() / fileName);
  EXPECT_TRUE(in.good()) << fileName;
  Bytes bytes;
  std::string line;
  while (std::getline(in, line)) {
    // Without a # find returns npos, and substr then keeps the whole line.
    std::istringstream tokens(line.substr(0, line.find('#')));
    std::string token;
    while (tokens >> token) {
      if (token == "{path}") {
        // The path lies in the test's own folder and differs between runs, so a fixture cannot
        // spell out its bytes.
        Append(bytes, Record(3, CountedString(path)));
      } else {
        // Each token is one byte in hex, such as 1F for 31. A token that does not start as a
        // number makes stoul throw.
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
      }
    }
  }
  return bytes;
}

}  // namespace kavel::testing_support
