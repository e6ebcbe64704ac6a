/*
 * Checks a curve of keys with tangents: evaluation between, on and beyond the keys, the helpers
 * that build common shapes, and reading from and writing to JSON. Expected values are worked out
 * by hand from the cubic Hermite formula, in which tangents are scaled by the time span of the
 * segment. Keys may be given in any order, and the curve keeps them sorted by time, which the
 * tests that index Keys() rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "runtime/assets/Curve.h"

using namespace kest;

namespace {

// A rise with a steep start, a peak and a fall; the first segment's out tangent is 2 over a span
// of 2, so a Hermite that forgot to scale tangents by the span would read 0.75 at t = 1, not 1.
Curve Hill() {
    // A key is time, value, in tangent, out tangent, so {0, 0, 0, 2} leaves the origin with slope
    // 2.
    return Curve({{2, 1, 0, 0}, {0, 0, 0, 2}, {3, 0.5f, 0, 0}});  // given out of order on purpose
}

}  // namespace

TEST(Curve, EvaluatesKeysSegmentsAndClampsBeyondTheEnds) {
    const Curve hill = Hill();
    struct Case {
        float time;
        float expected;
    };
    // The two times just outside the ends check that the curve holds its end value at once and
    // does not continue along a tangent.
    const Case cases[] = {
        {0, 0},         {2, 1},       {3, 0.5f},  // on the keys
        {1, 1.0f},                                // mid first segment: 0.125*2*2 + 0.5*1
        {2.5f, 0.75f},                            // flat tangents: halfway between 1 and 0.5
        {-5, 0},        {-0.001f, 0},             // before the first key
        {3.001f, 0.5f}, {100, 0.5f},              // after the last key
    };
    for (const Case& c : cases) EXPECT_NEAR(hill.Evaluate(c.time), c.expected, 1e-5f) << "t = " << c.time;
    // NaN compares false with everything, so a search for the segment needs a rule of its own for
    // it; the expected answer is 0.
    EXPECT_EQ(hill.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    ASSERT_EQ(hill.Keys().size(), 3u);
    // Hill passes the key at time 2 first, so a front key at time 0 proves the sorting.
    EXPECT_EQ(hill.Keys().front().time, 0.0f);
}

// With one key there is no segment, and its tangents of 9 must have no effect. With no keys the
// second constructor argument is returned, or 0 if none is given.
TEST(Curve, OneKeyIsConstantNoKeysGiveTheDefault) {
    const Curve one({{0.5f, 3, 9, 9}});
    for (float t : {-1.0f, 0.5f, 7.0f}) EXPECT_EQ(one.Evaluate(t), 3.0f);
    EXPECT_EQ(Curve({}, 4.0f).Evaluate(0.3f), 4.0f);
    EXPECT_EQ(Curve().Evaluate(0.3f), 0.0f);
}

TEST(Curve, HelpersAndAddedKeys) {
    EXPECT_NEAR(Curve::Linear(0, 0, 1, 10).Evaluate(0.3f), 3.0f, 1e-5f);
    // A falling line that does not start at 0: from 4 at t = 1 to 0 at t = 3 the slope is -2, so
    // 2.5 gives 4 - 2 * 1.5 = 1.
    EXPECT_NEAR(Curve::Linear(1, 4, 3, 0).Evaluate(2.5f), 1.0f, 1e-5f);
    const Curve ramp = Curve::EaseInOut(0, 0, 1, 1);
    // With s = 0.25 this is 3 * 0.0625 - 2 * 0.015625 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(ramp.Evaluate(0.25f), 0.15625f, 1e-5f);  // 3s^2 - 2s^3: slow at the ends
    EXPECT_NEAR(ramp.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_EQ(Curve::Constant(2).Evaluate(-3), 2.0f);

    Curve c = Curve::Linear(0, 0, 2, 2);
    // The new key lies between the two existing ones, so it must be inserted at index 1 and not
    // appended, or the search for a segment would go wrong.
    c.AddKey({1, 5, 0, 0});
    EXPECT_NEAR(c.Evaluate(1), 5.0f, 1e-6f);
    EXPECT_EQ(c.Keys()[1].time, 1.0f);
}

// The keys come in reverse time order and leave out some tangents: a missing tangent reads as 0,
// and the result is sorted like a curve built in code.
TEST(Curve, ReadsJsonKeysWithOptionalTangentsAndRoundTrips) {
    const auto json = nlohmann::json::parse(R"([
        {"time": 1, "value": 2, "inTangent": 0.5},
        {"time": 0, "value": 1}
    ])");
    const CurveJsonResult result = Curve::FromJson(json, "$.scaleCurve");
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.curve.Keys().size(), 2u);
    EXPECT_EQ(result.curve.Keys()[0], (CurveKey{0, 1, 0, 0}));
    EXPECT_EQ(result.curve.Keys()[1], (CurveKey{1, 2, 0.5f, 0}));
    // Comparing whole curves covers the tangents too, so ToJson must write whatever FromJson needs
    // to restore them.
    EXPECT_EQ(Curve::FromJson(result.curve.ToJson()).curve, result.curve);
    // An empty array is valid input and gives an empty curve; it is not an error.
    EXPECT_TRUE(Curve::FromJson(nlohmann::json::array()).curve.Empty());
}

// The path passed by the caller is the start of each message, followed by the key's index and the
// field, so an author can find the place in a large file.
TEST(Curve, JsonErrorsNameThePathAndWhatWasExpected) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"time": 0})", "$.curve: expected an array of curve keys, found object"},
        {R"([{"time": 0, "value": 1}, 3])",
         "$.curve[1]: expected a key object with time and value, found number"},
        {R"([{"value": 1}])", "$.curve[0].time: expected a number, found nothing (the field is required)"},
        {R"([{"time": 0, "value": "big"}])", "$.curve[0].value: expected a number, found string"},
        {R"([{"time": 0, "value": 1, "outTangent": null}])",
         "$.curve[0].outTangent: expected a number, found null"},
        {R"([{"time": 0, "value": 1, "intangent": 2}])",
         "$.curve[0].intangent: unexpected field (a key has time, value, inTangent, outTangent)"},
    };
    for (const Case& c : cases) {
        const CurveJsonResult result = Curve::FromJson(nlohmann::json::parse(c.json), "$.curve");
        EXPECT_EQ(result.error, c.error) << c.json;
        // A failure yields no partial curve: in the second row the first key is valid, yet it must
        // not be kept.
        EXPECT_TRUE(result.curve.Empty()) << c.json;
    }
}
