/*
 * Sorts the words of a command line into options and files in one pass and settles on a single
 * action. It keeps no state, so main can call it twice: before Qt starts, when Qt's own options
 * still count as unknown and a BadUsage result is passed over, and again once Qt has taken them
 * out.
 */
#include "shell/command_line.h"

namespace kavel {

StartRequest ParseStartRequest(const QStringList& arguments) {
  StartRequest request;
  bool optionsEnded = false;
  QStringList files;
  for (const QString& word : arguments) {
    if (optionsEnded || !word.startsWith(u'-') || word == QStringLiteral("-")) {
      files << word;
    } else if (word == QStringLiteral("--")) {
      optionsEnded = true;
    } else if (word == QStringLiteral("--version")) {
      return {StartRequest::Action::PrintVersion, {}, {}};
    } else if (word == QStringLiteral("--help") || word == QStringLiteral("-h")) {
      return {StartRequest::Action::PrintHelp, {}, {}};
    } else if (request.problem.isEmpty()) {
      // The first unknown option is the one reported; the loop goes on because "-x --help" must
      // still print the usage.
      request.problem = QStringLiteral("unknown option \"%1\"").arg(word);
    }
  }
  if (request.problem.isEmpty() && files.size() > 1) {
    request.problem = QStringLiteral("one calculator file at a time");
  }
  if (!request.problem.isEmpty()) {
    request.action = StartRequest::Action::BadUsage;
  } else if (!files.isEmpty()) {
    request.file = files.front();
  }
  return request;
}

QString VersionText() {
  return QStringLiteral("kavelcalc " KAVEL_VERSION);
}

QString UsageText() {
  return QStringLiteral(
      "Usage: kavelcalc [FILE.ca]\n"
      "\n"
      "Opens the calculator FILE.ca, or else the calculator of the last run. While Kavel Calc\n"
      "runs, a second start hands FILE.ca to the running window, which opens it.\n"
      "\n"
      "Options:\n"
      "  --help      this text\n"
      "  --version   the program's version\n"
      "and Qt's own options, such as -platform NAME.\n");
}

}  // namespace kavel
