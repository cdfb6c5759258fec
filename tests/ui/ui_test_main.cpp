// The UI tests' start: a private home (settings, documents, temporary files and the single-instance
// name live there), en_US, Qt's offscreen platform unless another is asked for, one QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "functions/catalogue.h"

namespace {

void UseFolder(const char* variable, const QString& folder) {
  QDir().mkpath(folder);
  qputenv(variable, QFile::encodeName(folder));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kavel::InstallFunctionEvaluators();
  QTemporaryDir root;
  if (!root.isValid()) return 2;
  UseFolder("HOME", root.filePath(QStringLiteral("home")));
  UseFolder("XDG_CONFIG_HOME", root.filePath(QStringLiteral("home/.config")));
  UseFolder("XDG_DATA_HOME", root.filePath(QStringLiteral("home/.local/share")));
  UseFolder("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")));
  QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  UseFolder("TMPDIR", root.filePath(QStringLiteral("tmp")));
  qputenv("KAVELCALC_LOCALE", "en_US");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
