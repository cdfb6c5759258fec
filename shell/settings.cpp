#include "shell/settings.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "shell/qt_text.h"

namespace kavel {
namespace {

constexpr char kLastCalc[] = "LastCalc";
constexpr char kAppWndText[] = "AppWndText";
constexpr char kUsedFn[] = "UsedFn";
constexpr char kWindowGeometry[] = "WindowGeometry";
constexpr char kPublishLive[] = "PublishLive";

// The stores' byte limits, counting UTF-16 units and the terminating zero.
constexpr qsizetype kLastCalcBytes = 520;
constexpr qsizetype kAppWndTextBytes = 512;
constexpr qsizetype kUsedFnBytes = kRecentFunctionCount * 4;

// Where the native store of organisation "Kavel", application "KavelCalc" keeps its values.
QString StorePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Kavel/KavelCalc.conf");
}

// QSettings opens its file with a blocking open: a FIFO or a device there would stall the start
// for ever. Only a regular file is read, or none.
bool IsFileOrNothing(const QString& path) {
  struct stat status;
  if (stat(QFile::encodeName(path).constData(), &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode);
}

// QSettings waits without bound for the lock of another writer; a lock left by a process that
// still seems alive, or planted, would stall every write. A writer waits this long at most and
// then writes nothing.
constexpr int kLockWaitMilliseconds = 1000;

bool LockIsFree(const QString& path) {
  const QString lockPath = path + QStringLiteral(".lock");
  if (!IsFileOrNothing(lockPath)) return false;
  QLockFile lock(lockPath);
  // A lock that cannot be made at all (no folder yet) is QSettings' own business.
  if (!lock.tryLock(kLockWaitMilliseconds)) return lock.error() != QLockFile::LockFailedError;
  lock.unlock();
  return true;
}

// The store, or none when its file is something else than a file. Only this one file is read:
// the organisation's and the system's files, which QSettings would read too, are not ours.
std::unique_ptr<QSettings> Store() {
  const QString path = StorePath();
  if (!IsFileOrNothing(path)) return nullptr;
  return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QVariant ReadValue(const char* name) {
  const auto store = Store();
  return store != nullptr ? store->value(QLatin1String(name)) : QVariant();
}

// A text that would not fit its buffer is not read.
std::u16string ReadText(const char* name, qsizetype byteLimit) {
  const QVariant value = ReadValue(name);
  if (value.typeId() != QMetaType::QString) return {};
  const QString text = value.toString();
  if ((text.size() + 1) * 2 > byteLimit) return {};
  return ToU16String(text);
}

void WriteValue(const char* name, const QVariant& value) {
  if (!LockIsFree(StorePath())) return;
  const auto store = Store();
  if (store == nullptr) return;
  store->setValue(QLatin1String(name), value);
  store->sync();
}

}  // namespace

std::u16string ReadLastCalc() {
  return ReadText(kLastCalc, kLastCalcBytes);
}

void WriteLastCalc(std::u16string_view path) {
  WriteValue(kLastCalc, ToQString(path));
}

std::u16string ReadAppWndText() {
  return ReadText(kAppWndText, kAppWndTextBytes);
}

void WriteAppWndText(std::u16string_view text) {
  WriteValue(kAppWndText, ToQString(text));
}

RecentFunctions ReadRecentFunctions() {
  const QVariant value = ReadValue(kUsedFn);
  if (value.typeId() != QMetaType::QByteArray) return kNoRecentFunctions;
  const QByteArray stored = value.toByteArray();
  if (stored.size() > kUsedFnBytes) return kNoRecentFunctions;
  QByteArray bytes(kUsedFnBytes, '\xff');
  std::copy(stored.begin(), stored.end(), bytes.begin());
  RecentFunctions functions{};
  for (int i = 0; i < kRecentFunctionCount; ++i) {
    std::uint32_t number = 0;
    for (int b = 3; b >= 0; --b)
      number = (number << 8) | static_cast<std::uint8_t>(bytes[i * 4 + b]);
    functions[i] = static_cast<std::int32_t>(number);
  }
  return functions;
}

void WriteRecentFunctions(const RecentFunctions& functions) {
  QByteArray bytes;
  for (const std::int32_t function : functions) {
    const auto number = static_cast<std::uint32_t>(function);
    for (int b = 0; b < 4; ++b) bytes.append(static_cast<char>((number >> (8 * b)) & 0xff));
  }
  WriteValue(kUsedFn, bytes);
}

QByteArray ReadWindowGeometry() {
  const QVariant value = ReadValue(kWindowGeometry);
  return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

void WriteWindowGeometry(const QByteArray& geometry) {
  WriteValue(kWindowGeometry, geometry);
}

// The INI file gives back the text it wrote, "true" or "false".
bool ReadPublishLive() {
  const QVariant value = ReadValue(kPublishLive);
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("true");
}

void WritePublishLive(bool live) {
  WriteValue(kPublishLive, live);
}

}  // namespace kavel
