// The function catalogue: the rows in their fixed order, bound to the families' evaluators by
// name at first use, and the case-insensitive lookup by name.
#include "functions/catalogue.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <numeric>

#include "engine/opcodes.h"
#include "functions/families.h"
#include "statistics/families.h"

namespace kavel {
namespace {

// A bool with names, so the last column of kRows reads as a word. As a type of its own it also
// refuses a bare true or false there, since neither converts to an enumeration.
enum Evaluation : bool { NoEvaluation = false, Evaluated = true };

// The compile-time part of a function's entry; BindEvaluators joins it with the evaluator at run
// time. The rows fill these fields by position, so exchanging two of the same type, such as
// minArgs and maxArgs, would still compile while changing what the numbers in kRows mean.
struct CatalogueRow {
  // Spelled as the families spell it, capitals included: Bind asserts the exact spelling, although
  // FindFunction accepts any letter case. It must stay ASCII, since FoldCase folds nothing else.
  std::u16string_view name;
  // Evaluators lean on the minimum: Subtotal, with 2, takes ArgCount() - 1 as its number of
  // references, and Sumproduct, with 1, reads the first range without asking whether there is one.
  std::uint8_t minArgs;
  // Inclusive: Sumif, with 2 and 3, takes two or three arguments and tells the cases apart by
  // ArgCount().
  std::uint8_t maxArgs;
  // Shared by functions whose arguments are alike: Sum, Max and Median have 3001. Rows that take
  // no arguments, such as Pi, hold 0.
  std::uint16_t argsHelpId;
  std::uint16_t descriptionId;
  // Not the grouping of the evaluator families: ArrayEvaluators supplies both Sumif, filed under
  // CategoryMathTrig, and Countif, filed under CategoryStatistical.
  FunctionCategory category;
  Evaluation evaluation;  // NoEvaluation: compiles, but no family may evaluate it
};

// The row index is the FunctionNumber that compiled code and calculator files store: rows are
// never inserted, removed or moved.
// clang-format off
constexpr CatalogueRow kRows[] = {
    {u"Abs", 1, 1, 3000, 5523, CategoryMathTrig, Evaluated},  // 0
    {u"Count", 1, 30, 3001, 5500, CategoryStatistical, Evaluated},  // 1
    {u"CountA", 1, 30, 3001, 5600, CategoryStatistical, Evaluated},  // 2
    {u"Sum", 1, 30, 3001, 5504, CategoryMathTrig, Evaluated},  // 3
    {u"Product", 1, 30, 3001, 5601, CategoryMathTrig, Evaluated},  // 4
    {u"Average", 1, 30, 3001, 5505, CategoryStatistical, Evaluated},  // 5
    {u"Max", 1, 30, 3001, 5507, CategoryStatistical, Evaluated},  // 6
    {u"Min", 1, 30, 3001, 5506, CategoryStatistical, Evaluated},  // 7
    {u"Sin", 1, 1, 3000, 5514, CategoryMathTrig, Evaluated},  // 8
    {u"Cos", 1, 1, 3000, 5515, CategoryMathTrig, Evaluated},  // 9
    {u"Tan", 1, 1, 3000, 5516, CategoryMathTrig, Evaluated},  // 10
    {u"Atan", 1, 1, 3000, 5517, CategoryMathTrig, Evaluated},  // 11
    {u"Asin", 1, 1, 3000, 5568, CategoryMathTrig, Evaluated},  // 12
    {u"Acos", 1, 1, 3000, 5569, CategoryMathTrig, Evaluated},  // 13
    {u"Pi", 0, 0, 0, 5518, CategoryMathTrig, Evaluated},  // 14
    {u"Ln", 1, 1, 3000, 5521, CategoryMathTrig, Evaluated},  // 15
    {u"Log10", 1, 1, 3000, 5522, CategoryMathTrig, Evaluated},  // 16
    {u"Sign", 1, 1, 3000, 5525, CategoryMathTrig, Evaluated},  // 17
    {u"And", 1, 30, 3002, 5533, CategoryLogical, Evaluated},  // 18
    {u"Or", 1, 30, 3002, 5534, CategoryLogical, Evaluated},  // 19
    {u"Not", 1, 1, 3003, 5535, CategoryLogical, Evaluated},  // 20
    {u"Ceiling", 2, 2, 3004, 5645, CategoryMathTrig, Evaluated},  // 21
    {u"Sqrt", 1, 1, 3000, 5519, CategoryMathTrig, Evaluated},  // 22
    {u"Exp", 1, 1, 3000, 5520, CategoryMathTrig, Evaluated},  // 23
    {u"Int", 1, 1, 3000, 5524, CategoryMathTrig, Evaluated},  // 24
    {u"Round", 2, 2, 3025, 5526, CategoryMathTrig, Evaluated},  // 25
    {u"Fv", 3, 5, 3005, 5546, CategoryFinancial, Evaluated},  // 26
    {u"Pmt", 3, 5, 3006, 5548, CategoryFinancial, Evaluated},  // 27
    {u"IPmt", 4, 6, 3007, 5598, CategoryFinancial, Evaluated},  // 28
    {u"Nper", 3, 5, 3008, 5547, CategoryFinancial, Evaluated},  // 29
    {u"PPmt", 4, 6, 3009, 5599, CategoryFinancial, Evaluated},  // 30
    {u"Rate", 3, 6, 3010, 5549, CategoryFinancial, Evaluated},  // 31
    {u"Pv", 3, 5, 3011, 5545, CategoryFinancial, Evaluated},  // 32
    {u"Var", 1, 30, 3001, 5543, CategoryStatistical, Evaluated},  // 33
    {u"VarP", 1, 30, 3001, 5606, CategoryStatistical, Evaluated},  // 34
    {u"Stdev", 1, 30, 3001, 5512, CategoryStatistical, Evaluated},  // 35
    {u"StdevP", 1, 30, 3001, 5605, CategoryStatistical, Evaluated},  // 36
    {u"If", 2, 3, 3013, 5501, CategoryLogical, Evaluated},  // 37
    {u"Len", 1, 1, 3014, 5529, CategoryText, Evaluated},  // 38
    {u"Left", 1, 2, 3017, 5578, CategoryText, Evaluated},  // 39
    {u"Right", 1, 2, 3017, 5579, CategoryText, Evaluated},  // 40
    {u"Exact", 2, 2, 3016, 5580, CategoryText, Evaluated},  // 41
    {u"IsBlank", 1, 1, 3015, 5589, CategoryInformation, Evaluated},  // 42
    {u"IsError", 1, 1, 3015, 5503, CategoryInformation, Evaluated},  // 43
    {u"IsLogical", 1, 1, 3015, 5610, CategoryInformation, Evaluated},  // 44
    {u"IsNumber", 1, 1, 3015, 5588, CategoryInformation, Evaluated},  // 45
    {u"IsText", 1, 1, 3015, 5587, CategoryInformation, Evaluated},  // 46
    {u"Date", 3, 3, 3018, 5553, CategoryDateTime, Evaluated},  // 47
    {u"Time", 3, 3, 3019, 5554, CategoryDateTime, Evaluated},  // 48
    {u"Day", 1, 1, 3020, 5555, CategoryDateTime, Evaluated},  // 49
    {u"Month", 1, 1, 3020, 5556, CategoryDateTime, Evaluated},  // 50
    {u"Year", 1, 1, 3020, 5557, CategoryDateTime, Evaluated},  // 51
    {u"Weekday", 1, 2, 3022, 5558, CategoryDateTime, Evaluated},  // 52
    {u"Hour", 1, 1, 3021, 5559, CategoryDateTime, Evaluated},  // 53
    {u"Minute", 1, 1, 3021, 5560, CategoryDateTime, Evaluated},  // 54
    {u"Second", 1, 1, 3021, 5561, CategoryDateTime, Evaluated},  // 55
    {u"Sinh", 1, 1, 3000, 5619, CategoryMathTrig, Evaluated},  // 56
    {u"Cosh", 1, 1, 3000, 5620, CategoryMathTrig, Evaluated},  // 57
    {u"Tanh", 1, 1, 3000, 5621, CategoryMathTrig, Evaluated},  // 58
    {u"Radians", 1, 1, 3000, 5690, CategoryMathTrig, Evaluated},  // 59
    {u"Degrees", 1, 1, 3000, 5691, CategoryMathTrig, Evaluated},  // 60
    {u"Log", 1, 2, 3024, 5573, CategoryMathTrig, Evaluated},  // 61
    {u"Floor", 2, 2, 3004, 5642, CategoryMathTrig, Evaluated},  // 62
    {u"Trunc", 1, 2, 3025, 5609, CategoryMathTrig, Evaluated},  // 63
    {u"Asinh", 1, 1, 3000, 5622, CategoryMathTrig, Evaluated},  // 64
    {u"Acosh", 1, 1, 3000, 5623, CategoryMathTrig, Evaluated},  // 65
    {u"Atanh", 1, 1, 3000, 5624, CategoryMathTrig, Evaluated},  // 66
    {u"Fact", 1, 1, 3000, 5602, CategoryMathTrig, Evaluated},  // 67
    {u"Permut", 2, 2, 3026, 5656, CategoryStatistical, Evaluated},  // 68
    {u"Combin", 2, 2, 3026, 5633, CategoryMathTrig, Evaluated},  // 69
    {u"Lower", 1, 1, 3014, 5575, CategoryText, Evaluated},  // 70
    {u"Upper", 1, 1, 3014, 5576, CategoryText, Evaluated},  // 71
    {u"Replace", 4, 4, 3027, 5582, CategoryText, Evaluated},  // 72
    {u"Code", 1, 1, 3014, 5584, CategoryText, Evaluated},  // 73
    {u"Char", 1, 1, 3000, 5574, CategoryText, Evaluated},  // 74
    {u"IsErr", 1, 1, 3015, 5586, CategoryInformation, Evaluated},  // 75
    {u"IsNA", 1, 1, 3015, 5502, CategoryInformation, Evaluated},  // 76
    {u"IsNonText", 1, 1, 3015, 5604, CategoryInformation, Evaluated},  // 77
    {u"IsRef", 1, 1, 3015, 5572, CategoryInformation, Evaluated},  // 78
    {u"NA", 0, 0, 0, 5510, CategoryInformation, Evaluated},  // 79
    {u"Value", 1, 1, 3014, 5530, CategoryText, Evaluated},  // 80
    {u"Mid", 3, 3, 3028, 5528, CategoryText, Evaluated},  // 81
    {u"Rand", 0, 0, 0, 5552, CategoryMathTrig, Evaluated},  // 82
    {u"Atan2", 2, 2, 3029, 5567, CategoryMathTrig, Evaluated},  // 83
    {u"Npv", 2, 30, 3030, 5511, CategoryFinancial, Evaluated},  // 84
    {u"RoundUp", 2, 2, 3025, 5612, CategoryMathTrig, Evaluated},  // 85
    {u"RoundDown", 2, 2, 3025, 5613, CategoryMathTrig, Evaluated},  // 86
    {u"Even", 1, 1, 3000, 5636, CategoryMathTrig, Evaluated},  // 87
    {u"Odd", 1, 1, 3000, 5655, CategoryMathTrig, Evaluated},  // 88
    {u"Mod", 2, 2, 3031, 5536, CategoryMathTrig, Evaluated},  // 89
    {u"Find", 2, 3, 3032, 5585, CategoryText, Evaluated},  // 90
    {u"Substitute", 3, 4, 3033, 5583, CategoryText, Evaluated},  // 91
    {u"Rept", 2, 2, 3034, 5527, CategoryText, Evaluated},  // 92
    {u"Proper", 1, 1, 3014, 5577, CategoryText, Evaluated},  // 93
    {u"Syd", 4, 4, 3035, 5595, CategoryFinancial, Evaluated},  // 94
    {u"Sln", 3, 3, 3036, 5594, CategoryFinancial, Evaluated},  // 95
    {u"Ddb", 4, 5, 3037, 5596, CategoryFinancial, Evaluated},  // 96
    {u"Irr", 1, 2, 3038, 5551, CategoryFinancial, Evaluated},  // 97
    {u"Now", 0, 0, 0, 5562, CategoryDateTime, Evaluated},  // 98
    {u"Today", 0, 0, 0, 5616, CategoryDateTime, Evaluated},  // 99
    {u"VLookup", 3, 4, 3040, 5571, CategoryInformation, Evaluated},  // 100
    {u"HLookup", 3, 4, 3039, 5570, CategoryInformation, Evaluated},  // 101
    {u"Power", 2, 2, 3041, 5689, CategoryMathTrig, Evaluated},  // 102
    {u"Countblank", 1, 1, 3042, 5695, CategoryStatistical, Evaluated},  // 103
    {u"Columns", 1, 1, 3042, 5564, CategoryInformation, Evaluated},  // 104
    {u"Rows", 1, 1, 3042, 5563, CategoryInformation, Evaluated},  // 105
    {u"Match", 2, 3, 3044, 5705, CategoryInformation, Evaluated},  // 106
    {u"N", 1, 1, 3015, 5591, CategoryInformation, Evaluated},  // 107
    {u"T", 1, 1, 3015, 5590, CategoryText, Evaluated},  // 108
    {u"Datevalue", 1, 1, 3014, 5592, CategoryDateTime, Evaluated},  // 109
    {u"Timevalue", 1, 1, 3014, 5593, CategoryDateTime, Evaluated},  // 110
    {u"Dsum", 3, 3, 3043, 5538, CategoryDatabase, Evaluated},  // 111
    {u"Dcount", 3, 3, 3043, 5537, CategoryDatabase, Evaluated},  // 112
    {u"Daverage", 3, 3, 3043, 5539, CategoryDatabase, Evaluated},  // 113
    {u"Dmin", 3, 3, 3043, 5540, CategoryDatabase, Evaluated},  // 114
    {u"Dmax", 3, 3, 3043, 5541, CategoryDatabase, Evaluated},  // 115
    {u"Dcounta", 3, 3, 3043, 5611, CategoryDatabase, Evaluated},  // 116
    {u"Dproduct", 3, 3, 3043, 5706, CategoryDatabase, Evaluated},  // 117
    {u"Dstdev", 3, 3, 3043, 5542, CategoryDatabase, Evaluated},  // 118
    {u"Dvar", 3, 3, 3043, 5544, CategoryDatabase, Evaluated},  // 119
    {u"Dstdevp", 3, 3, 3043, 5607, CategoryDatabase, Evaluated},  // 120
    {u"Dvarp", 3, 3, 3043, 5608, CategoryDatabase, Evaluated},  // 121
    {u"Dget", 3, 3, 3043, 5625, CategoryDatabase, Evaluated},  // 122
    {u"Sumif", 2, 3, 3045, 5693, CategoryMathTrig, Evaluated},  // 123
    {u"Countif", 2, 2, 3046, 5694, CategoryStatistical, Evaluated},  // 124
    {u"Index", 3, 4, 3047, 5707, CategoryInformation, Evaluated},  // 125
    {u"Row", 0, 1, 3048, 5508, CategoryInformation, NoEvaluation},  // 126
    {u"Column", 0, 1, 3048, 5509, CategoryInformation, NoEvaluation},  // 127
    {u"Indirect", 1, 2, 3014, 5750, CategoryInformation, NoEvaluation},  // 128
    {u"Fixed", 1, 3, 3095, 5513, CategoryText, Evaluated},  // 129
    {u"Concatenate", 1, 30, 3096, 5688, CategoryText, Evaluated},  // 130
    {u"True", 0, 0, 0, 5531, CategoryLogical, Evaluated},  // 131
    {u"False", 0, 0, 0, 5532, CategoryLogical, Evaluated},  // 132
    {u"Lookup", 3, 3, 3097, 5704, CategoryInformation, Evaluated},  // 133
    {u"Mirr", 3, 3, 3098, 5550, CategoryFinancial, Evaluated},  // 134
    {u"Offset", 3, 5, 3099, 5565, CategoryInformation, NoEvaluation},  // 135
    {u"Type", 1, 1, 3015, 5566, CategoryInformation, Evaluated},  // 136
    {u"Trim", 1, 1, 3014, 5581, CategoryText, Evaluated},  // 137
    {u"Clean", 1, 1, 3014, 5597, CategoryText, Evaluated},  // 138
    {u"Rank", 2, 3, 3100, 5614, CategoryStatistical, Evaluated},  // 139
    {u"Address", 2, 5, 3101, 5615, CategoryInformation, NoEvaluation},  // 140
    {u"Median", 1, 30, 3001, 5617, CategoryStatistical, Evaluated},  // 141
    {u"Sumproduct", 1, 30, 3102, 5618, CategoryMathTrig, Evaluated},  // 142
    {u"Avedev", 1, 30, 3001, 5626, CategoryStatistical, Evaluated},  // 143
    {u"Betadist", 3, 5, 3103, 5627, CategoryStatistical, Evaluated},  // 144
    {u"Gammaln", 1, 1, 3000, 5628, CategoryStatistical, Evaluated},  // 145
    {u"Betainv", 3, 5, 3104, 5629, CategoryStatistical, Evaluated},  // 146
    {u"Binomdist", 4, 4, 3105, 5630, CategoryStatistical, Evaluated},  // 147
    {u"Chidist", 2, 2, 3106, 5631, CategoryStatistical, Evaluated},  // 148
    {u"Chiinv", 2, 2, 3106, 5632, CategoryStatistical, Evaluated},  // 149
    {u"Confidence", 3, 3, 3108, 5634, CategoryStatistical, Evaluated},  // 150
    {u"Critbinom", 3, 3, 3109, 5635, CategoryStatistical, Evaluated},  // 151
    {u"Expondist", 3, 3, 3110, 5637, CategoryStatistical, Evaluated},  // 152
    {u"Fdist", 3, 3, 3111, 5638, CategoryStatistical, Evaluated},  // 153
    {u"Finv", 3, 3, 3112, 5639, CategoryStatistical, Evaluated},  // 154
    {u"Fisher", 1, 1, 3000, 5640, CategoryStatistical, Evaluated},  // 155
    {u"Fisherinv", 1, 1, 3000, 5641, CategoryStatistical, Evaluated},  // 156
    {u"Gammadist", 4, 4, 3113, 5643, CategoryStatistical, Evaluated},  // 157
    {u"Gammainv", 3, 3, 3114, 5644, CategoryStatistical, Evaluated},  // 158
    {u"Hypgeomdist", 4, 4, 3115, 5646, CategoryStatistical, Evaluated},  // 159
    {u"Lognormdist", 3, 3, 3116, 5647, CategoryStatistical, Evaluated},  // 160
    {u"Loginv", 3, 3, 3117, 5648, CategoryStatistical, Evaluated},  // 161
    {u"Negbinomdist", 3, 3, 3118, 5649, CategoryStatistical, Evaluated},  // 162
    {u"Normdist", 4, 4, 3119, 5650, CategoryStatistical, Evaluated},  // 163
    {u"Normsdist", 1, 1, 3120, 5651, CategoryStatistical, Evaluated},  // 164
    {u"Norminv", 3, 3, 3121, 5652, CategoryStatistical, Evaluated},  // 165
    {u"Normsinv", 1, 1, 3122, 5653, CategoryStatistical, Evaluated},  // 166
    {u"Standardize", 3, 3, 3123, 5654, CategoryStatistical, Evaluated},  // 167
    {u"Poisson", 3, 3, 3124, 5657, CategoryStatistical, Evaluated},  // 168
    {u"Tdist", 3, 3, 3125, 5658, CategoryStatistical, Evaluated},  // 169
    {u"Weibull", 4, 4, 3126, 5659, CategoryStatistical, Evaluated},  // 170
    {u"Sumxmy2", 2, 2, 3136, 5660, CategoryMathTrig, Evaluated},  // 171
    {u"Sumx2my2", 2, 2, 3136, 5661, CategoryMathTrig, Evaluated},  // 172
    {u"Sumx2py2", 2, 2, 3136, 5662, CategoryMathTrig, Evaluated},  // 173
    {u"Chitest", 2, 2, 3136, 5663, CategoryStatistical, Evaluated},  // 174
    {u"Correl", 2, 2, 3136, 5664, CategoryStatistical, Evaluated},  // 175
    {u"Covar", 2, 2, 3136, 5665, CategoryStatistical, Evaluated},  // 176
    {u"Forecast", 3, 3, 3127, 5666, CategoryStatistical, Evaluated},  // 177
    {u"Ftest", 2, 2, 3136, 5667, CategoryStatistical, Evaluated},  // 178
    {u"Intercept", 2, 2, 3128, 5668, CategoryStatistical, Evaluated},  // 179
    {u"Pearson", 2, 2, 3136, 5669, CategoryStatistical, Evaluated},  // 180
    {u"Rsq", 2, 2, 3128, 5670, CategoryStatistical, Evaluated},  // 181
    {u"Steyx", 2, 2, 3128, 5671, CategoryStatistical, Evaluated},  // 182
    {u"Slope", 2, 2, 3128, 5672, CategoryStatistical, Evaluated},  // 183
    {u"Prob", 3, 4, 3129, 5673, CategoryStatistical, Evaluated},  // 184
    {u"Devsq", 1, 30, 3001, 5674, CategoryStatistical, Evaluated},  // 185
    {u"Geomean", 1, 30, 3001, 5675, CategoryStatistical, Evaluated},  // 186
    {u"Harmean", 1, 30, 3001, 5676, CategoryStatistical, Evaluated},  // 187
    {u"Sumsq", 1, 30, 3001, 5677, CategoryMathTrig, Evaluated},  // 188
    {u"Kurt", 1, 30, 3001, 5678, CategoryStatistical, Evaluated},  // 189
    {u"Skew", 1, 30, 3001, 5679, CategoryStatistical, Evaluated},  // 190
    {u"Ztest", 2, 3, 3130, 5680, CategoryStatistical, Evaluated},  // 191
    {u"Large", 2, 2, 3131, 5681, CategoryStatistical, Evaluated},  // 192
    {u"Small", 2, 2, 3131, 5682, CategoryStatistical, Evaluated},  // 193
    {u"Percentile", 2, 2, 3132, 5683, CategoryStatistical, Evaluated},  // 194
    {u"Percentrank", 2, 3, 3133, 5684, CategoryStatistical, Evaluated},  // 195
    {u"Mode", 1, 30, 3001, 5685, CategoryStatistical, Evaluated},  // 196
    {u"Trimmean", 2, 2, 3134, 5686, CategoryStatistical, Evaluated},  // 197
    {u"Tinv", 2, 2, 3135, 5687, CategoryStatistical, Evaluated},  // 198
    {u"AverageA", 1, 30, 3001, 5696, CategoryStatistical, Evaluated},  // 199
    {u"MaxA", 1, 30, 3001, 5697, CategoryStatistical, Evaluated},  // 200
    {u"MinA", 1, 30, 3001, 5698, CategoryStatistical, Evaluated},  // 201
    {u"StdevpA", 1, 30, 3001, 5699, CategoryStatistical, Evaluated},  // 202
    {u"VarpA", 1, 30, 3001, 5700, CategoryStatistical, Evaluated},  // 203
    {u"StdevA", 1, 30, 3001, 5701, CategoryStatistical, Evaluated},  // 204
    {u"VarA", 1, 30, 3001, 5702, CategoryStatistical, Evaluated},  // 205
    {u"Subtotal", 2, 30, 3144, 5761, CategoryMathTrig, Evaluated},  // 206
};
// clang-format on
static_assert(kRows[kIfFunction].name == std::u16string_view(u"If"),
              "kIfFunction names the catalogue's If row");

// Names are ASCII, so folding ASCII letters is the whole case-insensitive comparison.
constexpr char16_t FoldCase(char16_t c) {
  // Adds 32 to A to Z, so u'A' (65) becomes u'a' (97). Digits, as in Log10, and characters outside
  // ASCII pass unchanged, so a name with an accented letter equals no catalogue name.
  return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

// The order shared by the sort in SortByName and the binary search in FindFunction; the search is
// reliable only while both use this same comparison. A name that begins another comes first, so
// Count precedes CountA.
constexpr bool NameLess(std::u16string_view a, std::u16string_view b) {
  return std::ranges::lexicographical_compare(a, b, {}, FoldCase, FoldCase);
}

// Uses the same folding as NameLess, so two names are equal here exactly when neither is less than
// the other. FindFunction needs that agreement to tell a match from a mere neighbour.
constexpr bool NameEqual(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, {}, FoldCase, FoldCase);
}

// Row numbers ordered by name, for the binary search the scanner runs on every name it reads.
constexpr std::array<FunctionNumber, std::size(kRows)> SortByName() {
  std::array<FunctionNumber, std::size(kRows)> order{};
  std::iota(order.begin(), order.end(), FunctionNumber{0});
  // The projection looks up each number's name, so only the numbers move and kRows keeps the order
  // that stored function numbers require. The result begins 0, 13, 65, 140, 18, for Abs, Acos,
  // Acosh, Address and And.
  std::ranges::sort(order, NameLess, [](FunctionNumber n) { return kRows[n].name; });
  return order;
}

// Computed by the compiler, so lookups find it ready before any run-time initialisation and the
// assertion below can inspect it. A row added at the end of kRows is picked up without a change
// here.
constexpr std::array<FunctionNumber, std::size(kRows)> kRowsByName = SortByName();

// Comparing neighbours is enough, because sorting has put equal names side by side. Of two rows
// whose names differ only by case, FindFunction could return just one, and the other would be out
// of reach by name.
static_assert(std::ranges::adjacent_find(kRowsByName, NameEqual,
                                         [](FunctionNumber n) { return kRows[n].name; }) ==
                  kRowsByName.end(),
              "names must differ even when case is ignored");

// Declared ahead because FunctionCatalogue calls it, while its definition follows the public
// functions in the same unnamed namespace.
std::array<FunctionEntry, std::size(kRows)> BindEvaluators();

}  // namespace

const FunctionNumber kFunctionCount = std::size(kRows);

// The entry at index n describes the function numbered n, so a result of FindFunction indexes it
// directly, as Subtotal does to reach the function it hands its references to.
std::span<const FunctionEntry> FunctionCatalogue() {
  // Built once, on the first call. BindEvaluators must not call FunctionCatalogue, directly or
  // through a family: re-entering the initialisation of a local static is undefined behaviour.
  static const std::array<FunctionEntry, std::size(kRows)> catalogue = BindEvaluators();
  return catalogue;
}

// Hands the engine one evaluator slot per function number. A row without evaluation still takes
// its place, as a null pointer; leaving it out would shift every later evaluator to the wrong
// number.
void InstallFunctionEvaluators() {
  // Static, so the table is built once and outlives this call, whatever InstallEvaluators keeps of
  // it.
  static const std::array<Evaluator, std::size(kRows)> evaluators = [] {
    std::array<Evaluator, std::size(kRows)> byNumber{};
    // Takes just the evaluator member of each entry, in catalogue order: Sum's lands at 3, and
    // 126, for Row, receives nullptr.
    std::ranges::transform(FunctionCatalogue(), byNumber.begin(), &FunctionEntry::evaluator);
    return byNumber;
  }();
  InstallEvaluators(evaluators);
}

// Gives the row number, or nothing when no name matches; an empty name matches none. It reads only
// compile-time tables, so it works while the catalogue is still being built, which Bind depends
// on.
std::optional<FunctionNumber> FindFunction(std::u16string_view name) {
  // Finds the first row whose name is not less than the one given, in about eight steps for 207
  // rows. That is where a match would stand, not proof of one: "su" lands on Substitute.
  const auto found = std::ranges::lower_bound(kRowsByName, name, NameLess,
                                              [](FunctionNumber n) { return kRows[n].name; });
  // The end test comes first, because a name past the last row, such as "zz" after Ztest, leaves
  // nothing to dereference. The equality test then turns neighbours away, while "SUM" passes as
  // Sum and yields 3.
  if (found == kRowsByName.end() || !NameEqual(kRows[*found].name, name)) return std::nullopt;
  return *found;
}

// Judged by the mark in kRows and not by what has been bound, so Bind can ask before the catalogue
// is finished. Offset gives false, although its name is found and its number is valid.
bool IsEvaluated(FunctionNumber number) {
  // The range test stands first so that a number beyond the table, such as 207, gives false
  // instead of reading past kRows.
  return number < kFunctionCount && kRows[number].evaluation == Evaluated;
}

namespace {

// Attaches one evaluator to the row its name resolves to. The assertions stop at a mistaken
// binding; where NDEBUG removes them, the two if statements still keep an unknown name or a row
// without evaluation from changing entries.
void Bind(std::array<FunctionEntry, std::size(kRows)>& entries, const EvaluatorBinding& binding) {
  const std::optional<FunctionNumber> number = FindFunction(binding.name);
  // The lookup ignores case, so the exact comparison is added: a binding spelled "counta" would
  // resolve to row 2 and still fail here, because the row says "CountA".
  assert(number && kRows[*number].name == binding.name && "binding names no catalogue row");
  if (!number) return;
  assert(IsEvaluated(*number) && "binding names a row without evaluation");
  // A second evaluator for one row would replace the first, leaving the order of the families to
  // decide which one runs.
  assert(!entries[*number].evaluator && "row bound twice");
  if (IsEvaluated(*number)) entries[*number].evaluator = binding.evaluate;
}

// Works in two passes: an entry for each row with no evaluator, then the evaluators the families
// supply by name. The order matters, since the first pass writes whole entries and would wipe out
// evaluators already bound.
std::array<FunctionEntry, std::size(kRows)> BindEvaluators() {
  std::array<FunctionEntry, std::size(kRows)> entries{};
  // Keeps the rows' order, so entry 37 is row 37, If, and one number indexes both tables.
  std::ranges::transform(kRows, entries.begin(), [](const CatalogueRow& row) {
    // Filled by position in FunctionEntry's own order, with the evaluator first and the name after
    // the argument limits. A change to either struct has to be carried through here.
    return FunctionEntry{nullptr,        row.minArgs,       row.maxArgs, row.name,
                         row.argsHelpId, row.descriptionId, row.category};
  });
  // The list holds functions, which the loop calls for their bindings. A new family must be named
  // here, or its rows keep a null evaluator even when marked Evaluated. The order has no effect as
  // long as no row is bound twice.
  for (const auto family : {MathEvaluators, AggregateEvaluators, TextEvaluators, DateTimeEvaluators,
                            FinancialEvaluators, LogicalEvaluators, LookupEvaluators,
                            ArrayEvaluators, DatabaseEvaluators, DistributionEvaluators,
                            InverseEvaluators, DescriptiveEvaluators, SeriesEvaluators}) {
    // Binding goes by name, so a family may list its functions in any order: ArrayEvaluators has
    // Countif, row 124, before Sumif, row 123.
    for (const EvaluatorBinding& binding : family()) Bind(entries, binding);
  }
  return entries;
}

}  // namespace
}  // namespace kavel
