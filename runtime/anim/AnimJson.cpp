#include "runtime/anim/AnimJson.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "runtime/anim/Animator.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"

namespace kest {
namespace {

// Walks a document keeping the JSON pointer of the value being read, for the error messages.
class Reader {
public:
    explicit Reader(std::string file) : file(std::move(file)) {}

    // Logs the error with the place built from the open scopes: with "tracks", "0", "keys", "2"
    // and "time" open it prints /tracks/0/keys/2/time, and with none open it prints /. The result
    // is false in every case, so a caller can report and return in one statement. Pass found only
    // when a value exists; its JSON type is then added to the message.
    bool Fail(std::string_view expected, const nlohmann::json* found = nullptr) {
        std::string path;
        for (const auto& s : segments) path += "/" + s;
        std::string message = Str("Malformed file '", file, "' at ", path.empty() ? "/" : path, ": expected ", expected);
        if (found) message += ", found " + std::string(found->type_name());
        Log::Error(message);
        failed = true;
        return false;
    }
    // Adds one path segment for as long as it lives. Scopes must nest like the document, since the
    // destructor removes whichever segment is last, and the reader has to outlive them.
    struct Scope {
        Reader& r;
        Scope(Reader& reader, std::string segment) : r(reader) { r.segments.push_back(std::move(segment)); }
        ~Scope() { r.segments.pop_back(); }
    };

    // An absent optional key returns true and leaves out untouched, so the caller sets the default
    // beforehand. A key that is present with null counts as the wrong type, not as absent.
    bool Number(const nlohmann::json& obj, const char* key, float& out, bool required = false) {
        auto it = obj.find(key);
        // The temporary Scope lives until the end of the full return expression, so the key is
        // still on the path while Fail builds its message.
        if (it == obj.end()) return required ? (Scope(*this, key), Fail("a number")) : true;
        Scope at(*this, key);
        if (!it->is_number()) return Fail("a number", &*it);
        out = it->get<float>();
        return true;
    }
    bool Bool(const nlohmann::json& obj, const char* key, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        Scope at(*this, key);
        if (!it->is_boolean()) return Fail("true or false", &*it);
        out = it->get<bool>();
        return true;
    }
    bool String(const nlohmann::json& obj, const char* key, std::string& out, bool required = false) {
        auto it = obj.find(key);
        if (it == obj.end()) return required ? (Scope(*this, key), Fail("a string")) : true;
        Scope at(*this, key);
        if (!it->is_string()) return Fail("a string", &*it);
        out = it->get<std::string>();
        return true;
    }
    // Returns null both for an absent key and for a value of another type; only the second sets
    // the failure flag. The pointer refers into the document, so it is good only while the
    // document lives. No scope stays open afterwards: the caller opens its own before going
    // through the elements.
    const nlohmann::json* Array(const nlohmann::json& obj, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end()) return nullptr;
        if (!it->is_array()) {
            Scope at(*this, key);
            Fail("an array", &*it);
            return nullptr;
        }
        return &*it;
    }
    // Matches the text exactly, case included, against the listed names. An unknown name and a
    // value that is no string give the same error, with expected as the list of choices. An absent
    // key keeps the value already in out.
    template <typename E>
    bool Enum(const nlohmann::json& obj, const char* key, E& out,
              std::initializer_list<std::pair<const char*, E>> names, const char* expected) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        Scope at(*this, key);
        if (it->is_string())
            for (const auto& [name, value] : names)
                if (*it == name) {
                    out = value;
                    return true;
                }
        return Fail(expected, &*it);
    }

    std::string file;
    // Keys and array indexes from the root down to the current value, changed only by Scope.
    std::vector<std::string> segments;
    // Set by Fail and not cleared again. The boolean results of the helpers are mostly ignored, so
    // this flag decides whether the finished asset is handed out.
    bool failed = false;
};

// Reads a key's value into four components, whatever the track's property. A plain 0.5 gives (0.5,
// 0, 0, 0) and [1, 2] gives (1, 2, 0, 0); an empty array or one with more than 4 entries is an
// error.
bool ReadValue(Reader& r, const nlohmann::json& key, Vec4& out) {
    auto it = key.find("value");
    // Opened before the check for a missing key so that this error, too, names "value" in its
    // path.
    Reader::Scope at(r, "value");
    if (it == key.end()) return r.Fail("a number or an array of up to 4 numbers");
    if (it->is_number()) {
        out = Vec4(it->get<float>(), 0, 0, 0);
        return true;
    }
    if (!it->is_array() || it->empty() || it->size() > 4) return r.Fail("a number or an array of up to 4 numbers", &*it);
    out = Vec4(0);
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_number()) {
            Reader::Scope element(r, std::to_string(i));
            return r.Fail("a number", &(*it)[i]);
        }
        out[static_cast<int>(i)] = (*it)[i].get<float>();
    }
    return true;
}

// Appends one track to the clip. The result is false only if j is no object; bad fields inside it
// show up in the reader's flag alone, and the track is still appended. Such a track does not get
// out, because the caller drops the whole clip.
bool ReadTrack(Reader& r, const nlohmann::json& j, AnimationClip& clip) {
    if (!j.is_object()) return r.Fail("an object", &j);
    AnimTrack track;
    r.String(j, "path", track.path);
    r.Enum(j, "property", track.property,
           {{"LocalPosition", AnimProperty::LocalPosition},
            {"AnchoredPosition", AnimProperty::AnchoredPosition},
            {"LocalScale", AnimProperty::LocalScale},
            {"LocalEulerAngles", AnimProperty::LocalEulerAngles},
            {"CanvasGroupAlpha", AnimProperty::CanvasGroupAlpha},
            {"ImageColor", AnimProperty::ImageColor},
            {"TextColor", AnimProperty::TextColor},
            {"ImageFillAmount", AnimProperty::ImageFillAmount},
            {"Active", AnimProperty::Active}},
           "one of LocalPosition, AnchoredPosition, LocalScale, LocalEulerAngles, CanvasGroupAlpha, "
           "ImageColor, TextColor, ImageFillAmount, Active");
    r.Enum(j, "interpolation", track.interpolation,
           {{"Linear", Interpolation::Linear}, {"Stepped", Interpolation::Stepped}}, "Linear or Stepped");
    if (const nlohmann::json* keys = r.Array(j, "keys")) {
        Reader::Scope at(r, "keys");
        for (size_t i = 0; i < keys->size(); ++i) {
            Reader::Scope element(r, std::to_string(i));
            const nlohmann::json& k = (*keys)[i];
            if (!k.is_object()) {
                r.Fail("an object", &k);
                continue;
            }
            Keyframe key;
            r.Number(k, "time", key.time, true);
            ReadValue(r, k, key.value);
            track.keys.push_back(key);
        }
    }
    clip.tracks.push_back(std::move(track));
    return true;
}

}  // namespace

// Returns null if anything in the document was malformed. The file name serves only the error
// messages; defaultName stays as the clip's name unless the document has a "name".
std::unique_ptr<AnimationClip> ReadAnimationClip(const nlohmann::json& doc, const std::string& file,
                                                 const std::string& defaultName) {
    Reader r(file);
    if (!doc.is_object()) {
        r.Fail("an object", &doc);
        return nullptr;
    }
    auto clip = std::make_unique<AnimationClip>(defaultName);
    r.String(doc, "name", clip->name);
    // A negative length stands for "not given", and a negative number in the document is treated
    // the same way.
    float length = -1;
    r.Number(doc, "length", length);
    r.Bool(doc, "loop", clip->loop);
    if (const nlohmann::json* tracks = r.Array(doc, "tracks")) {
        Reader::Scope at(r, "tracks");
        for (size_t i = 0; i < tracks->size(); ++i) {
            Reader::Scope element(r, std::to_string(i));
            ReadTrack(r, (*tracks)[i], *clip);
        }
    }
    if (r.failed) return nullptr;
    // Keys were appended in document order, which need not be time order.
    clip->SortKeys();
    // An explicit length wins, even 0. Without one, a clip whose last key is at 1.5 gets the
    // length 1.5.
    clip->length = length >= 0 ? length : clip->LastKeyTime();
    return clip;
}

// The order of reading matters because names are resolved at once: parameters come before the
// conditions that name them, and a layer's states before its default state and transitions. The
// order of the keys in the document itself is free.
std::unique_ptr<AnimatorController> ReadAnimatorController(const nlohmann::json& doc, const std::string& file,
                                                           ResourceStore& store) {
    Reader r(file);
    if (!doc.is_object()) {
        r.Fail("an object", &doc);
        return nullptr;
    }
    auto controller = std::make_unique<AnimatorController>();
    controller->name = std::filesystem::path(file).stem().string();
    if (const nlohmann::json* params = r.Array(doc, "parameters")) {
        Reader::Scope at(r, "parameters");
        for (size_t i = 0; i < params->size(); ++i) {
            Reader::Scope element(r, std::to_string(i));
            const nlohmann::json& p = (*params)[i];
            if (!p.is_object()) {
                r.Fail("an object", &p);
                continue;
            }
            std::string name;
            AnimatorParameterType type = AnimatorParameterType::Float;
            r.String(p, "name", name, true);
            r.Enum(p, "type", type,
                   {{"Float", AnimatorParameterType::Float},
                    {"Int", AnimatorParameterType::Int},
                    {"Bool", AnimatorParameterType::Bool},
                    {"Trigger", AnimatorParameterType::Trigger}},
                   "one of Float, Int, Bool, Trigger");
            AnimatorParameter& param = controller->AddParameter(name, type);
            // The default is matched by its JSON type, not by the declared parameter type. A
            // number fills both numeric fields, so 2.7 gives the float 2.7 and the int 2; a type
            // other than boolean or number is passed over without an error.
            if (auto d = p.find("default"); d != p.end()) {
                if (d->is_boolean()) param.defaultBool = d->get<bool>();
                if (d->is_number()) param.defaultFloat = d->get<float>(), param.defaultInt = d->get<int>();
            }
        }
    }
    const nlohmann::json* layers = r.Array(doc, "layers");
    if (!layers) {
        // A "layers" value of the wrong type was already reported by Array, so only a missing one
        // needs a message here.
        if (!r.failed) r.Fail("an array \"layers\"");
        return nullptr;
    }
    Reader::Scope layersAt(r, "layers");
    for (size_t li = 0; li < layers->size(); ++li) {
        Reader::Scope layerAt(r, std::to_string(li));
        const nlohmann::json& l = (*layers)[li];
        if (!l.is_object()) {
            r.Fail("an object", &l);
            continue;
        }
        std::string layerName = "Layer " + std::to_string(li);
        float weight = 1;
        r.String(l, "name", layerName);
        r.Number(l, "weight", weight);
        const int layer = controller->AddLayer(layerName, weight);
        // Taken after AddLayer and used only within this pass, during which no further layer is
        // added.
        AnimatorLayer& target = controller->layers[static_cast<size_t>(layer)];
        if (const nlohmann::json* states = r.Array(l, "states")) {
            Reader::Scope at(r, "states");
            for (size_t si = 0; si < states->size(); ++si) {
                Reader::Scope element(r, std::to_string(si));
                const nlohmann::json& s = (*states)[si];
                if (!s.is_object()) {
                    r.Fail("an object", &s);
                    continue;
                }
                std::string name, clipName;
                float speed = 1;
                r.String(s, "name", name, true);
                r.String(s, "clip", clipName);
                r.Number(s, "speed", speed);
                // A state may go without a clip; the reference then stays empty. A name that is
                // given but yields no clip is an error that rejects the controller.
                Ref<AnimationClip> clip;
                if (!clipName.empty()) {
                    clip = Ref<AnimationClip>(store.Load<AnimationClip>(clipName));
                    if (!clip) {
                        Reader::Scope c(r, "clip");
                        r.Fail(Str("the name of an animation clip; '", clipName, "' is none"));
                    }
                }
                const int index = controller->AddState(name, clip, layer);
                controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(index)].speed = speed;
            }
        }
        // Gives the index of a state in the current layer, or a negative number if there is none
        // or the value is not a string. Callers must test for below 0, not for -1. It can be used
        // only once the layer's states have been added.
        auto stateIndex = [&](const nlohmann::json& name) -> int {
            if (!name.is_string()) return -2;
            return target.FindState(Animator::StringToHash(name.get<std::string>()));
        };
        if (auto d = l.find("defaultState"); d != l.end()) {
            Reader::Scope at(r, "defaultState");
            const int index = stateIndex(*d);
            if (index < 0)
                r.Fail("the name of a state of the layer", &*d);
            else
                target.defaultState = index;
        }
        if (const nlohmann::json* transitions = r.Array(l, "transitions")) {
            Reader::Scope at(r, "transitions");
            for (size_t ti = 0; ti < transitions->size(); ++ti) {
                Reader::Scope element(r, std::to_string(ti));
                const nlohmann::json& t = (*transitions)[ti];
                if (!t.is_object()) {
                    r.Fail("an object", &t);
                    continue;
                }
                // Stays -1 when "from" is absent or null, which is allowed and means that no
                // source state is named. A name that matches no state is an error instead.
                int from = -1;
                if (auto f = t.find("from"); f != t.end() && !f->is_null()) {
                    Reader::Scope fa(r, "from");
                    from = stateIndex(*f);
                    if (from < 0) r.Fail("the name of a state of the layer, or null", &*f);
                }
                int to = 0;
                if (auto d = t.find("to"); d != t.end()) {
                    Reader::Scope ta(r, "to");
                    to = stateIndex(*d);
                    if (to < 0) r.Fail("the name of a state of the layer", &*d);
                } else {
                    r.Fail("a key \"to\"");
                }
                // The flag covers the whole document, so after any earlier error no transition is
                // added. This keeps unresolved state indexes out of AddTransition, and nothing is
                // lost because the controller will be dropped anyway.
                if (r.failed) continue;
                AnimatorTransition& tr = controller->AddTransition(from, to, layer);
                r.Bool(t, "hasExitTime", tr.hasExitTime);
                r.Number(t, "exitTime", tr.exitTime);
                r.Number(t, "duration", tr.duration);
                r.Bool(t, "fixedDuration", tr.fixedDuration);
                r.Number(t, "offset", tr.offset);
                if (const nlohmann::json* conditions = r.Array(t, "conditions")) {
                    Reader::Scope ca(r, "conditions");
                    for (size_t ci = 0; ci < conditions->size(); ++ci) {
                        Reader::Scope ce(r, std::to_string(ci));
                        const nlohmann::json& c = (*conditions)[ci];
                        if (!c.is_object()) {
                            r.Fail("an object", &c);
                            continue;
                        }
                        std::string parameter;
                        ConditionMode mode = ConditionMode::If;
                        float threshold = 0;
                        r.String(c, "parameter", parameter, true);
                        r.Enum(c, "mode", mode,
                               {{"If", ConditionMode::If},
                                {"IfNot", ConditionMode::IfNot},
                                {"Greater", ConditionMode::Greater},
                                {"Less", ConditionMode::Less},
                                {"Equals", ConditionMode::Equals},
                                {"NotEqual", ConditionMode::NotEqual}},
                               "one of If, IfNot, Greater, Less, Equals, NotEqual");
                        r.Number(c, "threshold", threshold);
                        // Parameters are looked up by the hash of their name, and all of them were
                        // added before the first layer was read.
                        if (controller->FindParameter(Animator::StringToHash(parameter)) < 0) {
                            Reader::Scope pa(r, "parameter");
                            r.Fail(Str("the name of a parameter; '", parameter, "' is not one"));
                            continue;
                        }
                        AnimatorController::AddCondition(tr, parameter, mode, threshold);
                    }
                }
            }
        }
    }
    if (r.failed) return nullptr;
    return controller;
}

void AddAnimationLoaders(ResourceStore& store) {
    auto loader = [](const char* folder, bool clip) {
        return [folder, clip](ResourceStore& s, const std::string& name) -> std::unique_ptr<Asset> {
            const std::string rest = name.substr(std::string_view(folder).size() + 1);
            const auto file = s.AssetFile(std::filesystem::path(folder) / (rest + ".json"));
            nlohmann::json doc;
            if (ReadJsonFile(file, doc) != JsonFileStatus::Ok) return nullptr;  // missing: the caller reports it
            if (clip) return ReadAnimationClip(doc, file.string(), std::filesystem::path(rest).filename().string());
            return ReadAnimatorController(doc, file.string(), s);
        };
    };
    store.AddLoader("clips/", loader("clips", true));
    store.AddLoader("animators/", loader("animators", false));
}

}  // namespace kest
