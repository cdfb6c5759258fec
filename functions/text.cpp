// Text functions: Len, Left, Right, Mid, Exact, Lower, Upper, Proper, Replace, Substitute,
// Find, Rept, Code, Char, Value, Trim, Clean, Fixed, Concatenate and T.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/locale.h"
#include "engine/number_format.h"
#include "engine/shown_digits.h"
#include "engine/stack_ops.h"
#include "functions/families.h"

namespace kavel {
namespace {

constexpr std::size_t kReptCapacity = 999;  // code units, the buffer's terminating zero aside
constexpr int kMaxFixedDecimals = 9;
constexpr double kDefaultFixedDecimals = 2;

void Len();
void Left();
void Right();
void Mid();
void Exact();
void Lower();
void Upper();
void Proper();
void Replace();
void Substitute();
void Find();
void Rept();
void Code();
void Char();
void Value();
void Trim();
void Clean();
void Fixed();
void Concatenate();
void T();

constexpr EvaluatorBinding kTextEvaluators[] = {
    {u"Len", &Len},
    {u"Left", &Left},
    {u"Right", &Right},
    {u"Exact", &Exact},
    {u"Lower", &Lower},
    {u"Upper", &Upper},
    {u"Replace", &Replace},
    {u"Code", &Code},
    {u"Char", &Char},
    {u"Value", &Value},
    {u"Mid", &Mid},
    {u"Find", &Find},
    {u"Substitute", &Substitute},
    {u"Rept", &Rept},
    {u"Proper", &Proper},
    {u"Fixed", &Fixed},
    {u"Concatenate", &Concatenate},
    {u"Trim", &Trim},
    {u"Clean", &Clean},
    {u"T", &T},
};

}  // namespace

std::span<const EvaluatorBinding> TextEvaluators() { return kTextEvaluators; }

namespace {

// Pops the optional trailing count of Left, Right, Substitute and Find (index 0 is the first
// argument); a missing one is 1.
std::int32_t PopOptionalInteger(int index) {
  return ArgCount() > index ? PopInteger() : 1;
}

// The whole part of a non-negative position or count, limited to the text's length.
std::size_t UnitsWithin(double value, std::size_t length) {
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(length)) return length;
  return static_cast<std::size_t>(value);
}

// Shared shape of the functions that map one text to another.
template <std::u16string (*Transform)(std::u16string_view)>
void MapText() {
  const PoppedText text;
  if (!CheckPendingError()) return;
  PushText(Transform(text.View()));
}

std::u16string Capitalised(std::u16string_view text);
std::u16string Trimmed(std::u16string_view text);
std::u16string Cleaned(std::u16string_view text);
double RoundToPowerOfTen(double number, double exponent);

void Len() {
  const PoppedText text;
  if (!CheckPendingError()) return;
  PushNumber(static_cast<double>(text.Length()));
}

void Left() {
  const std::int32_t count = PopOptionalInteger(1);
  const PoppedText text;
  if (!CheckPendingError()) return;
  if (count < 0) return PushError(ErrValue);
  PushText(text.View().substr(0, static_cast<std::size_t>(count)));
}

void Right() {
  const std::int32_t count = PopOptionalInteger(1);
  const PoppedText text;
  if (!CheckPendingError()) return;
  if (count < 0) return PushError(ErrValue);
  const std::size_t kept = std::min(static_cast<std::size_t>(count), text.Length());
  PushText(text.View().substr(text.Length() - kept));
}

void Mid() {
  const std::int32_t count = PopInteger();
  const std::int32_t start = PopInteger();
  const PoppedText text;
  if (!CheckPendingError()) return;
  if (start < 1 || count < 0) return PushError(ErrValue);
  const std::int64_t end =
      std::min<std::int64_t>(std::int64_t{start} - 1 + count, static_cast<std::int64_t>(text.Length()));
  if (start > end) return PushText({});
  PushText(text.View().substr(static_cast<std::size_t>(start - 1),
                              static_cast<std::size_t>(end - start + 1)));
}

void Exact() {
  const PoppedText second;
  const PoppedText first;
  if (!CheckPendingError()) return;
  PushLogical(first.View() == second.View() ? 1 : 0);
}

void Lower() { MapText<&ToLowerText>(); }
void Upper() { MapText<&ToUpperText>(); }
void Proper() { MapText<&Capitalised>(); }
void Trim() { MapText<&Trimmed>(); }
void Clean() { MapText<&Cleaned>(); }

void Replace() {
  const PoppedText newText;
  const double count = PopNumber();
  const double start = PopNumber();
  const PoppedText oldText;
  if (!CheckPendingError()) return;
  if (start < 1 || count < 0) return PushError(ErrValue);
  const std::u16string_view old = oldText.View();
  const std::size_t head = UnitsWithin(std::trunc(start - 1), old.size());
  const std::size_t tail =
      std::min(old.size(), head + UnitsWithin(std::trunc(count), old.size()));
  std::u16string result;
  result.reserve(head + newText.Length() + (old.size() - tail));
  result.append(old.substr(0, head)).append(newText.View()).append(old.substr(tail));
  PushText(result);
}

// Occurrences overlap: after one that is not the wanted one, the search resumes one unit on.
void Substitute() {
  const std::int32_t wanted = PopOptionalInteger(3);
  const PoppedText newText;
  const PoppedText oldText;
  const PoppedText text;
  if (!CheckPendingError()) return;
  if (wanted < 1) return PushError(ErrValue);
  const std::u16string_view source = text.View();
  std::size_t from = 0;
  for (std::int32_t seen = 1;; ++seen) {
    const std::size_t at = source.find(oldText.View(), from);
    if (at == std::u16string_view::npos) return PushText(source);
    if (seen == wanted) {
      std::u16string result(source.substr(0, at));
      result.append(newText.View()).append(source.substr(at + oldText.Length()));
      return PushText(result);
    }
    from = at + 1;
  }
}

void Find() {
  const std::int32_t start = PopOptionalInteger(2);
  const PoppedText withinText;
  const PoppedText findText;
  if (!CheckPendingError()) return;
  if (start < 1 || withinText.Length() < static_cast<std::size_t>(start)) {
    return PushError(ErrValue);
  }
  const std::size_t at = withinText.View().find(findText.View(), static_cast<std::size_t>(start - 1));
  if (at == std::u16string_view::npos) return PushError(ErrValue);
  PushNumber(static_cast<double>(at + 1));
}

// Copies are appended only while they fit the 999-unit result, whatever nTimes asks for.
void Rept() {
  const std::int32_t times = PopInteger();
  const PoppedText text;
  if (!CheckPendingError()) return;
  if (times < 0) return PushError(ErrValue);
  const std::size_t fitting = text.Length() == 0 ? 0 : kReptCapacity / text.Length();
  const std::size_t copies = std::min(static_cast<std::size_t>(times), fitting);
  std::u16string result;
  result.reserve(copies * text.Length());
  for (std::size_t i = 0; i < copies; ++i) result.append(text.View());
  PushText(result);
}

void Code() {
  const PoppedText text;
  if (!CheckPendingError()) return;
  if (text.Length() == 0) return PushError(ErrValue);
  PushNumber(text.View().front());
}

// A code unit is 16 bits: larger values are not characters.
void Char() {
  const double value = PopNumber();
  if (!CheckPendingError()) return;
  if (!(value >= 1 && value < 65536)) return PushError(ErrValue);
  PushText(std::u16string(1, static_cast<char16_t>(value)));
}

void Value() {
  EvaluateOneNumber([](double value) { return NumberResult(value); });
}

// The number is taken as shown, and so is a negative numDecPlaces' rounding.
void Fixed() {
  const bool ungrouped = ArgCount() == 3 && PopLogical() != 0;
  const double places = PopOptionalNumber(1, kDefaultFixedDecimals);
  double number = PopNumber();
  if (!CheckPendingError()) return;
  // An undefined number has no digits to show, nor has one rounded beyond the doubles' range.
  if (!std::isfinite(number)) return PushError(ErrNum);
  int decimals = 0;
  if (places < 0) {
    number = RoundToPowerOfTen(number, std::trunc(-places));
    if (!std::isfinite(number)) return PushError(ErrNum);
  } else {
    decimals = places < kMaxFixedDecimals ? static_cast<int>(places) : kMaxFixedDecimals;
  }
  PushText(FormatFixedDecimals(number, decimals, !ungrouped));
}

// Errors among the arguments: the one furthest right wins, and every text is still consumed.
// A result longer than a text can be is !!Val, found before anything is copied.
void Concatenate() {
  const int count = ArgCount();
  std::vector<PoppedText> texts;
  texts.reserve(static_cast<std::size_t>(count));
  std::int32_t rightmostError = 0;
  for (int i = 0; i < count; ++i) {
    if (rightmostError == 0 && StackDepth() > 0 && StackTop().type == ValueType::Error) {
      rightmostError = StackTop().Int32();
    }
    texts.emplace_back();
  }
  if (rightmostError != 0) SetPendingError(rightmostError);
  if (!CheckPendingError()) return;
  std::size_t length = 0;
  for (const PoppedText& text : texts) length += text.Length();
  if (length > kMaxTextUnits) return PushError(ErrValue);
  if (texts.empty()) return PushText({});
  // The first argument popped last; a result of an inner Concatenate grows in place.
  PoppedText& result = texts.back();
  for (auto text = texts.rbegin() + 1; text != texts.rend(); ++text) result.Append(text->View());
  PushTextIndex(result.Take());
}

// A text passes unchanged and so does an error; any other value gives the empty text.
void T() {
  const ValueType type = StackTop().type;
  if (type == ValueType::Text || type == ValueType::Error) {
    PushValue(TakeValue());  // the cell's text reference goes back onto the stack with it
    return;
  }
  DropValues(1);
  PushText({});
}

// Only white space starts a word; a unit that is no letter leaves the word start pending.
std::u16string Capitalised(std::u16string_view text) {
  std::u16string result(text);
  bool atWordStart = true;
  for (char16_t& unit : result) {
    const char16_t original = unit;
    if (atWordStart && IsLetter(original)) {
      unit = ToUpperChar(original);
      atWordStart = false;
    } else {
      unit = ToLowerChar(original);
    }
    if (IsSpace(original)) atWordStart = true;
  }
  return result;
}

// Only the space character counts: leading and trailing runs go, inner runs become one.
std::u16string Trimmed(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  bool spacePending = false;
  for (const char16_t unit : text) {
    if (unit == u' ') {
      spacePending = !result.empty();
      continue;
    }
    if (spacePending) result.push_back(u' ');
    spacePending = false;
    result.push_back(unit);
  }
  return result;
}

std::u16string Cleaned(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(result),
               [](char16_t unit) { return unit >= 32; });
  return result;
}

// Halves go away from zero, and so does a number less than 1e-11 of a unit below a half.
double RoundToPowerOfTen(double number, double exponent) {
  constexpr std::string_view kBelowHalfTolerance = "49999999999";
  const int decimals = -static_cast<int>(std::min(exponent, 1000.0));
  const ShownDigits shown = DigitsAsShown(number);
  const bool up = CompareFractionAt(shown, decimals, kBelowHalfTolerance) >= 0;
  return NearestDouble(
      RoundedAt(shown, decimals, up ? Rounding::AwayFromZero : Rounding::TowardZero));
}

}  // namespace
}  // namespace kavel
