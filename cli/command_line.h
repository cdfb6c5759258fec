// What every subcommand shares: its arguments (--set NAME=TEXT, counts, file names), the way it
// reports errors, and the one way it gets a calculator.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "document/field.h"
#include "document/field_names.h"

namespace kavel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;

inline constexpr std::string_view kProgramName = "kavelcalc-cli";

// --- arguments -----------------------------------------------------------------------------------

// --set NAME=TEXT
struct Setting {
  std::string name;
  std::string text;
};

struct Arguments {
  std::vector<std::string> words;  // everything that is not an option, in order
  std::vector<Setting> settings;   // in order
  long count = 0;                  // the command's count option, when it has one
  bool save = false;
  std::map<std::string, std::string, std::less<>> texts;  // by text option; the last one given
  std::set<std::string, std::less<>> flags;               // the flag options given
};

// The options a command takes.
struct OptionSet {
  const char* countOption = nullptr;  // "--repeat", "--recalc"
  bool takesSave = false;
  std::vector<std::string_view> textOptions = {};  // followed by any text: "--input"
  std::vector<std::string_view> flagOptions = {};  // on when given: "--strict"
  bool takesSettings = true;
};

// Words, --set settings and the command's options; after "--" every word is a word. Returns a
// usage problem, or none.
std::optional<std::string> ParseArguments(std::span<const std::string> args, OptionSet options,
                                          Arguments& out);
// The arguments without "--", for the commands that take only file names.
std::vector<std::string> Positionals(std::span<const std::string> args);

// --- reporting -----------------------------------------------------------------------------------

// Every message starts with the name of the command that reports it ("run: ..."), or the
// program's before a command is known.
void SetCommandName(std::string_view name);
const std::string& CommandName();

// What a reported error concerns besides its code and position.
struct Subject {
  enum class Kind { Nothing, Formula, Field, Variable, File };
  Kind kind = Kind::Nothing;
  std::string name;        // the formula's text, the field's label, the variable's name, the path
  std::string quote = {};  // what failed, in brackets after the message: typed "abc"
  std::string hint = {};   // what to do: the names close to an unknown one, how a date was read
  std::string title = {};  // a field as the message's text names it (FieldLabel)
};

// A field as a message is about it: by its label in JSON, by its title in the text.
Subject FieldSubject(const Field& field);

// Prints the message with the way to the command's help on stderr and returns kExitUsage.
int UsageError(const std::string& message);
// Shows the pending error by its message, on stderr or as JSON on stdout, and clears it.
void ReportPendingError(bool json, const Subject& subject = {});
// A problem that has no message of its own; returns kExitError.
int ReportProblem(bool json, const std::string& message);

// The messages about a name that matched nothing, shared with the published page's CSV batch.
using kavel::FieldNames;
using kavel::NoItemProblem;
using kavel::TakesInput;
using kavel::WithNamesToChoose;

// One line of JSON output; text that is not valid UTF-8 is replaced, never thrown about.
template <class Json>
std::string Dump(const Json& document, int indent = -1) {
  return document.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// --- calculators ---------------------------------------------------------------------------------

enum class Contents { Empty, FromFile };

// Every command's calculator, made the one way: a clean engine, then an empty calculator for the
// path or the one in its file. A load error is left pending with what was read.
std::unique_ptr<Calculator> CommandCalculator(std::u16string_view path, Contents contents);

// Edits each --set TEXT into the field bound to NAME, picks the combobox item with that text, or
// reads a table from a CSV file (NAME=@FILE.csv). Returns the first setting that names no field,
// no item, a computed field or a table it cannot read, with what to do instead.
std::optional<std::string> EditSettings(Form& form, const std::vector<Setting>& settings);
// The field's title, or "(name)" when the title is empty.
std::string Label(const Field& field);
// The pending error, about the field whose input the commit could not take when there is one:
// its title, what was typed into it and what to do.
void ReportCommitError(const std::optional<InputFailure>& failure, bool json);

}  // namespace kavel::cli
