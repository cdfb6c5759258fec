// The record sequence of a calculator file.
#include "document/calculator_file.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "document/field_kinds.h"
#include "document/field_properties.h"
#include "document/file_stream.h"
#include "document/records.h"
#include "engine/error_slot.h"

namespace kavel {
namespace {

// A calculator needs the newer version only for what the plain one cannot hold.
std::uint16_t VersionNeeded(const Calculator& calculator) {
  if (calculator.form == nullptr) return kPlainFileVersion;
  for (const auto& field : calculator.form->fields) {
    if (field->properties.Any()) return kPropertiesFileVersion;
  }
  return kPlainFileVersion;
}

// The file's version, or none (error 13 pending).
std::optional<std::uint16_t> ReadHeader(RecordReader& in) {
  const std::uint16_t tag = in.U16();
  in.U16();  // the header's length is not used
  if (in.Failed()) return std::nullopt;
  const std::uint16_t version = tag == TagHeader ? in.U16() : 0;
  if (tag != TagHeader || version > kNewestFileVersion) in.Fail();
  if (in.Failed()) return std::nullopt;
  return version;
}

void ReadVariable(RecordReader& in, Calculator& calculator) {
  ReadVariableBody(in, calculator.variables.entries.emplace_back());
}

Field& ReadField(RecordReader& in, Calculator& calculator, FieldKind kind) {
  Field& field = AddField(calculator.EnsureForm(), kind);
  field.ReadBody(in);
  return field;
}

// What the records read so far decide about the next one.
struct ReadState {
  std::uint16_t version = kPlainFileVersion;
  Field* lastField = nullptr;  // the field whose record was the last one read
  bool ended = false;
};

// Properties belong to the field whose record was read just before them, once.
void ReadFieldProperties(RecordReader& in, Field* field) {
  if (field == nullptr) return in.Fail();
  ReadPropertiesBody(in, field->properties);
}

void ReadFieldsStyle(RecordReader& in, Calculator& calculator) {
  const std::int32_t style = in.I32();
  if (in.Failed()) return;
  // Checked before the cast to the enum: 0 to 2 pass, while 3 or -1 fails and leaves the style
  // unchanged.
  if (style < static_cast<std::int32_t>(FieldsStyle::Auto) ||
      style > static_cast<std::int32_t>(FieldsStyle::TwoLines)) {
    return in.Fail();
  }
  calculator.EnsureForm().fieldsStyle = static_cast<FieldsStyle>(style);
}

// Reads one record; false once TagEnd was read or an error is pending.
bool ReadRecord(RecordReader& in, Calculator& calculator, ReadState& state) {
  const std::uint16_t tag = in.U16();
  const std::uint16_t length = in.U16();
  if (ErrorPending()) return false;
  Field* const previousField = std::exchange(state.lastField, nullptr);
  switch (tag) {
    case TagEnd:
      state.ended = true;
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
        state.lastField = &ReadField(in, calculator, field->kind);
      } else if (tag == TagFieldProperties && state.version >= kPropertiesFileVersion) {
        ReadFieldProperties(in, previousField);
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
  // An early return leaves readIncompletely and fileOnDisk as they were, so after a failed save
  // SaveBeforeLeaving still skips a calculator that was read in part.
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
  // Stored before reading, so a file whose records fail to load still has an identity to compare.
  calculator.fileOnDisk = stream->Identity();
  return ReadCalculator(calculator, *stream);
}

bool FileChangedOnDisk(const Calculator& calculator) {
  return calculator.fileOnDisk && IdentityOfPath(calculator.path) != calculator.fileOnDisk;
}

bool WriteCalculator(const Calculator& calculator, FileStream& stream) {
  RecordWriter out(stream);
  const std::uint16_t version = VersionNeeded(calculator);
  out.Record(TagHeader, [version](RecordWriter& body) { body.U16(version); });
  out.Record(TagPath, [&calculator](RecordWriter& body) { body.CountedString(calculator.path); });
  for (const Variable& variable : calculator.variables.entries) WriteVariableRecord(out, variable);
  out.Record(TagFormBegin);
  const Form* form = calculator.form.get();
  const FieldsStyle style = form != nullptr ? form->fieldsStyle : FieldsStyle::Auto;
  out.Record(TagFieldsStyle,
             [style](RecordWriter& body) { body.I32(static_cast<std::int32_t>(style)); });
  if (form != nullptr) {
    for (const auto& field : form->fields) {
      field->WriteRecord(out);
      WriteProperties(out, field->properties);
    }
  }
  out.Record(TagFormEnd);
  out.Record(TagEnd);
  return !out.Failed();
}

bool ReadCalculatorBytes(Calculator& calculator, std::string_view bytes) {
  // fmemopen wants a buffer of its own, and no buffer at all for no bytes.
  std::string copy(bytes);
  std::FILE* file = copy.empty() ? nullptr : fmemopen(copy.data(), copy.size(), "rb");
  if (file == nullptr) {
    SetError(Message::FileReadError);
    return false;
  }
  FileStream stream(file);
  return ReadCalculator(calculator, stream);
}

bool ReadCalculator(Calculator& calculator, FileStream& stream) {
  RecordReader in(stream);
  const std::optional<std::uint16_t> version = ReadHeader(in);
  if (!version) return false;
  ReadState state{.version = *version};
  while (ReadRecord(in, calculator, state)) {
  }
  in.CheckVariablesNamed(calculator.variables.entries.size());
  return state.ended && !in.Failed();
}

}  // namespace kavel
