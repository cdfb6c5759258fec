// The record of what belongs to the whole calculator rather than to one field: its examples. A
// calculator without any is stored without the record, as files always stored calculators.
#pragma once

namespace kavel {

class Calculator;
class RecordReader;
class RecordWriter;

bool HasCalculatorProperties(const Calculator& calculator);
// Entries of a property id, a u32 length and the value, in id order, as a field's properties
// record has them; written after the form, nothing when the calculator has none. An entry of an
// id this reader does not know is skipped by its length; one whose value does not fill its
// length exactly, an example or an entry without a name, and two examples of one name (letter
// case ignored) are error 13. An entry given twice runs as the example's JSON would.
void WriteCalculatorProperties(RecordWriter& out, const Calculator& calculator);
void ReadCalculatorPropertiesBody(RecordReader& in, Calculator& calculator);

}  // namespace kavel
