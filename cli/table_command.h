// table: a calculator run over every row of a CSV table.
#pragma once

#include <span>
#include <string>

namespace kavel::cli {

// table FILE.ca [--input CSV] [--output CSV] [--fields NAME,...]: the header names input fields
// and comboboxes by variable name; each row is typed into them and committed, and one row is
// written with the input columns, the computed fields (or the chosen ones) and an error column.
// Exit 1 when any row failed.
int TableCommand(std::span<const std::string> args, bool json);

}  // namespace kavel::cli
