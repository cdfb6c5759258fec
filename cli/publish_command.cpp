// publish: a calculator as one web page that computes it in the browser.
#include <iostream>
#include <optional>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "document/calculator_file.h"
#include "document/file_stream.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"
#include "publish/page_writer.h"

namespace kavel::cli {

namespace {

// FILE.ca becomes FILE.html beside it, or FILE-embed.html for the snippet.
std::string DefaultPageFile(const std::string& calculatorFile, bool embed) {
  const std::size_t slash = calculatorFile.rfind('/');
  const std::size_t dot = calculatorFile.rfind('.');
  // A dot counts only after the last slash: "loans/loan.ca" gives "loans/loan.html", while in
  // "a.b/loan" the dot belongs to the directory and the result is "a.b/loan.html".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? calculatorFile.substr(0, dot) : calculatorFile) +
         (embed ? "-embed.html" : ".html");
}

}  // namespace

int PublishCommand(std::span<const std::string> args, bool json) {
  Arguments arguments;
  OptionSet options;
  options.textOptions = {"--output", "--style"};
  options.flagOptions = {"--live", "--embed", "--no-batch"};
  options.takesSettings = false;
  if (const auto problem = ParseArguments(args, options, arguments)) return UsageError(*problem);
  if (arguments.words.size() != 1) return UsageError("needs one FILE.ca");
  const std::string& file = arguments.words[0];
  // Keeps an option that was not given (nothing) apart from one given an empty value (an empty
  // string).
  const auto text = [&arguments](std::string_view option) {
    const auto given = arguments.texts.find(option);
    return given != arguments.texts.end() ? std::optional<std::string>(given->second) : std::nullopt;
  };
  // Batch is on by default, so its flag is read in reverse.
  const PublishOptions publish = {.styleFile = text("--style").value_or(""),
                                  .live = arguments.flags.contains("--live"),
                                  .batch = !arguments.flags.contains("--no-batch"),
                                  .embed = arguments.flags.contains("--embed")};
  // An empty styleFile stands for no style, so an empty value given on purpose is refused here
  // instead of being ignored.
  if (text("--style") && publish.styleFile.empty()) return UsageError("--style needs FILE.css");
  const std::string page = text("--output").value_or(DefaultPageFile(file, publish.embed));
  // Read once; a calculator that does not load is not published: the page would show only its
  // error.
  const std::u16string path = PathFromBytes(file);
  // Drops an error left from earlier, so that the one reported below comes from this file.
  ClearError();
  const std::optional<std::string> bytes = ReadWholeFile(path);
  // The bytes are loaded into an empty calculator only as a test, and it is gone after the
  // condition. PublishCalculator gets the same bytes, so a change to the file in between cannot
  // put unchecked content on the page.
  if (!bytes || !ReadCalculatorBytes(*CommandCalculator(path, Contents::Empty), *bytes)) {
    ReportPendingError(json, {Subject::Kind::File, file});
    return kExitError;
  }
  if (const auto problem = PublishCalculator(file, *bytes, page, publish)) {
    return ReportProblem(json, *problem);
  }
  // Reached only once publishing has succeeded; prints the path of the page, which a script can
  // pick up.
  if (json) {
    std::cout << Dump(nlohmann::ordered_json{{"page", page}}) << '\n';
  } else {
    std::cout << page << '\n';
  }
  return kExitOk;
}

}  // namespace kavel::cli
