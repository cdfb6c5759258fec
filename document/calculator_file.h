// The ".ca" file of a calculator: saved and loaded by path, or written and read over an open
// stream.
#pragma once

#include <string_view>

#include "document/calculator.h"

namespace kavel {

class FileStream;
class RecordReader;
class RecordWriter;

// Writes the calculator to its path through a temporary file renamed over the old one. On
// failure (10, 14 or 48 pending, or 16 for a title, name, item or path longer than a file
// stores) the previous file is left as it was.
bool SaveCalculator(Calculator& calculator);
// Reads the file at the calculator's path into a calculator CreateCalculator has just made. On
// failure (11 or 13 pending) the calculator keeps everything read before it. The calculator keeps
// the path it was opened with.
bool LoadCalculator(Calculator& calculator);
// True when the file at the calculator's path is no longer the one it last loaded or saved there:
// another program replaced, rewrote or removed it. False while the calculator knows no file.
bool FileChangedOnDisk(const Calculator& calculator);

// Header, path, variables with their literal records, the form and its fields, end. False, with
// error 16 pending, when a text was longer than a file stores: the bytes written are no file.
bool WriteCalculator(const Calculator& calculator, FileStream& stream);
bool ReadCalculator(Calculator& calculator, FileStream& stream);
// Reads the calculator from the bytes of its file, as ReadCalculator reads the file (13 pending on
// failure): the page engine's load and publish's check of what it puts in the page.
bool ReadCalculatorBytes(Calculator& calculator, std::string_view bytes);

// One variable's record and its text literals' records; its body read back into an Empty variable
// (the literals follow the body, and are read with it).
void WriteVariableRecord(RecordWriter& out, const Variable& variable);
void ReadVariableBody(RecordReader& in, Variable& variable);

}  // namespace kavel
