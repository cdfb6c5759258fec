// ReadLastCalc, WriteLastCalc, ReadAppWndText, WriteAppWndText, ReadRecentFunctions,
// WriteRecentFunctions, ReadWindowGeometry, WriteWindowGeometry over QSettings.
#include "shell/settings.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>
#include <algorithm>

#include "shell/qt_text.h"

namespace kavel {
namespace {

constexpr char kLastCalc[] = "LastCalc";
constexpr char kAppWndText[] = "AppWndText";
constexpr char kUsedFn[] = "UsedFn";
constexpr char kWindowGeometry[] = "WindowGeometry";

// The stores' byte limits, counting UTF-16 units and the terminating zero.
constexpr qsizetype kLastCalcBytes = 520;
constexpr qsizetype kAppWndTextBytes = 512;
constexpr qsizetype kUsedFnBytes = kRecentFunctionCount * 4;

QSettings Store() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kavel"),
                   QStringLiteral("KavelCalc"));
}

// A text that would not fit its buffer is not read.
std::u16string ReadText(const char* name, qsizetype byteLimit) {
  const QVariant value = Store().value(QLatin1String(name));
  if (value.typeId() != QMetaType::QString) return {};
  const QString text = value.toString();
  if ((text.size() + 1) * 2 > byteLimit) return {};
  return ToU16String(text);
}

void WriteValue(const char* name, const QVariant& value) {
  QSettings store = Store();
  store.setValue(QLatin1String(name), value);
  store.sync();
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
  const QVariant value = Store().value(QLatin1String(kUsedFn));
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
  const QVariant value = Store().value(QLatin1String(kWindowGeometry));
  return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

void WriteWindowGeometry(const QByteArray& geometry) {
  WriteValue(kWindowGeometry, geometry);
}

}  // namespace kavel
