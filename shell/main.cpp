// kavelcalc: the desktop application's entry point.
#include <QApplication>
#include <QIcon>

#include "shell/application.h"
#include "ui/calc_application.h"

int main(int argc, char* argv[]) {
  QApplication qtApplication(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/kavelcalc.png")));
  kavel::CalcApplication application;
  return kavel::EntryPoint(application);
}
