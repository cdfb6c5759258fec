// The operator instructions, shared by the interpreter's dispatch table.
#pragma once

namespace kavel::detail {

enum class Arithmetic { Add, Sub, Mul, Div };
enum class Relation { Eq, Lt, Gt };

// A DateTime operand makes +, -, *, / and unary minus give a DateTime; % and ^ give Numbers.
// One instance per operator, so the operator costs no branch.
template <Arithmetic op>
void ExecArithmetic();
void ExecNeg();
void ExecPercent();
void ExecPow();
void ExecConcat();
void ExecCompare(Relation relation);
// <=, >= and <> are the negations of >, < and =; an Error result stays.
void ExecNegatedCompare(Relation base);

}  // namespace kavel::detail
