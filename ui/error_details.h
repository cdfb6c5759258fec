// What an error's box says below its message: the field that failed and, for a formula that does
// not compile, the text at the error, with a word on the field whose name the formula could not
// reach there; and how a what-if trial's failure reads.
#pragma once

#include <QString>
#include <string_view>

namespace kavel {

class Field;
class Form;
struct InputFailure;
struct TrialFailure;

// The detail of the error pending in the field's text, a formula or typed input, with the hint
// that says what to do on a line of its own; empty when no error is pending.
QString ErrorDetail(const Field& field, std::u16string_view text, std::u16string_view hint);

// After a commit that failed: its box names the field and what failed in it, and the computed
// fields, which it did not recalculate, show their values out of date until the next
// recalculation.
void NoteCommitFailure(const Form& form, const InputFailure& failure);

// A what-if trial's failed input check or circular reference, as the error box words it, led by
// the field's title (its name in brackets when it has none).
QString TrialFailureText(const TrialFailure& failure);

}  // namespace kavel
