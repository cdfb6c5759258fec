#include "document/snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "document/calculator_file.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "engine/engine_reset.h"
#include "engine/error_slot.h"

namespace kavel {
namespace {

// The error slot as it was before, whatever the body leaves in it: a snapshot reports nothing of
// its own, and reading one must not stop at an error that was pending before.
template <class Body>
auto KeepingErrorSlot(Body&& body) {
  const ErrorSlot before = std::exchange(TheErrorSlot(), {});
  auto result = body();
  TheErrorSlot() = before;
  return result;
}

}  // namespace

std::optional<CalculatorSnapshot> TakeSnapshot(const Calculator& calculator) {
  return KeepingErrorSlot([&calculator]() -> std::optional<CalculatorSnapshot> {
    char* buffer = nullptr;
    std::size_t size = 0;
    bool written = false;
    {
      FileStream stream(open_memstream(&buffer, &size));
      written = WriteCalculator(calculator, stream) && stream.Close();
    }
    std::optional<CalculatorSnapshot> snapshot;
    if (written && buffer != nullptr) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer);
      snapshot = CalculatorSnapshot{{bytes, bytes + size}};
    }
    std::free(buffer);
    return snapshot;
  });
}

// Fields first (combobox items own values), then the variables and the pools, as when a
// calculator goes.
void RestoreSnapshot(Calculator& calculator, const CalculatorSnapshot& snapshot) {
  if (calculator.form != nullptr) calculator.form->fields.clear();
  KeepingErrorSlot([&] {
    ResetEngine();
    std::vector<std::uint8_t> bytes = snapshot.bytes;
    FileStream stream(fmemopen(bytes.data(), bytes.size(), "rb"));
    return ReadCalculator(calculator, stream);
  });
  calculator.EnsureForm();
}

}  // namespace kavel
