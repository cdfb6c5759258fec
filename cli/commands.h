// The subcommands of kavelcalc-cli. Each takes the arguments after its name and returns the
// exit status: 0 success, 1 an error was reported, 2 usage error.
#pragma once

#include <span>
#include <string>

namespace kavel::cli {

// eval [--set NAME=TEXT]... [--repeat N] TEXT...: each formula run once in a calculator of the
// --set variables, its result printed.
int EvalCommand(std::span<const std::string> args, bool json);
// print [--set NAME=TEXT]... TEXT...: each formula printed back from its compiled code.
int PrintCommand(std::span<const std::string> args, bool json);
// disasm [--set NAME=TEXT]... TEXT...: each formula's compiled instructions, one a line: offset,
// opcode name and operand.
int DisasmCommand(std::span<const std::string> args, bool json);
// functions: the catalogue.
int FunctionsCommand(std::span<const std::string> args, bool json);
// run FILE.ca [--set NAME=TEXT]... [--recalc N] [--save]: load, recalculate, type each TEXT into
// the field bound to NAME (a combobox selects the item with that text), commit as the OK command
// does, and print every field's title and display text.
int RunCommand(std::span<const std::string> args, bool json);
// export FILE.ca: the whole calculator as one JSON document.
int ExportCommand(std::span<const std::string> args);
// import FILE.json FILE.ca: a calculator built from such a document as the field editors would,
// committed and saved; nothing is written when anything fails.
int ImportCommand(std::span<const std::string> args, bool json);
// table FILE.ca [--input CSV] [--output CSV] [--fields NAME,...] [--strict] [--escape-formulas]:
// the header names input fields and comboboxes by variable name; each row is typed into the
// calculator as loaded and committed, and one row is written with the input columns, the computed
// fields (or the chosen ones) and an error column. Exit 1 when any row failed.
int TableCommand(std::span<const std::string> args, bool json);
// solve FILE.ca --goal NAME=VALUE --by INPUT [--between LOW,HIGH]: the value of the input that
// makes the field NAME equal VALUE, found on a trial; the file is not changed.
int SolveCommand(std::span<const std::string> args, bool json);
// sweep FILE.ca --vary NAME=FROM:TO:STEPS [--vary NAME2=FROM:TO:STEPS] [--fields NAME,...]: the
// fields over a range of one input, or a two-way table of one field over two, as CSV.
int SweepCommand(std::span<const std::string> args, bool json);
// explain FILE.ca NAME [--set NAME=TEXT]...: why the field NAME shows what it shows, as a tree
// of the formulas and values it comes from, at most 200 lines.
int ExplainCommand(std::span<const std::string> args, bool json);
// test FILE.ca... [--record NAME [--set NAME=TEXT]...]: each calculator's examples run from the
// calculator as loaded, one line each and one per field that shows another text than expected,
// then "N passed, M failed"; exit 1 when one failed. --record adds the calculator's inputs and
// results, after the settings are committed, as the example NAME (replacing one of that name).
int TestCommand(std::span<const std::string> args, bool json);
// publish FILE.ca [--output PAGE.html]: the calculator as one self-contained web page (FILE.html
// by default) with the regional settings in use, which the page keeps.
int PublishCommand(std::span<const std::string> args, bool json);

}  // namespace kavel::cli
