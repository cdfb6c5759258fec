// kavelcalc: the desktop application's entry point. --version and --help are answered before
// anything of the window system starts.
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "document/file_system.h"
#include "engine/unicode_text.h"
#include "functions/catalogue.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/qt_text.h"
#include "ui/calc_application.h"

namespace {

constexpr int kExitUsage = 2;

// A file name keeps its bytes, whatever they are, down to the system calls.
QStringList ArgumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << kavel::ToQString(kavel::PathFromBytes(argv[i]));
  return arguments;
}

// Relative to the folder this start was made in, which the running instance does not share.
QString AbsolutePath(const QString& file) {
  if (file.startsWith(u'/')) return file;
  const std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
  if (folder == nullptr) return file;
  return kavel::ToQString(kavel::PathFromBytes(folder.get())) + u'/' + file;
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

int main(int argc, char* argv[]) {
  using Action = kavel::StartRequest::Action;
  const kavel::StartRequest early = kavel::ParseStartRequest(ArgumentsOf(argc, argv));
  if (early.action == Action::PrintVersion) {
    Print(stdout, kavel::VersionText() + u'\n');
    return 0;
  }
  if (early.action == Action::PrintHelp) {
    Print(stdout, kavel::UsageText());
    return 0;
  }

  // Qt takes its own options out of argv; what is left is ours.
  QApplication qtApplication(argc, argv);
  const kavel::StartRequest request = kavel::ParseStartRequest(ArgumentsOf(argc, argv));
  if (request.action != Action::Run) {
    Print(stderr, QStringLiteral("kavelcalc: %1\n\n").arg(request.problem) + kavel::UsageText());
    return kExitUsage;
  }
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/org.kavel.KavelCalc.png")));
  // Names the desktop entry, so the desktop shows the window with the entry's name and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kavel.KavelCalc"));
  kavel::InstallFunctionEvaluators();
  kavel::CalcApplication application;
  if (!request.file.isEmpty()) application.startFile = AbsolutePath(request.file);
  return kavel::EntryPoint(application);
}
