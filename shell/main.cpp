// kavelcalc: the desktop application's entry point. --version and --help are answered before
// anything of the window system starts.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>

#include "shell/application.h"
#include "shell/command_line.h"
#include "ui/calc_application.h"

namespace {

constexpr int kExitUsage = 2;

QStringList ArgumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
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

  // Qt takes its own options out of the arguments; what is left is ours.
  QApplication qtApplication(argc, argv);
  const kavel::StartRequest request =
      kavel::ParseStartRequest(QApplication::arguments().mid(1));
  if (request.action != Action::Run) {
    Print(stderr, QStringLiteral("kavelcalc: %1\n\n").arg(request.problem) + kavel::UsageText());
    return kExitUsage;
  }
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/org.kavel.KavelCalc.png")));
  // Names the desktop entry, so the desktop shows the window with the entry's name and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kavel.KavelCalc"));
  kavel::CalcApplication application;
  if (!request.file.isEmpty()) application.startFile = QFileInfo(request.file).absoluteFilePath();
  return kavel::EntryPoint(application);
}
