// What an error's box says below its message: the field that failed and, for a formula that does
// not compile, the text at the error, with a word on the field whose name the formula could not
// reach there.
#pragma once

#include <QString>
#include <string_view>

namespace kavel {

class Field;
class Form;
struct InputFailure;

// The detail of the error pending in the field's text, a formula or typed input; empty when no
// error is pending.
QString ErrorDetail(const Field& field, std::u16string_view text);

// After a commit that failed: its box names the field and what failed in it, and the computed
// fields, which it did not recalculate, show their values out of date until the next
// recalculation.
void NoteCommitFailure(const Form& form, const InputFailure& failure);

}  // namespace kavel
