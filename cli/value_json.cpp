#include "cli/value_json.h"

#include "engine/conversion.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"

namespace kavel {

namespace {

const char* TypeName(ValueType type) {
  switch (type) {
    case ValueType::Logical: return "Logical";
    case ValueType::Error: return "Error";
    case ValueType::Text: return "Text";
    case ValueType::Number: return "Number";
    case ValueType::DateTime: return "DateTime";
    default: return "Empty";
  }
}

}  // namespace

nlohmann::json ValueJson(const ValueCell& cell) {
  nlohmann::json value = {{"type", TypeName(cell.type)}, {"display", ToUtf8(ValueToText(cell))}};
  if (cell.IsNumeric()) value["number"] = cell.Double();
  if (cell.type == ValueType::Logical) value["logical"] = cell.Int32() != 0;
  if (cell.type == ValueType::Error) value["code"] = cell.Int32();
  return value;
}

nlohmann::json ErrorJson(int code, int position) {
  return {{"error",
           {{"code", code}, {"message", ToUtf8(MessageText(code))}, {"position", position}}}};
}

}  // namespace kavel
