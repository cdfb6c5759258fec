// The buffers between the page's script and the page engine.
#include "web/page_exchange.h"

#include "document/calculator.h"
#include "document/calculator_file.h"
#include "engine/unicode_text.h"
#include "functions/catalogue.h"

namespace kavel {
namespace {

std::string& In() {
  static std::string in;
  return in;
}

std::string& Out() {
  static std::string out;
  return out;
}

}  // namespace

// The view points into the input buffer itself, so it holds only until the next kp_buffer call. A
// length past the buffer's end is cut to what is there.
std::string_view Written(std::int32_t length) {
  return std::string_view(In()).substr(0, static_cast<std::size_t>(length));
}

std::int32_t Answer(std::u16string_view text) { return Answer(ToUtf8(text)); }

// Each answer replaces the one before, so the script must copy a text out before it makes another
// call that answers.
std::int32_t Answer(std::string text) {
  Out() = std::move(text);
  return static_cast<std::int32_t>(Out().size());
}

void SetUpEngine() {
  static bool installed = false;
  if (installed) return;
  InstallFunctionEvaluators();
  installed = true;
}

std::unique_ptr<Calculator> CalculatorFromBytes(std::string_view bytes) {
  SetUpEngine();
  std::unique_ptr<Calculator> calculator = CreateCalculator(u"page.ca");
  if (!ReadCalculatorBytes(*calculator, bytes)) return nullptr;
  // Callers dereference the form without a check, so it has to exist before the calculator is
  // handed out.
  calculator->EnsureForm();
  return calculator;
}

}  // namespace kavel

using namespace kavel;

// Resizing can move the bytes, so the script takes the pointer anew for every write.
KAVEL_EXPORT(kp_buffer) char* kp_buffer(std::int32_t size) {
  In().resize(static_cast<std::size_t>(size));
  return In().data();
}

KAVEL_EXPORT(kp_text) const char* kp_text() { return Out().data(); }

KAVEL_EXPORT(kp_text_length) std::int32_t kp_text_length() {
  return static_cast<std::int32_t>(Out().size());
}
