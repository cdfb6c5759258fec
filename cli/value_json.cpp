#include "cli/value_json.h"

#include <cmath>
#include <cstdint>

#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "formula/value_text.h"

namespace kavel::cli {

// The shortest text that reads back as the same double: whole numbers within the exact integer
// range as integers, everything else as nlohmann's shortest round-trip form.
nlohmann::ordered_json NumberJson(double x) {
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (std::trunc(x) == x && std::fabs(x) <= kExactIntegers && !(x == 0 && std::signbit(x)))
    return static_cast<std::int64_t>(x);
  return x;
}

nlohmann::ordered_json ValueJson(const ValueCell& cell) {
  nlohmann::ordered_json value = {{"type", ValueTypeName(cell.type).value_or("Empty")},
                                  {"display", ToUtf8(ValueToText(cell).text)}};
  if (cell.IsNumeric()) value["number"] = NumberJson(cell.Double());
  if (cell.type == ValueType::Logical) value["logical"] = cell.Int32() != 0;
  if (cell.type == ValueType::Error) value["code"] = cell.Int32();
  return value;
}

nlohmann::ordered_json ErrorJson(const ErrorSlot& slot) {
  return {{"error",
           {{"code", slot.code},
            {"message", ToUtf8(ErrorMessage(slot))},
            {"position", slot.position}}}};
}

}  // namespace kavel::cli
