// The operator instructions the interpreter runs.
#pragma once

namespace kavel::detail {

enum class Arithmetic { Add, Sub, Mul, Div };
enum class Relation { Eq, Lt, Gt };

// What +, -, * and / compute; division by zero is the caller's to catch.
template <Arithmetic op>
constexpr double Apply(double left, double right) {
  if constexpr (op == Arithmetic::Add) return left + right;
  else if constexpr (op == Arithmetic::Sub) return left - right;
  else if constexpr (op == Arithmetic::Mul) return left * right;
  else return left / right;
}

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
