// SaveCalculator, LoadCalculator, WriteCalculator, ReadCalculator: the record sequence of a
// calculator file.
#include "document/calculator_file.h"

#include "document/code_verifier.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "document/input_field.h"
#include "document/records.h"
#include "engine/error_slot.h"
#include "engine/pools.h"

namespace kavel {
namespace {

void WriteVariable(RecordWriter& out, const Variable& variable) {
  out.Header(TagVariable, CountedStringSize(variable.name) + 1 + ValueSize(variable.value));
  out.CountedString(variable.name);
  out.U8(variable.orphaned ? 1 : 0);
  out.Value(variable.value);
}

bool ReadHeader(RecordReader& in) {
  const std::uint16_t tag = in.U16();
  in.U16();  // the header's length is not used
  if (in.Failed()) return false;
  if (tag != TagHeader || in.U16() > kFileVersion) {
    in.Fail();
    return false;
  }
  return !in.Failed();
}

void ReadVariable(RecordReader& in, Calculator& calculator) {
  Variable& variable = calculator.variables.entries.emplace_back();
  variable.name = in.CountedString();
  variable.orphaned = in.U8() != 0;
  in.Value(variable.value, ValueSlot::Variable);
}

template <class Kind>
void ReadField(RecordReader& in, Calculator& calculator) {
  calculator.EnsureForm().AddField<Kind>().ReadBody(in);
}

void ReadFieldsStyle(RecordReader& in, Calculator& calculator) {
  const std::int32_t style = in.I32();
  if (in.Failed()) return;
  if (style < static_cast<std::int32_t>(FieldsStyle::Auto) ||
      style > static_cast<std::int32_t>(FieldsStyle::TwoLines)) {
    return in.Fail();
  }
  calculator.EnsureForm().fieldsStyle = static_cast<FieldsStyle>(style);
}

// Reads one record; false once TagEnd was read or an error is pending.
bool ReadRecord(RecordReader& in, Calculator& calculator, bool& ended) {
  const std::uint16_t tag = in.U16();
  const std::uint16_t length = in.U16();
  if (ErrorPending()) return false;
  switch (tag) {
    case TagEnd:
      ended = true;
      return false;
    case TagPath:
      in.CountedString();  // the calculator keeps the path it was opened with
      break;
    case TagVariable:
      ReadVariable(in, calculator);
      break;
    case TagFormBegin:
      calculator.EnsureForm();
      break;
    case TagFormEnd:
      break;
    case TagInputField:
      ReadField<InputField>(in, calculator);
      break;
    case TagComputedField:
      ReadField<ComputedField>(in, calculator);
      break;
    case TagComboField:
      ReadField<ComboField>(in, calculator);
      break;
    case TagFieldsStyle:
      ReadFieldsStyle(in, calculator);
      break;
    default:
      in.Skip(length);
      break;
  }
  return true;
}

// Code may name variables stored after it, so the indices are checked against the whole list
// once it is read. A formula naming a variable the file does not have is dropped: error 13.
bool DropFormulaIfNamingMissingVariable(ValueCell& cell, std::size_t variableCount) {
  if (cell.type != ValueType::Formula) return true;
  const auto needed = VerifyBlock(Codes().Code(cell.Record()->code));
  if (needed && *needed <= variableCount) return true;
  ReleaseValue(cell);
  SetError(Message::FileReadError);
  return false;
}

bool DropFormulasNamingMissingVariables(Calculator& calculator) {
  const std::size_t count = calculator.variables.entries.size();
  bool sound = true;
  for (Variable& variable : calculator.variables.entries) {
    sound = DropFormulaIfNamingMissingVariable(variable.value, count) && sound;
  }
  if (calculator.form == nullptr) return sound;
  for (const auto& field : calculator.form->fields) {
    if (field->Kind() != FieldKind::Combo) continue;
    for (ComboItem& item : static_cast<ComboField&>(*field).items) {
      sound = DropFormulaIfNamingMissingVariable(item.value, count) && sound;
    }
  }
  return sound;
}

}  // namespace

// Once saved, the file holds the whole calculator again.
bool SaveCalculator(Calculator& calculator) {
  ReplacingFile file(calculator.path);
  if (file.Stream() == nullptr) return false;
  WriteCalculator(calculator, *file.Stream());
  if (!file.Commit()) return false;
  calculator.readIncompletely = false;
  return true;
}

bool LoadCalculator(Calculator& calculator) {
  const auto stream = FileStream::OpenForReading(calculator.path);
  if (stream == nullptr) {
    SetError(Message::FileOpenError);
    return false;
  }
  return ReadCalculator(calculator, *stream);
}

void WriteCalculator(const Calculator& calculator, FileStream& stream) {
  RecordWriter out(stream);
  out.Header(TagHeader, sizeof kFileVersion);
  out.U16(kFileVersion);
  out.Header(TagPath, CountedStringSize(calculator.path));
  out.CountedString(calculator.path);
  for (const Variable& variable : calculator.variables.entries) WriteVariable(out, variable);
  out.Header(TagFormBegin, 0);
  out.Header(TagFieldsStyle, sizeof(std::int32_t));
  const Form* form = calculator.form.get();
  out.I32(static_cast<std::int32_t>(form != nullptr ? form->fieldsStyle : FieldsStyle::Auto));
  if (form != nullptr) {
    for (const auto& field : form->fields) field->WriteRecord(out);
  }
  out.Header(TagFormEnd, 0);
  out.Header(TagEnd, 0);
}

bool ReadCalculator(Calculator& calculator, FileStream& stream) {
  RecordReader in(stream);
  if (!ReadHeader(in)) return false;
  bool ended = false;
  while (ReadRecord(in, calculator, ended)) {
  }
  const bool sound = DropFormulasNamingMissingVariables(calculator);
  return ended && sound && !in.Failed();
}

}  // namespace kavel
