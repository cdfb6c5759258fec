// The record sequence of a calculator file.
#include "document/calculator_file.h"

#include "document/field_kinds.h"
#include "document/file_stream.h"
#include "document/records.h"
#include "engine/error_slot.h"

namespace kavel {
namespace {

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
  ReadVariableBody(in, calculator.variables.entries.emplace_back());
}

void ReadField(RecordReader& in, Calculator& calculator, FieldKind kind) {
  AddField(calculator.EnsureForm(), kind).ReadBody(in);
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
    case TagFieldsStyle:
      ReadFieldsStyle(in, calculator);
      break;
    default:
      if (const FieldKindRow* field = KindRowForTag(tag)) {
        ReadField(in, calculator, field->kind);
      } else {
        in.Skip(length);
      }
      break;
  }
  return true;
}

}  // namespace

void WriteVariableRecord(RecordWriter& out, const Variable& variable) {
  out.Record(TagVariable, [&variable](RecordWriter& body) {
    body.CountedString(variable.name);
    body.U8(variable.orphaned ? 1 : 0);
    body.Value(variable.value);
  });
  out.TextLiterals(variable.value);
}

void ReadVariableBody(RecordReader& in, Variable& variable) {
  variable.name = in.CountedString();
  variable.orphaned = in.U8() != 0;
  in.Value(variable.value, ValueSlot::Variable);
}

// Once saved, the file holds the whole calculator again.
bool SaveCalculator(Calculator& calculator) {
  ReplacingFile file(calculator.path);
  if (file.Stream() == nullptr) return false;
  if (!WriteCalculator(calculator, *file.Stream()) || !file.Commit()) return false;
  calculator.readIncompletely = false;
  calculator.fileOnDisk = file.Identity();
  return true;
}

bool LoadCalculator(Calculator& calculator) {
  const auto stream = FileStream::OpenForReading(calculator.path);
  if (stream == nullptr) {
    SetError(Message::FileOpenError);
    return false;
  }
  calculator.fileOnDisk = stream->Identity();
  return ReadCalculator(calculator, *stream);
}

bool FileChangedOnDisk(const Calculator& calculator) {
  return calculator.fileOnDisk && IdentityOfPath(calculator.path) != calculator.fileOnDisk;
}

bool WriteCalculator(const Calculator& calculator, FileStream& stream) {
  RecordWriter out(stream);
  out.Record(TagHeader, [](RecordWriter& body) { body.U16(kFileVersion); });
  out.Record(TagPath, [&calculator](RecordWriter& body) { body.CountedString(calculator.path); });
  for (const Variable& variable : calculator.variables.entries) WriteVariableRecord(out, variable);
  out.Record(TagFormBegin);
  const Form* form = calculator.form.get();
  const FieldsStyle style = form != nullptr ? form->fieldsStyle : FieldsStyle::Auto;
  out.Record(TagFieldsStyle,
             [style](RecordWriter& body) { body.I32(static_cast<std::int32_t>(style)); });
  if (form != nullptr) {
    for (const auto& field : form->fields) field->WriteRecord(out);
  }
  out.Record(TagFormEnd);
  out.Record(TagEnd);
  return !out.Failed();
}

bool ReadCalculator(Calculator& calculator, FileStream& stream) {
  RecordReader in(stream);
  if (!ReadHeader(in)) return false;
  bool ended = false;
  while (ReadRecord(in, calculator, ended)) {
  }
  in.CheckVariablesNamed(calculator.variables.entries.size());
  return ended && !in.Failed();
}

}  // namespace kavel
