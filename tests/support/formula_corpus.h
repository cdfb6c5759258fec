// Typical formulas, written for en_US, shared by the printer's round-trip test and the formula
// benchmark. Their literals survive display: numbers of at most 14 significant digits and dates
// with four-digit years that a two-digit year reads back as the same year.
#pragma once

#include <array>
#include <string_view>

namespace kavel {

struct CorpusVariable {
  std::u16string_view name;
  double value;
};

// The variables the corpus names, with values that keep every formula's result finite; rate, n
// and sum are also the names of functions.
inline constexpr std::array<CorpusVariable, 8> kCorpusVariables = {{
    {u"x", 3.5},
    {u"y", 12},
    {u"interest", 0.05},
    {u"months", 360},
    {u"amount", 200000},
    {u"rate", 5},
    {u"n", 360},
    {u"sum", 2},
}};

inline constexpr std::array<std::u16string_view, 48> kFormulaCorpus = {
    u"=1+2*3",
    u"=(1+2)*3",
    u"=2^3^2",
    u"=-2^2",
    u"=(-2)^2",
    u"=1+2&3",
    u"=1<2<3",
    u"=x>=10",
    u"=x<>y",
    u"=-5%",
    u"=+x*-y",
    u"=x%%",
    u"=\"Hello\"&\" \"&\"world\"",
    u"=\"say \"\"hi\"\"\"",
    u"=If(x>0,\"pos\",\"neg\")",
    u"=If(x>0,x)",
    u"=If(x>1,If(y>1,1,2),3)",
    u"=Sum(1,2,3,4,5)",
    u"=Average(x,y,10)",
    u"=Max(x,y)-Min(x,y)",
    u"=Round(x/3,2)",
    u"=Abs(-x)",
    u"=Sqrt(x*x+y*y)",
    u"=Pmt(interest/12,months,amount)",
    u"=Fv(interest/12,months,-100)",
    u"=Len(\"abcdef\")",
    u"=Upper(Left(\"hello\",3))",
    u"=Concatenate(\"a\",\"b\",\"c\")",
    u"=And(x>1,y<100)",
    u"=Or(x=1,Not(y=2))",
    u"=Year(Date(2006,1,2))",
    u"=1/2/2006",
    u"=13:45:10",
    u"=1/2/2006 6:30",
    u"=100 / 4 / 5",
    u"=5 / 100 / x",
    u"=-Pmt(rate/100/12,n,amount)",
    u"=sum*Sum(sum,rate,n)",
    u"=0.1+0.2",
    u"=1e20*x",
    u"=1.5e-7",
    u"=true",
    u"=!!NA",
    u"=IsError(1/0)",
    u"=Pi()*x^2",
    u"=Mod(months,7)+Int(amount/1000)",
    u"=x&\"\"",
    u"=",
};

}  // namespace kavel
