// run, export and import: calculator files from the command line.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "document/calculator.h"

namespace kavel {

// A calculator opened for a command: on a load error it is reported and there is none.
std::unique_ptr<Calculator> OpenForCommand(const std::string& file, bool json);
// The first field, in form order, bound to a variable of this name (letter case ignored).
Field* FieldNamed(Form& form, std::u16string_view name);

// run FILE.ca [--set NAME=TEXT]... [--recalc N] [--save]: load, recalculate, type each TEXT into
// the field bound to NAME (a combobox selects the item with that text), commit as the OK command
// does, and print every field's title and display text.
int RunFileCommand(std::span<const std::string> args, bool json);
// export FILE.ca: the whole calculator as one JSON document.
int ExportCommand(std::span<const std::string> args);
// import FILE.json FILE.ca: a calculator built from such a document as the field editors would,
// committed and saved; nothing is written when anything fails.
int ImportCommand(std::span<const std::string> args, bool json);

}  // namespace kavel
