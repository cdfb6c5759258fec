// kavelcalc: the desktop application's entry point.
#include <QApplication>
#include <QIcon>

#include "engine/interpreter.h"
#include "shell/application.h"
#include "ui/calc_application.h"

int main(int argc, char* argv[]) {
  QApplication qtApplication(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/kavelcalc.png")));
  kavel::CalcApplication application;
  kavel::ResetInterpreter();
  return kavel::EntryPoint(application);
}
