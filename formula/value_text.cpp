/*
 * Routes input text starting with "=" to CompileFormula and Formula cells to PrintFormula;
 * everything else goes to the engine's conversions, whose text is never marked cut.
 */
#include "formula/value_text.h"

#include "formula/compiler.h"

namespace kavel {

ParsedValue ParseValue(std::u16string_view text, ParseMode mode) {
  if (mode == ParseMode::Input && text.starts_with(u'=')) {
    ParsedValue parsed;
    parsed.ok = CompileFormula(parsed.cell, {}, text);
    return parsed;
  }
  return ParseLiteral(text, mode);
}

PrintedText ValueToText(const ValueCell& cell) {
  if (cell.type == ValueType::Formula) return PrintFormula(*cell.Record());
  return {CellText(cell)};
}

}  // namespace kavel
