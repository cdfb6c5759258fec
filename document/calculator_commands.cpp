/*
 * Swaps whole calculators held in the caller's unique_ptr. Opening, creating and building the
 * standard one go through ReplaceCalculator, so the old calculator is saved and freed before its
 * successor fills the shared variable list. A returned reference lasts until the next replacement.
 */
#include "document/calculator_commands.h"

#include "document/calculator_file.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/locale.h"

namespace kavel {

bool SaveIfReadWhole(Calculator& calculator) {
  return !calculator.readIncompletely && SaveCalculator(calculator);
}

Calculator& ReplaceCalculator(std::unique_ptr<Calculator>& open, std::u16string_view path) {
  if (open != nullptr) SaveIfReadWhole(*open);
  // The old calculator's strings die here, so path must not view into them.
  DestroyCalculator(open);
  open = CreateCalculator(path);
  return *open;
}

Calculator& OpenCalculator(std::unique_ptr<Calculator>& open, std::u16string_view path) {
  Calculator& calculator = ReplaceCalculator(open, path);
  // A failed load makes SaveIfReadWhole refuse until a direct SaveCalculator succeeds and clears
  // the flag.
  calculator.readIncompletely = !LoadCalculator(calculator);
  calculator.EnsureForm();
  return calculator;
}

Calculator& NewCalculator(std::unique_ptr<Calculator>& open, std::u16string_view path) {
  Calculator& calculator = ReplaceCalculator(open, path);
  calculator.EnsureForm();
  SaveCalculator(calculator);
  return calculator;
}

std::u16string StandardCalculatorPath(std::u16string_view documentsFolder) {
  std::u16string path(documentsFolder);
  // Both "/docs" and "/docs/" give "/docs/_Standard.ca"; an empty folder gives "/_Standard.ca".
  if (!path.ends_with(u'/')) path += u'/';
  return path + std::u16string(kStandardName) + u".ca";
}

Calculator& OpenStandardCalculator(std::unique_ptr<Calculator>& open,
                                   std::u16string_view documentsFolder) {
  Calculator& calculator = ReplaceCalculator(open, StandardCalculatorPath(documentsFolder));
  Form& form = calculator.EnsureForm();
  form.fieldsStyle = FieldsStyle::TwoLines;

  InputField& expression = form.AddField<InputField>();
  expression.title = u"Expression:";
  // The list starts empty, so expr becomes variable 0 and result variable 1.
  BindName(expression, u"expr");
  expression.kind = KindFormula;

  ComputedField& result = form.AddField<ComputedField>();
  result.title = u"Result:";
  BindName(result, u"result");
  result.SetFormula(u"=expr");

  SaveCalculator(calculator);
  return calculator;
}

bool IsStandardCalculator(const Calculator& calculator) {
  // Only the title counts: "/tmp/_STANDARD.ca" matches in any folder.
  return CompareIgnoringCase(calculator.title, kStandardName) == 0;
}

}  // namespace kavel
