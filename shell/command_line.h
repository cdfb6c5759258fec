// What kavelcalc's command line asks for: to run (with a calculator file to open, or none), to
// print its version or its usage, or nothing it understands.
#pragma once

#include <QString>
#include <QStringList>

namespace kavel {

struct StartRequest {
  enum class Action { Run, PrintVersion, PrintHelp, BadUsage };
  Action action = Action::Run;
  QString file;     // as given; empty for none
  QString problem;  // what was wrong, for BadUsage
};

// The arguments without the program's name. --version and --help win wherever they stand before
// "--"; after "--" every word is a file.
StartRequest ParseStartRequest(const QStringList& arguments);

// "kavelcalc 0.1".
QString VersionText();
QString UsageText();

}  // namespace kavel
