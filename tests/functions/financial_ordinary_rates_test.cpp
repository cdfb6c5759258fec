// The annuity functions and Npv at ordinary rates (1 % per period and more, either sign) over a
// grid of rates, periods, amounts and both payment timings: no result lies farther from its true
// value than the fixed order of operations put it. The results of the fixed order were produced
// by the program before the exact closed forms (kavelcalc-cli eval --json on the same formulas,
// each number written as a hex float); kNotFinite stands for a result that is not finite, which
// a formula shows as "!!Num".
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/value_cell.h"
#include "formula/value_text.h"
#include "functions/reference/financial_reference.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::CorrectDigits;
using testing::DistanceFrom;
using testing::FinancialReference;
using testing::kNotFinite;
using testing::Narrow;

// In the order of kTrueValues.
// clang-format off
constexpr double kResultsInFixedOrder[] = {
    -0x1.d9af286bca1aep+9, -0x1.dc50d79435e50p+9, 0x1.c44a50d79435ep+14, 0x1.c658ca1af286cp+14,
    -0x1.2ac3aee724f93p+7, -0x1.d4e3509cd479fp+7, 0x1.957713ad9b57dp+13, 0x1.d7f089651be8ap+13,
    0x1.85a38919cb69dp+36, 0x1.5eacc82a90ac0p+36, -0x1.e769eea1d2d13p+40, -0x1.aa83b43398680p+40,
    -0x1.bd8b67ebb9079p+9, -0x1.bd0cac5b3f5dbp+9, 0x1.a96bebb9079a9p+14, 0x1.a908e1958b67ep+14,
    0x1.dc1df69b43d16p+7, 0x1.f2a0901f00f19p+7, -0x1.7caa2080ebb31p+10, -0x1.c307a742ba559p+10,
    0x1.2ef021a020388p+13, 0x1.31f9e0c47d9adp+13, -0x1.d9361ed18a8bfp+17, -0x1.ddf5b6cebcfb9p+17,
    -0x1.bb59897547e22p+9, -0x1.ba9c5fd7a5342p+9, 0x1.a7536db6db6e0p+14, 0x1.a6bf99da2ae0dp+14,
    0x1.fcb9e8160f4c6p+7, 0x1.0eb96f6f59003p+8, -0x1.112a458bb970bp+11, -0x1.444f34618d2d9p+11,
    0x1.9e69f6fd62bafp+12, 0x1.a4a2714e9a8eap+12, -0x1.43cfe9fe213c3p+17, -0x1.48ac691a0a5cep+17,
    -0x1.b4e4a9027c458p+9, -0x1.b36fd83ba6862p+9, 0x1.a1293431b56fcp+14, 0x1.a005dab7ec1dcp+14,
    0x1.260540be71651p+8, 0x1.43e1ed8fa345ep+8, -0x1.e16287d523a81p+11, -0x1.1f5da74ddac96p+12,
    0x1.a0a759daf9faap+11, 0x1.ad27464475e6cp+11, -0x1.459b9f70b7e4bp+16, -0x1.4f605021f3d63p+16,
    -0x1.991745d1745d0p+9, -0x1.948ba2e8ba2e7p+9, 0x1.869d45d1745d0p+14, 0x1.830fe8ba2e8b9p+14,
    0x1.6abd057608900p+8, 0x1.aee01288bc30dp+8, -0x1.d386a50c285bdp+12, -0x1.1f02cb51f4324p+13,
    0x1.f3fffffffffe9p+9, 0x1.12ffffffffff4p+10, -0x1.86bdfffffffeep+14, -0x1.add0fffffffeep+14,
    -0x1.2c00000000000p+9, -0x1.1b55555555555p+9, 0x1.1e73555555555p+14, 0x1.116d000000000p+14,
    0x1.7d809b31f4272p+7, 0x1.21fafebb0eea8p+8, -0x1.27bbb36eec354p+12, -0x1.c2d35086def09p+12,
    0x1.9000000000001p+7, 0x1.2c00000000000p+8, -0x1.3898000000000p+12, -0x1.d4e4000000000p+12,
    -0x1.a8fffffffffffp+9, -0x1.ab7ffffffffffp+9, 0x1.963cfffffffffp+14, 0x1.9831266666666p+14,
    0x1.7aeb73e283d90p+8, 0x1.4cf4abc15d51cp+8, -0x1.a7a166c03c5fap+12, -0x1.5fca4a08e7136p+12,
    0x1.f3ffff87b23f6p+10, 0x1.daffff8bb4d6dp+10, -0x1.86bdff9bba64dp+15, -0x1.73347f9edca8cp+15,
    -0x1.c6fffffffffffp+9, -0x1.c67ffffffffffp+9, 0x1.b25cfffffffffp+14, 0x1.b1f8f851eb851p+14,
    0x1.1ad9bd2526720p+7, 0x1.34372e2e18a68p+7, 0x1.051f68657d778p+11, 0x1.baf4b921f9a80p+10,
    0x1.3232b1679d78dp+18, 0x1.359c6f1bf7664p+18, -0x1.d39f9942c13dfp+22, -0x1.d8f53a85e0d5fp+22,
    -0x1.c980000000005p+9, -0x1.c8c0000000005p+9, 0x1.b4b5000000003p+14, 0x1.b41ef47ae147ep+14,
    0x1.b2030afdbb220p+6, 0x1.00212bfe17b00p+7, 0x1.96f78a83619d0p+11, 0x1.59d1647bcf370p+11,
    0x1.24a3ec225a5a5p+20, 0x1.29cf122f01982p+20, -0x1.b92f1b3e87c5fp+24, -0x1.c14325796d537p+24,
    -0x1.d0fffffffffffp+9, -0x1.cf7ffffffffffp+9, 0x1.bbbcfffffffffp+14, 0x1.ba90e8f5c28f5p+14,
    -0x1.a3b522ef29000p+2, 0x1.202530047b1c0p+5, 0x1.c721bd2693280p+12, 0x1.849631bb60010p+12,
    0x1.743d6a0a33168p+26, 0x1.843175a43c976p+26, -0x1.0a0269be7d232p+31, -0x1.167a07d9c4344p+31,
    -0x1.f3fffffffffffp+9, -0x1.eefffffffffffp+9, 0x1.dc8cfffffffffp+14, 0x1.d8a4b33333332p+14,
    -0x1.f400000000000p+9, -0x1.89141de5293f0p+9, 0x1.3dc83514561fep+15, 0x1.1400db99ca122p+15,
    -0x1.0000000000000p+10, 0x1.1b176e0f6cad8p+56, 0x1.b9aac11c76fe0p+61, 0x1.b8deedae80610p+60,
    -0x1.5e00000000000p+10, -0x1.5180000000000p+10, 0x1.4c06800000000p+15, 0x1.4241c00000000p+15,
    -0x1.963d120000000p+16, -0x1.63f26fc000000p+16, 0x1.8c8a8a9f40000p+21, 0x1.653d3762e0000p+21,
    -0x1.2c51e77c868bdp+220, -0x1.06c7aa8cf5ba5p+220, 0x1.25437ad5183eap+225, 0x1.07ed3a9cad881p+225,
    -0x1.c47fffffffff9p+9, -0x1.dc50d79435e49p+9, 0x1.afa1266666660p+14, 0x1.c658ca1af2865p+14,
    -0x1.9b9c63fa833a3p+6, -0x1.b1464e4b10defp+6, 0x1.858db2c2c4f30p+11, 0x1.9a0e6b53c1d76p+11,
    -0x1.90000039beebep+5, -0x1.a50d798027492p+5, 0x1.7700003723408p+10, 0x1.8abca1e93294cp+10,
    -0x1.c17fffffffff9p+9, -0x1.bd0cac5b3f5d6p+9, 0x1.ad48f851eb84cp+14, 0x1.a908e1958b679p+14,
    -0x1.17db0b2c61b17p+6, -0x1.1515b4e26fef1p+6, 0x1.0be8cd39fbd99p+11, 0x1.0941be8573050p+11,
    0x1.7c27350f1fb91p-1, 0x1.7863a697d8704p-1, -0x1.123a5eab59884p+4, -0x1.0f834bfd4bf8fp+4,
    -0x1.c140000000033p+9, -0x1.ba9c5fd7a536ep+9, 0x1.ad16f47ae14acp+14, 0x1.a6bf99da2ae38p+14,
    -0x1.0e0c480deb29bp+6, -0x1.0a0e9f43f083fp+6, 0x1.02e431852145ep+11, 0x1.fe217c0f27148p+10,
    0x1.6face0ae623fdp+0, 0x1.6a3dde9f32232p+0, -0x1.1c80aadcc3f9fp+5, -0x1.184c5295678b1p+5,
    -0x1.c07fffffffff9p+9, -0x1.b36fd83ba685cp+9, 0x1.ac80e8f5c28efp+14, 0x1.a005dab7ec1d6p+14,
    -0x1.e353b7481731ep+5, -0x1.d53fe12aa6accp+5, 0x1.d1a872c0a9dcep+10, 0x1.c4185b86db985p+10,
    0x1.7fead8317c26cp+1, 0x1.74bc3cc52b7cap+1, -0x1.2c02d709af7f6p+6, -0x1.2345dd33a7e69p+6,
    -0x1.bcffffffffff9p+9, -0x1.948ba2e8ba2e2p+9, 0x1.a9c4b3333332dp+14, 0x1.830fe8ba2e8b3p+14,
    -0x1.00b22473db977p+5, -0x1.d2b84247039efp+4, 0x1.02f863d2efa9bp+10, 0x1.d6dae40b281d4p+9,
    0x1.3ffffffffffc0p+3, 0x1.22e8ba2e8b9f5p+3, -0x1.f4266666665eep+7, -0x1.c6ae8ba2e8b35p+7,
    -0x1.a900000000000p+9, -0x1.1b55555555555p+9, 0x1.9a23800000000p+14, 0x1.116d000000000p+14,
    0x1.7409bcf6d016ap+5, 0x1.f00cfbf3c01e3p+4, -0x1.1de50a60e2227p+10, -0x1.7d31632bd82dfp+9,
    0x1.9000000000001p+5, 0x1.0aaaaaaaaaaabp+5, -0x1.3898000000000p+10, -0x1.a0caaaaaaaaaap+9,
    0x1.fa8897465e522p+2, 0x1.08221e3992192p+3, 0x1.2522a58aba388p+3, 0x1.315358c22d861p+3,
    0x1.00b58fac24ef3p+3, 0x1.0bc1ecfb83353p+3, 0x1.24ff869911571p+3, 0x1.312e60abf2732p+3,
    0x1.78c2d1ad82ca1p+3, 0x1.8adc5700a5ed2p+3, 0x1.20ac65be9e9b1p+3, 0x1.2ca134c25fea9p+3,
    0x1.5328800e2a5f0p+3, 0x1.4f9e796abfa10p+3, 0x1.9af6dfaa3d322p+3, 0x1.96a07b921b9c4p+3,
    0x1.56b187b8f3176p+3, 0x1.531e8c9f28158p+3, 0x1.9ad2a8acf5208p+3, 0x1.967ca0602d2cfp+3,
    0x1.c493902f757fep+3, 0x1.bfef0d13e3a60p+3, 0x1.9658218dbdf3ap+3, 0x1.920d75727005dp+3,
    0x1.5d9f8e9d511dap+3, 0x1.5805445ad07ddp+3, 0x1.aa5ffd0b3ba91p+3, 0x1.a36aa74575dadp+3,
    0x1.612a88dcdab6dp+3, 0x1.5b82da920ba47p+3, 0x1.aa3baef76f65cp+3, 0x1.a346e28cd7bc4p+3,
    0x1.ce5667956c94dp+3, 0x1.c71c94cc5fd96p+3, 0x1.a5bde31e969dcp+3, 0x1.9eda197606c3dp+3,
    0x1.8274e9654d809p+3, 0x1.75046da0a8e44p+3, 0x1.e2f30b2273ee1p+3, 0x1.d15d76f2cb3c3p+3,
    0x1.8605b3ea81615p+3, 0x1.787aaef16c41ap+3, 0x1.e2ce7803a3fc2p+3, 0x1.d139f48f9a137p+3,
    0x1.f12891ca0bc0fp+3, 0x1.e0a6935d155ecp+3, 0x1.de46e137fcf3bp+3, 0x1.ccd436d1338f4p+3,
    kNotFinite, 0x1.92b1bba1c2fdbp+4, kNotFinite, kNotFinite,
    kNotFinite, 0x1.945cf7758dd38p+4, kNotFinite, kNotFinite,
    kNotFinite, 0x1.c2122aaa97233p+4, kNotFinite, kNotFinite,
    kNotFinite, kNotFinite, kNotFinite, kNotFinite,
    kNotFinite, kNotFinite, kNotFinite, kNotFinite,
    kNotFinite, kNotFinite, kNotFinite, kNotFinite,
    -0x1.4000000000000p+2, -0x1.9000000000000p+5, 0x1.f426666666667p+6, 0x1.7700000000001p+10,
    -0x1.2f69fd223ed58p+4, -0x1.7290c47909234p+4, 0x1.13d7a05350767p+9, 0x1.53f5fc0fb3d44p+9,
    -0x1.8f321a69f2046p+5, -0x1.8f3c65e7890fep+5, 0x1.763b6709e4c96p+10, 0x1.76453b7f5b1c2p+10,
    0x1.0000000000000p+0, 0x1.4000000000001p+3, -0x1.901eb851eb852p+4, -0x1.2c00000000000p+8,
    0x1.933c4a7618dedp+1, 0x1.f0d259057aefcp+1, -0x1.6ad5a30020b3ep+6, -0x1.c431a12ed8048p+6,
    0x1.957ec4f5eaa18p+0, 0x1.97a63db475c75p+0, -0x1.56cda1faff138p+5, -0x1.58dc327ca64cap+5,
    0x1.8000000000000p+0, 0x1.dffffffffffffp+3, -0x1.2c170a3d70a3dp+5, -0x1.c1fffffffffffp+8,
    0x1.29c03238d8aafp+2, 0x1.6f074e8228d68p+2, -0x1.0ba944dc46428p+7, -0x1.4dcf5fdbb0948p+7,
    0x1.cfaebd836c480p+0, 0x1.d11f68817fa25p+0, -0x1.782c78fc31144p+5, -0x1.798c7d5b62133p+5,
    0x1.8000000000000p+1, 0x1.dffffffffffffp+4, -0x1.2c170a3d70a3dp+6, -0x1.c1fffffffffffp+9,
    0x1.1c2bf12a24165p+3, 0x1.5eb22fac60465p+3, -0x1.fd640a0d30deep+7, -0x1.3e3718111ce9bp+8,
    0x1.82b3c8cfb9ab8p+1, 0x1.82c92c30a1e85p+1, -0x1.2eab947c7a099p+6, -0x1.2ec00091d7270p+6,
    0x1.4000000000000p+3, 0x1.9000000000000p+6, -0x1.f426666666667p+7, -0x1.7700000000000p+11,
    0x1.7ee485b3190d0p+4, 0x1.d8856728faacap+4, -0x1.51dcfcdc6ef08p+9, -0x1.a7719083105dap+9,
    0x1.4000000533334p+3, 0x1.400000059999ap+3, -0x1.f426667033334p+7, -0x1.f426667100000p+7,
    0x1.9000000000000p+5, 0x1.f400000000000p+8, -0x1.3898000000000p+10, -0x1.d4c0000000000p+13,
    0x1.d268df35d1ca4p+5, 0x1.00cc382aa9520p+6, -0x1.78010759e6ee4p+10, -0x1.a50f05d669540p+10,
    -0x0.0p+0, -0x0.0p+0, -0x0.0p+0, -0x0.0p+0,
    -0x1.c1ffffffffff9p+9, -0x1.c350d79435e49p+9, 0x1.adacffffffffap+14, 0x1.aee8ca1af2865p+14,
    -0x1.4fc1e4b1f384dp+6, -0x1.54a21d2cce962p+6, 0x1.4097caadf0d56p+11, 0x1.4510ec4fd4e25p+11,
    -0x1.9bcb9f99cf000p-4, -0x1.5d113989e3940p+1, 0x1.89325a7cee400p+1, 0x1.4776669d778a0p+6,
    -0x1.c1ffffffffff9p+9, -0x1.c20cac5b3f5d6p+9, 0x1.adacffffffffap+14, 0x1.adb8e1958b679p+14,
    -0x1.2474ed8012786p+6, -0x1.249c47aa9bc69p+6, 0x1.173f7a51fcdf3p+11, 0x1.17634b8ee9c52p+11,
    -0x1.aed654dcb589fp-1, -0x1.b6e8d4d1131e6p-1, 0x1.9b60e54aa49ecp+4, 0x1.a23518fc00a05p+4,
    -0x1.c200000000033p+9, -0x1.c21c5fd7a536ep+9, 0x1.adad000000031p+14, 0x1.adc799da2ae38p+14,
    -0x1.20a84b3178b46p+6, -0x1.20ff142c13116p+6, 0x1.139ec5d2e5aa0p+11, 0x1.13edb4054e938p+11,
    -0x1.800773542820cp-2, -0x1.9b86278935fccp-2, 0x1.6eaf387db4694p+3, 0x1.8500ab17ea208p+3,
    -0x1.c1ffffffffff9p+9, -0x1.c26fd83ba685cp+9, 0x1.adacffffffff9p+14, 0x1.ae15dab7ec1d6p+14,
    -0x1.152f59c9501bcp+6, -0x1.1676368adf5f3p+6, 0x1.08aa7a0127fc6p+11, 0x1.09d310c591696p+11,
    -0x1.64784f1ec2600p-6, -0x1.c19ded6ecd760p-4, 0x1.545eb96545180p-1, 0x1.6f446bc5e80e0p+1,
    -0x1.c1ffffffffff9p+9, -0x1.c68ba2e8ba2e2p+9, 0x1.adacffffffffap+14, 0x1.b1efe8ba2e8b3p+14,
    -0x1.c024674d681dfp+5, -0x1.d59ed4b7ff25cp+5, 0x1.abe6e2412721fp+10, 0x1.bf263a471c3d7p+10,
    -0x1.4ccdd00000000p-27, -0x1.d1745d70dfa50p-1, 0x1.399a8c0000000p-22, 0x1.6bbed670ba658p+4,
    -0x1.c200000000000p+9, -0x1.0aaaaaaaaaaaap+10, 0x1.adad000000000p+14, 0x1.fbcd000000000p+14,
    -0x1.797c88fc06ce8p+3, -0x1.0991f25b7294ep+5, 0x1.686ff3e4132f4p+8, 0x1.cceca880fa7a1p+9,
    0x1.9000000000001p+5, 0x1.0aaaaaaaaaaabp+5, -0x1.3898000000000p+10, -0x1.a0caaaaaaaaaap+9,
    0x1.2e40f04066766p+9, 0x1.212f7a21b12f3p+12, 0x1.6d1ab37d6c2fdp+8, 0x1.a6da16538b677p+11,
    0x1.5c50b51eea3d7p+8, 0x1.9c730e5454b9ap+11, 0x1.2c6f8873baddbp+8, 0x1.7f274443041c9p+11,
    0x1.db609afd02910p+6, 0x1.1513a3bd835a6p+11, -0x1.129161f9add3ap+8, 0x1.188463bb2be55p+9,
};
// clang-format on

constexpr FinancialReference kTrueValues[] = {
#include "functions/reference/ordinary_rates_reference.inc"
};

// Adds nothing to the fixture, which compiles and runs the formulas. The data sits in two parallel
// arrays: kTrueValues holds each formula with its reference value, and kResultsInFixedOrder holds
// the earlier result at the same index. A new formula therefore needs an entry in both, at the
// same position. Each row then takes one of three paths: an expected error, a bit-for-bit match
// for Nper, or a match with the rounded true value.
class OrdinaryRatesTest : public testing::FormulaTest {};

// Nper keeps its fixed order bit for bit; every other function gives its true value rounded,
// which is never farther from it than the fixed order's result.
TEST_F(OrdinaryRatesTest, NoResultIsFartherFromTheTrueValueThanInTheFixedOrder) {
  // The loop reads both arrays with one index, so a shorter table of results would be read past
  // its end; the assertion ends the test before that. Equal sizes do not prove equal order,
  // though: an entry inserted in the wrong place with another one removed keeps the count and
  // pairs formulas with results that belong to others.
  ASSERT_EQ(std::size(kTrueValues), std::size(kResultsInFixedOrder));
  for (std::size_t i = 0; i < std::size(kTrueValues); ++i) {
    const FinancialReference& reference = kTrueValues[i];
    // All rows share the same few checks, so the formula in the trace is what tells which row a
    // failure belongs to.
    SCOPED_TRACE(Narrow(reference.formula));
    // The type of the cell decides how it may be read: Int32 gives the code of an error and Double
    // the value of a number. Both paths below therefore check the type before they take anything
    // out of the cell.
    const ValueCell result = Run(reference.formula);
    // The hex floats give every bit of a double: 13 hex digits after the point are its 52 fraction
    // bits. For example, 0x1.4000000000000p+2 is 1.25 times 4, which is 5. Replacing them with
    // shortened decimals could change the last bits and break the exact comparison made for Nper.
    const double before = kResultsInFixedOrder[i];
    // Recognises the entries marked kNotFinite, so that marker has to be a NaN; an infinity would
    // go on to the checks for numbers. The test must come before any comparison with the earlier
    // result, because a NaN equals nothing, not even itself, and every ordering against it is
    // false.
    if (std::isnan(before)) {
      // A failed assertion leaves the whole test, so the remaining rows are not run. The failed
      // expectations further down only record the mismatch and let the loop continue. The message
      // shows the value as a formula would display it, which tells a wrong error from an
      // unexpected number.
      ASSERT_EQ(result.type, ValueType::Error) << Narrow(ValueToText(result).text);
      // Being an error is not enough: a division by zero or a value of the wrong kind also gives
      // an error cell, but with a different code.
      EXPECT_EQ(result.Int32(), ErrNum);
      // Skips the comparison with the reference, since such a row has no earlier number to measure
      // a distance from.
      continue;
    }
    ASSERT_EQ(result.type, ValueType::Number) << Narrow(ValueToText(result).text);
    const double x = result.Double();
    // Selects the rows by the exact beginning of the formula, with this letter case and no blank
    // after the equals sign. A reference written as "=NPER(" would be a valid formula too, but it
    // would take the other branch and be held to the rounded true value instead of the earlier
    // bits.
    if (reference.formula.starts_with(u"=Nper(")) {
      // Comparing the bit patterns as integers allows no tolerance and also tells -0 from 0, which
      // == on doubles treats as equal. A result of 0x1.4000000000001p+2 in place of 5 is off by
      // about 9e-16 and fails. The message prints both values with the default six digits, so such
      // a pair can look identical there; the integers that the check prints do differ.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(before))
          << x << " instead of " << before;
    } else {
      // An exact comparison as well: the result must be the very double stored as the rounded true
      // value, not merely close to it. The earlier results could miss by several last places: the
      // entry -0x1.c17fffffffff9p+9 lies seven units, about 8e-13, from -899. The digit counts in
      // the message show how far the new and the earlier result each agree with the reference.
      // Numbers compared this way treat -0 and 0 as equal, and the table has entries of -0.
      EXPECT_EQ(x, reference.hi) << CorrectDigits(x, reference) << " correct digits, "
                                 << CorrectDigits(before, reference) << " in the fixed order";
      // Equality is allowed, because the earlier result may already have been the nearest double.
      // When the check above holds, this one should follow from it. Its use is in a failure: if
      // only the exact comparison fails, the result is off but no worse than before, and if both
      // fail, accuracy has been lost against the fixed order.
      EXPECT_LE(DistanceFrom(x, reference), DistanceFrom(before, reference));
    }
  }
}

}  // namespace
}  // namespace kavel
