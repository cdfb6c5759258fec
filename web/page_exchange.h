// What the page's script and the page engine hand each other. The script writes bytes into the
// buffer kp_buffer returns; a call that answers with a text leaves it, as UTF-8, at kp_text for
// kp_text_length bytes. A page runs two engines, each in its own memory: one behind the form and
// one for a CSV file's rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#define KAVEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace kavel {

class Calculator;

// The first `length` bytes the script wrote.
std::string_view Written(std::int32_t length);
// The text at kp_text; answers its length in bytes.
std::int32_t Answer(std::u16string_view text);
std::int32_t Answer(std::string text);

// Installs the functions before the first formula runs; every export that loads calls it.
void SetUpEngine();

// A calculator read from a .ca file's bytes, not recalculated; none with the error pending.
std::unique_ptr<Calculator> CalculatorFromBytes(std::string_view bytes);

}  // namespace kavel
