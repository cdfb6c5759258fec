// A calculator's examples in JSON documents: the "examples" member export writes when there are
// any and import reads: [{"name": "...", "inputs": {"amount": "200000"}, "expect": {...}}].
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "document/calculator.h"

namespace kavel::cli {

nlohmann::ordered_json ExamplesJson(const std::vector<Example>& examples);

// Reads the document's examples; returns the first problem, or none. Names must be given, once
// each (letter case ignored), and texts must be texts.
std::optional<std::string> ReadExamplesJson(const nlohmann::json& document,
                                            std::vector<Example>& out);
// Whether each example's inputs name input lines or comboboxes of the form and its expectations
// fields of it: the first that does not, or none.
std::optional<std::string> CheckExampleNames(Form& form, const std::vector<Example>& examples);

}  // namespace kavel::cli
