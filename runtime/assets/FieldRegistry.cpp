#include "runtime/assets/FieldRegistry.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ObjectTree.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"

namespace kest {

using nlohmann::json;

// ---- messages -------------------------------------------------------------------------------------

std::string DescribeJson(const json& value) {
    // The wording completes "expected ..., found ...": [1, 2, 3] reads as "an array of 3", and a
    // string keeps its JSON quotes. Binary and discarded values fall to the default.
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case json::value_t::string: return Str("a string ", value.dump());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return Str("a number ", value.dump());
        case json::value_t::array: return Str("an array of ", value.size());
        case json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

std::string DemangledName(std::type_index type) {
    int status = 0;
    // The buffer comes from malloc and belongs to the caller, hence free rather than delete. When
    // demangling fails the raw name is used, and freeing a null pointer does nothing.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

void LogDuplicateField(const std::string& typeName, const std::string& field) {
    Log::Error(Str("Field '", field, "' of type '", typeName, "' is registered twice; the second is ignored"));
}

// ---- context --------------------------------------------------------------------------------------

DecodeContext::DecodeContext(const FieldRegistry& r, ResourceStore* s, std::string f)
    : registry(r), store(s), file(std::move(f)) {}

// Rebuilds the path from the segments in scope at this moment: key "a/b" inside element 2 of
// "items" gives /items/2/a~1b. At the root the result is empty, which the messages show as "/".
std::string DecodeContext::Path() const {
    std::string out;
    for (const auto& s : segments) {
        out += '/';
        // JSON pointer escaping, so keys holding '/' or '~' still name one step.
        for (char c : s) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
    }
    return out;
}

void DecodeContext::Fail(std::string_view expected, const json& found) {
    Fail(Str(expected, ", found ", DescribeJson(found)));
}

void DecodeContext::Fail(std::string_view expected) {
    ++errorCount;
    const std::string path = Path();
    const std::string message =
        Str("Malformed file '", file, "' at ", path.empty() ? "/" : path, ": expected ", expected);
    Log::Error(message);
    RecordContentRefusal(message);
}

// Unlike Fail, this leaves errorCount alone, so a warning does not count as a decoding failure.
void DecodeContext::Warn(std::string_view what) {
    const std::string path = Path();
    Log::Warning(Str("File '", file, "' at ", path.empty() ? "/" : path, ": ", what));
}

void RequireNumbersIn(const json& fields, DecodeContext& ctx, const char* field, double lo, double hi) {
    if (!fields.is_object() || !fields.contains(field)) return;
    const json& value = fields.at(field);
    PathScope at(ctx, field);
    auto check = [&](const json& n) {
        if (n.is_number() && !(n.get<double>() >= lo && n.get<double>() <= hi))
            ctx.Fail(Str("a number from ", lo, " to ", hi), n);
    };
    if (!value.is_array()) return check(value);
    for (size_t i = 0; i < value.size(); ++i) {
        PathScope item(ctx, i);
        check(value[i]);
    }
}

// ---- registry -------------------------------------------------------------------------------------

FieldRegistry::FieldRegistry() {
    // Names the messages use for the runtime's own types; none of them can be named as a component
    // or asset type in a file.
    Insert("Object", TypeKind::Builtin, typeid(Object));
    Insert("SceneObject", TypeKind::Builtin, typeid(SceneObject));
    Insert("Transform", TypeKind::Builtin, typeid(Transform));
    Insert("Component", TypeKind::Builtin, typeid(Component));
    Insert("Asset", TypeKind::Builtin, typeid(Asset));
    Insert("ObjectTemplate", TypeKind::Builtin, typeid(ObjectTemplate));
}

TypeInfo* FieldRegistry::Insert(std::string name, TypeKind kind, std::type_index type) {
    // Both checks come before any change, so a refused registration leaves the two maps as they
    // were. The null return tells the caller that there is no entry to fill in.
    if (byName.count(name)) {
        Log::Error(Str("Type name '", name, "' is registered twice; the second registration is ignored"));
        return nullptr;
    }
    if (auto it = byType.find(type); it != byType.end()) {
        Log::Error(Str("Type ", DemangledName(type), " is already registered as '", it->second->name,
                       "'; registering it again as '", name, "' is ignored"));
        return nullptr;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->kind = kind;
    info->type = type;
    // byName owns the TypeInfo and byType borrows it. Moving the unique_ptr into the map does not
    // move the TypeInfo itself, so this pointer, and those returned by Find, stay good as long as
    // the entry exists.
    TypeInfo* raw = info.get();
    byName.emplace(std::move(name), std::move(info));
    byType.emplace(type, raw);
    return raw;
}

const TypeInfo* FieldRegistry::Find(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second.get();
}

const TypeInfo* FieldRegistry::Find(std::type_index type) const {
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

// Falls back to the C++ name so that a message can still name a type that was not registered.
std::string FieldRegistry::NameOf(std::type_index type) const {
    if (const TypeInfo* info = Find(type)) return info->name;
    return DemangledName(type);
}

// Searches the type itself before its bases, so a method on a derived type hides one with the same
// name and parameters further up. The parameter type must match exactly; DecodeEventCall asks a
// second time for the form without arguments. The depth limit ends the walk should the bases form
// a loop.
const MethodInfo* FieldRegistry::FindMethod(const TypeInfo& info, std::string_view name,
                                            std::type_index parameters) const {
    const TypeInfo* at = &info;
    for (int depth = 0; at && depth < 64; ++depth) {
        for (const MethodInfo& m : at->methods)
            if (m.name == name && m.parameters == parameters) return &m;
        at = at->base ? Find(*at->base) : nullptr;
    }
    return nullptr;
}

// Lists inherited fields before the type's own. For C derived from B derived from A the chain is
// built as C, B, A and walked backwards, giving the fields of A, then B, then C; DecodeFieldList
// depends on that order. Nothing is appended to out until the chain is complete, so a failure adds
// no fields.
bool FieldRegistry::CollectFields(const TypeInfo& info,
                                  std::vector<std::pair<const TypeInfo*, const FieldInfo*>>& out) const {
    std::vector<const TypeInfo*> chain{&info};
    while (chain.back()->base) {
        const TypeInfo* base = Find(*chain.back()->base);
        if (!base) {
            Log::Error(Str("Type '", chain.back()->name, "' inherits the fields of ", NameOf(*chain.back()->base),
                           ", which is not registered"));
            return false;
        }
        if (chain.size() > 64) return false;  // a base cycle cannot come from C++ inheritance
        chain.push_back(base);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->fields) out.emplace_back(*it, &f);
    return true;
}

// Bases and field types are held as type indices and looked up on use, so types may be registered
// in any order; this check therefore belongs after the last registration. It carries on after a
// gap in order to log the others too.
bool FieldRegistry::CheckComplete() const {
    bool ok = true;
    for (const auto& [name, info] : byName) {
        if (info->base && !Find(*info->base)) {
            Log::Error(Str("Type '", name, "' inherits the fields of ", NameOf(*info->base), ", which is not registered"));
            ok = false;
        }
        for (const auto& f : info->fields) {
            if (f.needsType && !Find(*f.needsType)) {
                Log::Error(Str("Field '", f.name, "' of type '", name, "' holds a ", NameOf(*f.needsType),
                               ", which is not registered with the field registry"));
                ok = false;
            }
        }
    }
    return ok;
}

// ---- plain values ---------------------------------------------------------------------------------

namespace detail {

// The numbers 0 and 1 are refused, since a flag has to be a JSON boolean. As in the overloads
// below, out keeps its old value on failure.
bool ReadPlain(const json& j, DecodeContext& ctx, bool& out) {
    if (!j.is_boolean()) {
        ctx.Fail("true or false", j);
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool ReadPlain(const json& j, DecodeContext& ctx, double& out) {
    if (!j.is_number()) {
        ctx.Fail("a number", j);
        return false;
    }
    out = j.get<double>();
    return true;
}

bool ReadPlain(const json& j, DecodeContext& ctx, float& out) {
    double d = 0;
    if (!ReadPlain(j, ctx, d)) return false;
    // A value beyond a float's range would become an infinity that every later sum and stamp spreads.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        ctx.Fail("a number within a float's range (at most 3.4e38 either way)", j);
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadPlain(const json& j, DecodeContext& ctx, std::string& out) {
    if (!j.is_string()) {
        ctx.Fail("a string", j);
        return false;
    }
    out = j.get<std::string>();
    return true;
}

// Accepts JSON integers only: 3.0 is refused, because the parser stores it as a floating-point
// number.
bool ReadInteger(const json& j, DecodeContext& ctx, int64_t lo, int64_t hi, int64_t& out) {
    const auto expected = [&] { return Str("a whole number from ", lo, " to ", hi); };
    // This test must come first. is_number_integer is also true for unsigned values, and one above
    // the int64_t maximum would come out negative if read as int64_t. Comparing as uint64_t avoids
    // that: with hi = 255, 300 is refused. The cast needs hi to be non-negative.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) {
            ctx.Fail(expected(), j);
            return false;
        }
        out = static_cast<int64_t>(u);
        return true;
    }
    if (!j.is_number_integer()) {
        ctx.Fail(expected(), j);
        return false;
    }
    const int64_t v = j.get<int64_t>();
    if (v < lo || v > hi) {
        ctx.Fail(expected(), j);
        return false;
    }
    out = v;
    return true;
}

namespace {
// Reads N floats from an array of exactly N (or, with `optionalLast`, N-1) numbers, or from an object
// whose keys are a subset of `keys`; absent entries keep what `out` holds.
bool ReadFloats(const json& j, DecodeContext& ctx, std::initializer_list<const char*> keys, float* out,
                std::string_view what, bool optionalLast = false) {
    const size_t n = keys.size();
    if (j.is_array()) {
        if (j.size() != n && !(optionalLast && j.size() == n - 1)) {
            ctx.Fail(what, j);
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope at(ctx, i);
            float f = 0;
            if (ReadPlain(j[i], ctx, f))
                out[i] = f;
            else
                ok = false;
        }
        return ok;
    }
    if (!j.is_object()) {
        ctx.Fail(what, j);
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
        size_t i = 0;
        for (const char* k : keys) {
            if (key == k) break;
            ++i;
        }
        PathScope at(ctx, key);
        if (i == n) {
            ctx.Fail(Str("one of the keys of ", what), value);
            ok = false;
            continue;
        }
        float f = 0;
        if (ReadPlain(value, ctx, f))
            out[i] = f;
        else
            ok = false;
    }
    return ok;
}
}  // namespace

bool ReadPlain(const json& j, DecodeContext& ctx, Color& out) {
    // Alpha starts at 1, so a colour written without it is opaque.
    float v[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, ctx, {"r", "g", "b", "a"}, v, "a colour [r, g, b, a] or {\"r\", \"g\", \"b\", \"a\"}", true))
        return false;
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

bool ReadPlain(const json& j, DecodeContext& ctx, Vec2& out) {
    float v[2] = {0, 0};
    if (!ReadFloats(j, ctx, {"x", "y"}, v, "a vector [x, y]")) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool ReadPlain(const json& j, DecodeContext& ctx, Vec3& out) {
    float v[3] = {0, 0, 0};
    if (!ReadFloats(j, ctx, {"x", "y", "z"}, v, "a vector [x, y, z]")) return false;
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool ReadPlain(const json& j, DecodeContext& ctx, Vec4& out) {
    float v[4] = {0, 0, 0, 0};
    if (!ReadFloats(j, ctx, {"x", "y", "z", "w"}, v, "a vector [x, y, z, w]")) return false;
    out = Vec4(v[0], v[1], v[2], v[3]);
    return true;
}

bool ReadPlain(const json& j, DecodeContext& ctx, Quat& out) {
    // These are angles, not quaternion components, so a "w" key is reported as unknown. In the
    // object form an angle left out counts as 0.
    float v[3] = {0, 0, 0};
    if (!ReadFloats(j, ctx, {"x", "y", "z"}, v, "a rotation in Euler degrees [x, y, z]")) return false;
    out = QuatFromEulerDegrees(Vec3(v[0], v[1], v[2]));
    return true;
}

bool ReadPlain(const json& j, DecodeContext& ctx, Rect& out) {
    float v[4] = {0, 0, 0, 0};
    if (!ReadFloats(j, ctx, {"x", "y", "width", "height"}, v, "a rectangle [x, y, width, height]")) return false;
    out = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

// ---- registered values ----------------------------------------------------------------------------

Setter DecodeRegistered(std::type_index type, const json& j, DecodeContext& ctx) {
    // A type may be registered without being readable as a value, so finding its entry is not
    // enough; it needs a decoder as well.
    const TypeInfo* info = ctx.Registry().Find(type);
    if (!info || !info->decodeValue) {
        ctx.Fail(Str("a value of type ", ctx.Registry().NameOf(type),
                     ", but that type is not registered with the field registry"));
        return {};
    }
    return info->decodeValue(j, ctx);
}

// Takes either a registered name or its number: with Idle = 0 and Run = 1, both "Run" and 1 give
// 1. A number that matches no entry is refused, so an unregistered value cannot reach the field.
// The Setter keeps the number and leaves the typed store to write.
Setter DecodeEnum(const TypeInfo& info, const json& j, DecodeContext& ctx, void (*write)(void*, int64_t)) {
    std::optional<int64_t> value;
    if (j.is_string()) {
        for (const auto& [name, v] : info.enumValues)
            if (name == j.get_ref<const std::string&>()) value = v;
    } else if (j.is_number_integer()) {
        for (const auto& [name, v] : info.enumValues)
            if (v == j.get<int64_t>()) value = v;
    }
    if (!value) {
        std::string names;
        for (const auto& [name, v] : info.enumValues) names += Str(names.empty() ? "" : ", ", name, " (", v, ")");
        ctx.Fail(Str("a ", info.name, ": one of ", names), j);
        return {};
    }
    return [v = *value, write](void* p, const Resolver&) { write(p, v); };
}

// Decodes the keys of `fields` against the fields of `info`; unknown keys are errors, so a misspelt
// field name cannot silently leave its default.
bool DecodeFieldList(const TypeInfo& info, const json& fields, DecodeContext& ctx,
                     std::vector<std::pair<const TypeInfo*, Setter>>& out) {
    if (!fields.is_object()) {
        ctx.Fail(Str("an object of the fields of ", info.name), fields);
        return false;
    }
    std::vector<std::pair<const TypeInfo*, const FieldInfo*>> all;
    if (!ctx.Registry().CollectFields(info, all)) {
        ctx.Fail(Str("fields of ", info.name, ", whose registration is incomplete"));
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : fields.items()) {
        PathScope at(ctx, key);
        const FieldInfo* field = nullptr;
        const TypeInfo* declaring = nullptr;
        // There is no break, so the last match wins. As base fields come first in the list, a
        // derived type's field takes precedence over a base field of the same name. The declaring
        // type is kept because the Setter expects a pointer to that type.
        for (const auto& [d, f] : all)
            if (f->name == key) declaring = d, field = f;
        if (!field) {
            std::string names;
            for (const auto& [d, f] : all) names += Str(names.empty() ? "" : ", ", f->name);
            ctx.Fail(Str("a field of ", info.name, " (", names.empty() ? "it has none" : names, "); '", key,
                         "' is not one"));
            ok = false;
            continue;
        }
        Setter s = field->decode(value, ctx);
        // The remaining fields are still decoded after a bad one, so out can hold usable Setters
        // even though the result is false.
        if (!s) {
            ok = false;
            continue;
        }
        out.emplace_back(declaring, std::move(s));
    }
    return ok;
}

Setter DecodeRecord(const TypeInfo& info, const json& j, DecodeContext& ctx) {
    std::vector<std::pair<const TypeInfo*, Setter>> fields;
    // One bad field makes the whole record fail, so a half-read record is not written.
    // DecodeObjectFields differs: it passes on the fields that did decode.
    if (!DecodeFieldList(info, j, ctx, fields)) return {};
    std::vector<Setter> setters;
    for (auto& [d, s] : fields) setters.push_back(std::move(s));
    // The fields of a record may be references themselves, so the Resolver is handed on to their
    // Setters.
    return [setters = std::move(setters)](void* p, const Resolver& r) {
        for (const auto& s : setters) s(p, r);
    };
}

}  // namespace detail

void RunFieldChecks(const TypeInfo& info, const json& fields, DecodeContext& ctx) {
    // The type's bases first, as their fields come first.
    if (info.base)
        if (const TypeInfo* base = ctx.Registry().Find(*info.base)) RunFieldChecks(*base, fields, ctx);
    if (info.checkFields) info.checkFields(fields, ctx);
}

// Adds an entry to out for the object fields that decoded, even when others failed; the return
// value tells whether the whole list was good.
bool DecodeObjectFields(const TypeInfo& info, const json& fields, DecodeContext& ctx, std::vector<FieldApply>& out) {
    std::vector<std::pair<const TypeInfo*, Setter>> decoded;
    const bool ok = detail::DecodeFieldList(info, fields, ctx, decoded);
    // The checks read the raw JSON, so they run only once the fields have decoded without error
    // and can count on known keys with readable values.
    if (ok) RunFieldChecks(info, fields.is_object() ? fields : json::object(), ctx);
    for (auto& [declaring, setter] : decoded) {
        if (!declaring->fromObject) continue;  // records are not objects; never reached for them
        // The Setter writes through a void*, which carries no type, so the object is first
        // converted to a pointer to the type that declared the field. Under multiple inheritance a
        // base part can lie at a different address than the whole object, and writing without the
        // conversion would hit the wrong memory.
        out.push_back([s = std::move(setter), from = declaring->fromObject](Object& o, const Resolver& r) {
            s(from(&o), r);
        });
    }
    return ok;
}

namespace detail {

// ---- references -----------------------------------------------------------------------------------

namespace {
// For targets known at decode time: the Resolver is ignored, and the same pointer, which may be
// null, is written wherever the Setter is applied.
Setter Assigning(Object* target, void (*assign)(void*, Object*)) {
    return [target, assign](void* p, const Resolver&) { assign(p, target); };
}

// Two outcomes are kept apart. A resource that cannot be loaded gives a working Setter that writes
// null and leaves this context's error count alone. A loaded resource of the wrong type is a
// decoding error and gives an empty Setter.
Setter DecodeResourceReference(const json& name, DecodeContext& ctx, const RefTypeTest& test,
                               void (*assign)(void*, Object*)) {
    PathScope at(ctx, "resource");
    if (!name.is_string()) {
        ctx.Fail("the name of a resource", name);
        return {};
    }
    if (!ctx.Store()) {
        ctx.Fail("no resource reference: this file is read without a resource store");
        return {};
    }
    Asset* asset = ctx.Store()->LoadAsset(name.get<std::string>());
    if (!asset) {
        // A missing or unreadable picture, sound or configuration must not take the whole template down
        // with it: the reference reads as none and the owner copes, as it does with an unset field.
        Log::Error(Str("Missing resource '", name.get<std::string>(), "' (a ", ctx.Registry().NameOf(test.type),
                       ") named in '", ctx.File(), "' at ", ctx.Path(), "; the reference reads as none"));
        return Assigning(nullptr, assign);
    }
    if (!test.resource(*asset)) {
        ctx.Fail(Str("a resource of type ", ctx.Registry().NameOf(test.type), "; '", name.get<std::string>(),
                     "' is a ", ctx.Registry().NameOf(typeid(*asset))));
        return {};
    }
    // Resources live as long as the store, so the target is fixed now for every copy.
    return Assigning(asset, assign);
}
}  // namespace

// Reads the target component and the method of one event call. Check the result before using out,
// because withArguments and invoke may have been set before a later step failed.
bool DecodeEventCall(const json& j, DecodeContext& ctx, std::type_index parameters, EventCall& out) {
    const char* expected = "a call {\"target\": {\"ref\": \"path\", \"component\": \"Type\"}, \"method\": \"Name\"}";
    // Together with the two contains tests, the size test rules out extra keys.
    if (!j.is_object() || !j.contains("target") || !j.contains("method") || j.size() != 2) {
        ctx.Fail(expected, j);
        return false;
    }
    const json& target = j["target"];
    const json* component = target.is_object() && target.contains("component") ? &target["component"] : nullptr;
    if (!component || !component->is_string() || !target.contains("ref")) {
        PathScope at(ctx, "target");
        ctx.Fail("a component of this template: {\"ref\": \"path\", \"component\": \"Type\"}", target);
        return false;
    }
    // The method is looked up on the type named here, so "component" is required, although an
    // ordinary reference may leave it out. A base's methods are found too, as FindMethod walks up
    // from this type.
    const TypeInfo* info = ctx.Registry().Find(component->get<std::string>());
    if (!info || info->kind != TypeKind::Component) {
        PathScope at(ctx, "target");
        PathScope inner(ctx, "component");
        ctx.Fail("the name of a registered component type", *component);
        return false;
    }
    const json& method = j["method"];
    if (!method.is_string()) {
        PathScope at(ctx, "method");
        ctx.Fail("a method name", method);
        return false;
    }
    const std::string name = method.get<std::string>();
    const FieldRegistry& registry = ctx.Registry();
    // A method taking the event's arguments is preferred to one taking none: for an event carrying
    // an int, SetScore(int) is chosen before SetScore(). withArguments records whether this first
    // lookup succeeded, so it must be set before the second one replaces found.
    const MethodInfo* found = registry.FindMethod(*info, name, parameters);
    out.withArguments = found != nullptr;
    // Skipped for an event without arguments, whose first lookup has already asked for void().
    if (!found && parameters != std::type_index(typeid(void()))) found = registry.FindMethod(*info, name, typeid(void()));
    if (!found) {
        PathScope at(ctx, "method");
        ctx.Fail(Str("a method of ", info->name, " registered for events that takes the event's arguments or none"),
                 method);
        return false;
    }
    out.invoke = found->invoke;
    // Opened before the reference is decoded so that its errors are reported under "target". An
    // empty Setter fails the whole call.
    PathScope at(ctx, "target");
    out.target = DecodeValue<Ref<Component>>(target, ctx);
    return static_cast<bool>(out.target);
}

// Accepts null, a resource name or a path into the current tree. The first two are bound to a
// pointer straight away. A path becomes a node index plus a component index, checked here against
// the tree and the field's type, and is turned into an object when the Setter runs.
Setter DecodeReference(const json& j, DecodeContext& ctx, const RefTypeTest& test, void (*assign)(void*, Object*)) {
    const std::string typeName = ctx.Registry().NameOf(test.type);
    if (j.is_null()) return Assigning(nullptr, assign);
    const std::string expected =
        Str("a reference to a ", typeName, ": null, {\"ref\": \"path\", \"component\": \"Type\"} or {\"resource\": \"name\"}");
    if (!j.is_object()) {
        ctx.Fail(expected, j);
        return {};
    }
    // Unknown keys are refused before anything else is read. Otherwise a misspelt "component"
    // would be ignored and the first fitting component taken without a word.
    for (const auto& [key, value] : j.items()) {
        if (key != "ref" && key != "component" && key != "resource") {
            PathScope at(ctx, key);
            ctx.Fail(Str("only the keys ref, component and resource in ", expected), value);
            return {};
        }
    }
    const bool hasRef = j.contains("ref"), hasResource = j.contains("resource");
    // The equality catches two mistakes at once: neither "ref" nor "resource", and both together.
    // "component" picks a part of a tree object, so it cannot go with a resource.
    if (hasRef == hasResource || (hasResource && j.contains("component"))) {
        ctx.Fail(expected, j);
        return {};
    }
    if (hasResource) return DecodeResourceReference(j["resource"], ctx, test, assign);

    const ObjectTree* tree = ctx.Tree();
    const json& path = j["ref"];
    if (!tree) {
        PathScope at(ctx, "ref");
        ctx.Fail("a {\"resource\": name} reference; paths into a tree are only allowed in templates and scenes");
        return {};
    }
    // The searches below treat kObject as the mark for "nothing found yet", so they rely on a new
    // TreeRef starting out with it.
    TreeRef ref;
    {
        // The block ends this scope before the component checks open theirs, so their errors are
        // reported under "component" and not under "ref/component".
        PathScope at(ctx, "ref");
        if (!path.is_string()) {
            ctx.Fail("the path of an object in this tree", path);
            return {};
        }
        ref.node = tree->FindNode(path.get<std::string>());
        if (ref.node < 0) {
            ctx.Fail(Str("the path of an object in this tree; no object is at '", path.get<std::string>(), "'"));
            return {};
        }
    }
    const TreeNode& node = tree->Nodes()[static_cast<size_t>(ref.node)];
    const auto& comps = *node.components;
    if (j.contains("component")) {
        PathScope at(ctx, "component");
        const json& name = j["component"];
        if (!name.is_string()) {
            ctx.Fail("the name of a component type", name);
            return {};
        }
        const std::string& want = name.get_ref<const std::string&>();
        // Transform is registered as a built-in, not as a component type, and is addressed by its
        // own mark instead of an index. It would fail the lookup in the other branch, so it is
        // handled first.
        if (want == "Transform") {
            ref.component = TreeRef::kTransform;
            if (!test.transform) {
                ctx.Fail(Str("a component that is a ", typeName, "; a Transform is not"));
                return {};
            }
        } else {
            const TypeInfo* info = ctx.Registry().Find(want);
            if (!info || info->kind != TypeKind::Component) {
                ctx.Fail("the name of a registered component type", name);
                return {};
            }
            // Matches the exact type, so naming a base type does not find a derived component; the
            // first match wins. Entries without a type are passed over but still counted, because
            // the index is a position in the node's list: with one such entry in front, a match
            // right behind it gets index 1.
            for (size_t i = 0; i < comps.size() && ref.component == TreeRef::kObject; ++i)
                if (comps[i].type && comps[i].type == info) ref.component = static_cast<int>(i);
            if (ref.component == TreeRef::kObject) {
                ctx.Fail(Str("a component that object '", path.get<std::string>(), "' has; it has no ", want));
                return {};
            }
            // The object does have the component, but the field may hold another type, so the test
            // on the field's type comes last.
            if (!test.component(*info)) {
                ctx.Fail(Str("a component that is a ", typeName, "; a ", want, " is not"));
                return {};
            }
        }
    } else if (test.sceneObject) {
        // Without a "component" key the field's type picks the target: the object itself here, its
        // Transform in the next branch, otherwise the first component in the list that passes the
        // test.
        ref.component = TreeRef::kObject;
    } else if (test.transform) {
        ref.component = TreeRef::kTransform;
    } else {
        for (size_t i = 0; i < comps.size() && ref.component == TreeRef::kObject; ++i)
            if (comps[i].type && test.component(*comps[i].type)) ref.component = static_cast<int>(i);
        if (ref.component == TreeRef::kObject) {
            PathScope at(ctx, "ref");
            ctx.Fail(Str("an object with a ", typeName, " component; '", path.get<std::string>(), "' has none"));
            return {};
        }
    }
    // A copy's objects are only known while it is built: resolve then. The index counts within this
    // tree; a tree that nests this one adds where it placed it (the node's refBase).
    return [ref, assign](void* p, const Resolver& r) { assign(p, r.Target(ref)); };
}

}  // namespace detail

// ---- resolver -------------------------------------------------------------------------------------

Object* Resolver::Target(const TreeRef& ref) const {
    // Answers null instead of reading out of range, so a Setter run without a tree, or for an
    // object slot that is empty, writes a null reference.
    if (!tree || !objects) return nullptr;
    // base moves an index counted within a nested tree to its place in the whole: with base 10,
    // node 3 is entry 13. A negative sum wraps to a huge size_t and is caught by the bounds check.
    const size_t index = static_cast<size_t>(base + ref.node);
    if (index >= objects->size()) return nullptr;
    SceneObject* object = (*objects)[index];
    if (!object) return nullptr;
    if (ref.component == TreeRef::kObject) return object;
    if (ref.component == TreeRef::kTransform) return &object->GetTransform();
    // nodes must run parallel to objects, as one index serves both. The components of the whole
    // tree lie in a single list, so a node with firstComponent 5 and a reference to component 1
    // reads entry 6. Callers have to supply that list along with the tree and the objects.
    const auto& node = tree->nodes[index];
    return (*components)[static_cast<size_t>(node.firstComponent + ref.component)];
}

}  // namespace kest
