// Curve: an authored float-of-float curve (keyframes with tangents), sampled by gameplay and UI code
// such as a flying coin's scale over its flight or the pacing of the shop's random-unlock hops.
//
// Between two keys the value follows a cubic Hermite segment built from the left key's out tangent
// and the right key's in tangent (slopes in value per unit of time). Outside the keyed range the
// curve holds the first or last key's value; one key gives a constant; no keys give the default value given
// at construction (0 unless set). Keys are kept sorted by time. A Curve is a plain value: copy it freely.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kest {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at this key
    float outTangent = 0;  // slope leaving this key

    friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

// The outcome of reading a curve from JSON: the curve, or an error naming the JSON path and what
// was expected there. On error the curve is empty.
struct CurveJsonResult;

class Curve {
public:
    Curve() = default;
    // Keys in any order; they are sorted by time (keys with equal times keep their given order).
    explicit Curve(std::vector<CurveKey> keys, float defaultValue = 0);

    // A straight line from (startTime, startValue) to (endTime, endValue), held flat outside.
    static Curve Linear(float startTime, float startValue, float endTime, float endValue);
    // Starts and ends with zero slope: an S-shaped ramp between the two points.
    static Curve EaseInOut(float startTime, float startValue, float endTime, float endValue);
    static Curve Constant(float value);

    // Reads an array of keys: [{"time": t, "value": v, "inTangent": a, "outTangent": b}, ...];
    // tangents may be left out (0). `path` names where the array sits, for the error text, e.g.
    // "$.collectedCoinsScaleCurve"; errors read "<path>[2].value: expected a number, found string".
    static CurveJsonResult FromJson(const nlohmann::json& json, std::string_view path = "$");
    nlohmann::json ToJson() const;

    float Evaluate(float time) const;

    void AddKey(const CurveKey& key);
    const std::vector<CurveKey>& Keys() const { return keys; }
    bool Empty() const { return keys.empty(); }

    friend bool operator==(const Curve&, const Curve&) = default;

private:
    std::vector<CurveKey> keys;
    float defaultValue = 0;
};

struct CurveJsonResult {
    Curve curve;
    std::string error;  // empty on success
    bool Ok() const { return error.empty(); }
};

}  // namespace kest
