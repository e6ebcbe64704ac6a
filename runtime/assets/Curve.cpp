/*
 * Builds, reads, writes and samples keyframe curves. The constructor and AddKey keep the keys in
 * time order, which Evaluate relies on for its binary search before it hands one segment to
 * HermiteSegment. FromJson collects keys in file order and passes them through the same
 * constructor, so a file need not be sorted; at the first problem it returns the error and an
 * empty curve.
 */
#include "runtime/assets/Curve.h"

#include <algorithm>
#include <tuple>

#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"

namespace kest {
namespace {

bool KeyTimeLess(const CurveKey& a, const CurveKey& b) {
    return a.time < b.time;
}

// Cubic Hermite between a and b; tangents are slopes per unit time, so they are scaled by the
// segment length to become the basis' end derivatives.
float HermiteSegment(const CurveKey& a, const CurveKey& b, float time) {
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Weights for the start value, start slope, end value and end slope. At s = 0.5 they are 0.5,
    // 0.125, 0.5 and -0.125, so with flat tangents the middle of a segment from 0 to 10 is 5.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

// Returns an empty string on success and the error text otherwise. An absent optional field is a
// success that leaves out untouched, which is how a missing tangent stays 0.
std::string ReadNumber(const nlohmann::json& object, const char* field, const std::string& keyPath,
                       bool required, float& out) {
    auto it = object.find(field);
    if (it == object.end()) {
        if (!required) return {};
        return Str(keyPath, ".", field, ": expected a number, found nothing (the field is required)");
    }
    if (!it->is_number()) return Str(keyPath, ".", field, ": expected a number, found ", it->type_name());
    out = it->get<float>();
    return {};
}

}  // namespace

Curve::Curve(std::vector<CurveKey> keys_, float defaultValue_)
    : keys(std::move(keys_)), defaultValue(defaultValue_) {
    std::stable_sort(keys.begin(), keys.end(), KeyTimeLess);
}

Curve Curve::Linear(float startTime, float startValue, float endTime, float endValue) {
    const float span = endTime - startTime;
    // Equal times would divide by zero. With slope 0 the two keys share one time and act as a step
    // from startValue to endValue.
    const float slope = span != 0 ? (endValue - startValue) / span : 0;
    return Curve({{startTime, startValue, slope, slope}, {endTime, endValue, slope, slope}});
}

Curve Curve::EaseInOut(float startTime, float startValue, float endTime, float endValue) {
    return Curve({{startTime, startValue, 0, 0}, {endTime, endValue, 0, 0}});
}

Curve Curve::Constant(float value) {
    return Curve({{0, value, 0, 0}}, value);
}

void Curve::AddKey(const CurveKey& key) {
    // upper_bound places the key after those with the same time, matching the stable sort in the
    // constructor.
    keys.insert(std::upper_bound(keys.begin(), keys.end(), key, KeyTimeLess), key);
}

float Curve::Evaluate(float time) const {
    if (keys.empty()) return defaultValue;
    // Written so that a NaN time falls on the first key rather than into the search.
    if (!(time > keys.front().time)) return keys.front().value;
    // With both ends handled, the search below finds a key that is neither the first nor past the
    // end, so it - 1 and it can both be dereferenced.
    if (time >= keys.back().time) return keys.back().value;
    // First key strictly after `time`; the segment is [it - 1, it].
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    // Where keys share a time, the segment starts at the last of them: for keys at 1, 2, 2 and 5,
    // time 2 gives the value of the second key at 2.
    return HermiteSegment(*(it - 1), *it, time);
}

CurveJsonResult Curve::FromJson(const nlohmann::json& json, std::string_view path) {
    CurveJsonResult result;
    if (!json.is_array()) {
        result.error = Str(path, ": expected an array of curve keys, found ", json.type_name());
        return result;
    }
    std::vector<CurveKey> parsed;
    parsed.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        const nlohmann::json& item = json[i];
        const std::string keyPath = Str(path, "[", i, "]");
        if (!item.is_object()) {
            result.error =
                Str(keyPath, ": expected a key object with time and value, found ", item.type_name());
            return result;
        }
        // A misspelt tangent would otherwise read silently as 0 and bend the curve.
        for (const auto& [name, value] : item.items()) {
            if (name != "time" && name != "value" && name != "inTangent" && name != "outTangent") {
                result.error = Str(keyPath, ".", name,
                                   ": unexpected field (a key has time, value, inTangent, outTangent)");
                return result;
            }
        }
        CurveKey key;
        for (auto [field, required, out] : {std::tuple{"time", true, &key.time},
                                            {"value", true, &key.value},
                                            {"inTangent", false, &key.inTangent},
                                            {"outTangent", false, &key.outTangent}}) {
            std::string error = ReadNumber(item, field, keyPath, required, *out);
            if (!error.empty()) {
                result.error = std::move(error);
                return result;
            }
        }
        parsed.push_back(key);
    }
    result.curve = Curve(std::move(parsed));
    return result;
}

nlohmann::json Curve::ToJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const CurveKey& k : keys) {
        out.push_back(
            {{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}});
    }
    return out;
}

}  // namespace kest
