// FieldRegistry: what every component type, asset type, plain record, enumeration and custom value
// type looks like to the asset files, so that templates, scenes and configuration assets can be read
// into C++ objects field by field.
//
// Who calls it: each type registers itself once, by name, from an explicit registration list that the
// program runs before loading anything (the runtime's own list, then the template's and the game's):
//
//     // in the class:  static void RegisterFields(kest::FieldRegistry& r);
//     void Painter::RegisterFields(kest::FieldRegistry& r) {
//         r.AddComponentType<Painter>("Painter").Field("type", &Painter::type).Field("speed", &Painter::speed);
//     }
//     r.AddEnum<Painter::Type>("Painter.Type", {{"Player", Painter::Type::Player}, {"AI", Painter::Type::AI}});
//     r.AddRecordType<IntRange>("IntRange").Field("min", &IntRange::min).Field("max", &IntRange::max);
//     r.AddAssetType<GalleryConfiguration>("GalleryConfiguration").Field("levels", &GalleryConfiguration::levels);
//     r.RegisterValueType<Curve>("Curve", [](const nlohmann::json& j, Curve& out, kest::DecodeContext& ctx) {...});
//
// A member function registering its own class may name private fields. A type that is not registered
// cannot be forgotten silently: a file naming it fails to load with an error that names it, and
// CheckComplete() reports every field whose value type nobody registered.
//
// Supported field kinds: bool; 8- to 64-bit integers (range-checked); float and double; std::string;
// registered enumerations (by name or by number); kest::Color ([r,g,b] / [r,g,b,a] / {"r":..}); Vec2,
// Vec3, Vec4 ([..] or {"x":..}); Quat (Euler degrees [x,y,z]); Rect ([x,y,w,h] or {"x","y","width",
// "height"}); std::vector and std::array of any supported kind; registered records (a JSON object, only
// the keys present are written, so in-class defaults survive); custom value types; and Ref<T>:
//     null                                       an empty reference
//     {"ref": "Child/Grandchild"}                an object of the same template or scene, by path
//     {"ref": "Child", "component": "Painter"}   a component on it (without "component": the object
//                                                itself, or its first component that is a T)
//     {"resource": "player/0"}                   another resource, loaded through the store
// and event fields (CallbackList<Args...>), bound in the file to methods of components, as an editor
// binds an event:
//     "finishEvent": [{"target": {"ref": "Effects/Confetti", "component": "ParticleEffect"},
//                      "method": "Play"}]
// A method is callable from a file once its type registers it with Method(name, &C::fn); it must
// take the event's arguments or none. Each call becomes a listener added to the copy's list (before
// anything its own code adds); a destroyed target is skipped. The component name picks the method
// at load, so a misspelt method or a wrong signature fails the load like a misspelt field.
// Files are decoded once, at load: every error is found then (file, JSON path, what was expected) and
// the decoded form is a list of setters that instantiation only replays. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "runtime/assets/Asset.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"
#include "runtime/core/Log.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/SceneObject.h"

namespace kest {

class FieldRegistry;
class ObjectTree;
class ResourceStore;
struct TypeInfo;

// An object of the tree being built, fixed when the tree is compiled. `node` counts from the start of
// the template (or scene) that holds the reference; the Resolver adds where that template was placed.
struct TreeRef {
    static constexpr int kObject = -1;
    static constexpr int kTransform = -2;
    int node = 0;
    int component = kObject;  // kObject, kTransform, or the index among the node's authored components
};

// Maps TreeRefs to the objects of one copy while it is being built.
class Resolver {
public:
    Object* Target(const TreeRef& ref) const;

private:
    friend class ObjectTree;
    const ObjectTree* tree = nullptr;
    const std::vector<SceneObject*>* objects = nullptr;
    const std::vector<Component*>* components = nullptr;
    int base = 0;
};

// Writes a decoded value into the value it points at (a V* for a field of type V).
using Setter = std::function<void(void* value, const Resolver&)>;
// Writes one decoded field into an object of a registered component or asset type.
using FieldApply = std::function<void(Object& target, const Resolver&)>;

// Where decoding is, for the error messages: the file, the JSON path, and the tree whose paths
// references may name. Every error is logged as
//   Malformed file 'FILE' at /json/path: expected WHAT, found VALUE
class DecodeContext {
public:
    DecodeContext(const FieldRegistry& registry, ResourceStore* store, std::string file);

    const FieldRegistry& Registry() const { return registry; }
    ResourceStore* Store() const { return store; }
    const std::string& File() const { return file; }

    // The JSON pointer of the value being read ("" for the document itself).
    std::string Path() const;
    void Push(std::string_view key) { segments.emplace_back(key); }
    void Push(size_t index) { segments.push_back(std::to_string(index)); }
    void Pop() { segments.pop_back(); }
    const std::vector<std::string>& Segments() const { return segments; }
    void SetSegments(std::vector<std::string> value) { segments = std::move(value); }

    // Logs "expected WHAT[, found VALUE]" at the current path; the load that owns this context then
    // answers none. `expected` may go on to say why ("a Mover; a Probe is not").
    void Fail(std::string_view expected, const nlohmann::json& found);
    void Fail(std::string_view expected);
    // Logs a value that loads but will not be used as authored ("WHAT" names the field and what the
    // owner does instead), at the current path, without failing the load:
    //   File 'FILE' at /json/path: WHAT
    void Warn(std::string_view what);
    bool Failed() const { return errorCount > 0; }
    int ErrorCount() const { return errorCount; }

    // The tree references may name by path; null where there is none (configuration assets).
    const ObjectTree* Tree() const { return tree; }
    void SetTree(const ObjectTree* value) { tree = value; }

private:
    const FieldRegistry& registry;
    ResourceStore* store;
    std::string file;
    std::vector<std::string> segments;
    const ObjectTree* tree = nullptr;
    int errorCount = 0;
};

// Pushes one path segment for the lifetime of the scope.
class PathScope {
public:
    PathScope(DecodeContext& c, std::string_view key) : ctx(c) { ctx.Push(key); }
    PathScope(DecodeContext& c, size_t index) : ctx(c) { ctx.Push(index); }
    ~PathScope() { ctx.Pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    DecodeContext& ctx;
};

// "a string \"fast\"", "a number 3.5", "an object", ... for messages.
std::string DescribeJson(const nlohmann::json& value);
// Readable C++ type name for messages about types nobody registered.
std::string DemangledName(std::type_index type);

using ValueDecoder = std::function<Setter(const nlohmann::json&, DecodeContext&)>;

// Decodes {"field": value, ...} for an object of the registered component or asset type `info`
// (its bases' fields included). Unknown keys are errors, so a misspelt name cannot silently leave a
// default; absent keys leave the C++ default. False when any field failed (each one logged).
bool DecodeObjectFields(const TypeInfo& info, const nlohmann::json& fields, DecodeContext& ctx,
                        std::vector<FieldApply>& out);

// Runs the checks of `info` and of its registered bases on an object's authored fields.
void RunFieldChecks(const TypeInfo& info, const nlohmann::json& fields, DecodeContext& ctx);

// Reads a custom value type. On failure it either calls ctx.Fail itself (for a precise sub-path) or
// just answers false, and the registry reports "expected a NAME".
template <typename T>
using ValueReader = std::function<bool(const nlohmann::json& in, T& out, DecodeContext& ctx)>;

struct FieldInfo {
    std::string name;
    ValueDecoder decode;                          // produces a Setter taking the declaring type's pointer
    std::optional<std::type_index> needsType;     // a registered type this field's value relies on
};

// A method of a component type that event fields in files may call.
struct MethodInfo {
    std::string name;
    std::type_index parameters = typeid(void());  // typeid(void(P...)) of its decayed parameters
    // Points at a const std::function<void(Object& target, std::decay_t<P>...)>.
    std::shared_ptr<const void> invoke;
};

enum class TypeKind { Component, Asset, Record, Enum, Value, Builtin };

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Builtin;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;      // callable from event fields; components only
    std::optional<std::type_index> base;  // registered base whose fields this type inherits
    std::function<std::unique_ptr<Component>()> makeComponent;  // empty for abstract component types
    std::function<std::unique_ptr<Asset>()> makeAsset;          // empty for abstract asset types
    void* (*fromObject)(Object*) = nullptr;  // Object* -> pointer to this type, for field setters
    void (*throwNull)() = nullptr;           // throws a null pointer of this type: see IsA
    ValueDecoder decodeValue;                // enumerations, records and custom value types
    // Checks across the authored fields of one object (a gate dividing by 0, a missing reference the
    // component cannot work without), run after its fields decoded, with ctx at its "fields" object.
    std::function<void(const nlohmann::json& fields, DecodeContext& ctx)> checkFields;
    std::vector<std::pair<std::string, int64_t>> enumValues;
};

// True when objects of the registered type `info` are T's. C++ has no run-time base-class test on
// type_info alone, but a thrown C* is caught by a handler for T* exactly when C derives from T; this
// runs only while a file is being decoded.
template <typename T>
bool IsA(const TypeInfo& info) {
    if (!info.throwNull) return false;
    try {
        info.throwNull();
    } catch (T*) {
        return true;
    } catch (...) {
    }
    return false;
}

template <typename C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& i, bool live = true) : info(i), accepting(live) {}

    // A field held by C or by one of its bases.
    template <typename V, typename Owner>
        requires std::is_base_of_v<Owner, C>
    TypeBuilder& Field(std::string name, V Owner::*member);

    // A method event fields may bind (see the header comment); it takes an event's arguments or none.
    template <typename Owner, typename... P>
        requires std::is_base_of_v<Owner, C> && std::is_base_of_v<Component, C>
    TypeBuilder& Method(std::string name, void (Owner::*method)(P...)) {
        if (!accepting) return *this;
        // Stored over decayed parameters, the form event fields look it up by.
        using Invoke = std::function<void(Object&, std::decay_t<P>...)>;
        auto invoke = std::make_shared<const Invoke>(
            [method](Object& target, std::decay_t<P>... args) { (static_cast<C&>(target).*method)(args...); });
        info.methods.push_back({std::move(name), typeid(void(std::decay_t<P>...)), std::move(invoke)});
        return *this;
    }
    // The same for an operation that is not a plain member function (an overload, a call with a fixed
    // argument): `call` takes the target and the parameters given explicitly, Method<P...>(name, call).
    template <typename... P, typename F>
        requires std::is_base_of_v<Component, C> && (!std::is_member_function_pointer_v<F>) &&
                 std::is_invocable_v<const F&, C&, P...>
    TypeBuilder& Method(std::string name, F call) {
        if (!accepting) return *this;
        using Invoke = std::function<void(Object&, std::decay_t<P>...)>;
        auto invoke = std::make_shared<const Invoke>(
            [call = std::move(call)](Object& target, std::decay_t<P>... args) { call(static_cast<C&>(target), args...); });
        info.methods.push_back({std::move(name), typeid(void(std::decay_t<P>...)), std::move(invoke)});
        return *this;
    }

    // C inherits the registered fields of B (registered before or after C; looked up when decoding).
    template <typename B>
        requires std::is_base_of_v<B, C>
    TypeBuilder& Base() {
        if (accepting) info.base = std::type_index(typeid(B));
        return *this;
    }

    // A check of the decoded object's authored fields (see TypeInfo::checkFields); it reports through
    // ctx.Warn (the object loads and copes) or ctx.Fail (the file is refused).
    TypeBuilder& Check(std::function<void(const nlohmann::json& fields, DecodeContext& ctx)> check) {
        if (accepting) info.checkFields = std::move(check);
        return *this;
    }

private:
    bool HasField(const std::string& name) const;
    TypeInfo& info;
    bool accepting;
};

// For a type's Check: fails the load when `field` of the authored `fields` (a number, or an array of
// numbers) holds a value outside lo..hi, naming the value's path. Values of the wrong kind are left to
// the field's own decoding.
void RequireNumbersIn(const nlohmann::json& fields, DecodeContext& ctx, const char* field, double lo,
                      double hi);

class FieldRegistry {
public:
    FieldRegistry();
    FieldRegistry(const FieldRegistry&) = delete;
    FieldRegistry& operator=(const FieldRegistry&) = delete;

    // Registering a name or a C++ type twice is logged and the second registration ignored.
    template <typename C>
        requires std::is_base_of_v<Component, C>
    TypeBuilder<C> AddComponentType(std::string name);
    template <typename A>
        requires std::is_base_of_v<Asset, A>
    TypeBuilder<A> AddAssetType(std::string name);
    template <typename S>
        requires(std::is_default_constructible_v<S> && std::is_copy_assignable_v<S>)
    TypeBuilder<S> AddRecordType(std::string name);
    template <typename E>
        requires std::is_enum_v<E>
    void AddEnum(std::string name, std::initializer_list<std::pair<std::string_view, E>> values) {
        AddEnum<E>(std::move(name), std::span<const std::pair<std::string_view, E>>(values.begin(), values.size()));
    }
    // The same from a table the program keeps (so other code can read the names too).
    template <typename E>
        requires std::is_enum_v<E>
    void AddEnum(std::string name, std::span<const std::pair<std::string_view, E>> values);
    template <typename T>
    void RegisterValueType(std::string name, ValueReader<T> reader);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    // The registered name of a C++ type, or its C++ name when it has none.
    std::string NameOf(std::type_index type) const;
    // The method of a component type (or of its registered bases) with this name, taking exactly these
    // parameters (typeid(void(P...))); none when there is no such method.
    const MethodInfo* FindMethod(const TypeInfo& info, std::string_view name, std::type_index parameters) const;
    // Every field of the type, its bases' first; false (logged) when a base is not registered.
    bool CollectFields(const TypeInfo& info, std::vector<std::pair<const TypeInfo*, const FieldInfo*>>& out) const;
    // Logs every field whose value type or base is not registered; answers true when there is none.
    bool CheckComplete() const;

private:
    TypeInfo* Insert(std::string name, TypeKind kind, std::type_index type);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byType;
    TypeInfo discard;  // target of a refused duplicate registration
};

// ---- decoding one value -------------------------------------------------------------------------

namespace detail {
template <typename T>
struct IsVector : std::false_type {};
template <typename E, typename A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};
template <typename T>
struct IsStdArray : std::false_type {};
template <typename E, size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {
    using Element = E;
    static constexpr size_t size = N;
};
template <typename T>
struct ElementOf {
    using type = void;
};
template <typename E, typename A>
struct ElementOf<std::vector<E, A>> {
    using type = E;
};
template <typename E, size_t N>
struct ElementOf<std::array<E, N>> {
    using type = E;
};
template <typename T>
struct IsCallbackList : std::false_type {};
template <typename... A>
struct IsCallbackList<CallbackList<A...>> : std::true_type {};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <typename V>
constexpr bool kPlain = std::is_arithmetic_v<V> || std::is_same_v<V, std::string> || std::is_same_v<V, Color> ||
                        std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> || std::is_same_v<V, Vec4> ||
                        std::is_same_v<V, Quat> || std::is_same_v<V, Rect>;

bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, bool& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, float& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, double& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, std::string& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, Color& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, Vec2& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, Vec3& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, Vec4& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, Quat& out);
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, Rect& out);
bool ReadInteger(const nlohmann::json& j, DecodeContext& ctx, int64_t lo, int64_t hi, int64_t& out);

template <typename V>
    requires(std::is_integral_v<V> && !std::is_same_v<V, bool>)
bool ReadPlain(const nlohmann::json& j, DecodeContext& ctx, V& out) {
    // Unsigned 64-bit values are read up to the signed maximum, which no authored value reaches.
    constexpr int64_t lo = static_cast<int64_t>(std::numeric_limits<V>::min());
    constexpr int64_t hi = static_cast<uint64_t>(std::numeric_limits<V>::max()) >
                                   static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                               ? std::numeric_limits<int64_t>::max()
                               : static_cast<int64_t>(std::numeric_limits<V>::max());
    int64_t v = 0;
    if (!ReadInteger(j, ctx, lo, hi, v)) return false;
    out = static_cast<V>(v);
    return true;
}

// How a Ref<T> field accepts what a reference names.
struct RefTypeTest {
    std::type_index type;
    bool sceneObject;                       // T is SceneObject or a base of it
    bool transform;                         // T is Transform or a base of it
    bool (*component)(const TypeInfo&);     // T accepts components of this registered type
    bool (*resource)(Object&);              // T accepts this loaded resource
};
Setter DecodeReference(const nlohmann::json& j, DecodeContext& ctx, const RefTypeTest& test,
                       void (*assign)(void* ref, Object* target));
// Enumerations, records and custom value types, found by type when decoding.
Setter DecodeRegistered(std::type_index type, const nlohmann::json& j, DecodeContext& ctx);

// One entry of an event field, {"target": {component reference}, "method": NAME}: the target's setter
// (writes a Ref<Component>) and the method, which takes `parameters` (typeid(void(A...))) when
// `withArguments`, else nothing. False (logged) for a malformed entry or no such method.
struct EventCall {
    Setter target;
    std::shared_ptr<const void> invoke;
    bool withArguments = false;
};
bool DecodeEventCall(const nlohmann::json& j, DecodeContext& ctx, std::type_index parameters, EventCall& out);

template <typename... A>
Setter DecodeEvent(const nlohmann::json& j, DecodeContext& ctx, CallbackList<A...>*) {
    if (!j.is_array()) {
        ctx.Fail("an array of calls {\"target\": ..., \"method\": ...}", j);
        return {};
    }
    std::vector<EventCall> calls;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope at(ctx, i);
        EventCall call;
        if (DecodeEventCall(j[i], ctx, typeid(void(std::decay_t<A>...)), call))
            calls.push_back(std::move(call));
        else
            ok = false;
    }
    if (!ok) return {};
    return [calls = std::move(calls)](void* p, const Resolver& r) {
        auto& list = *static_cast<CallbackList<A...>*>(p);
        for (const EventCall& call : calls) {
            Ref<Component> target;
            call.target(&target, r);
            if (call.withArguments) {
                using Fn = std::function<void(Object&, std::decay_t<A>...)>;
                list.AddListener([target, invoke = call.invoke](A... args) {
                    if (Component* c = target.Get()) (*static_cast<const Fn*>(invoke.get()))(*c, args...);
                });
            } else {
                using Fn = std::function<void(Object&)>;
                list.AddListener([target, invoke = call.invoke](A...) {
                    if (Component* c = target.Get()) (*static_cast<const Fn*>(invoke.get()))(*c);
                });
            }
        }
    };
}

template <typename V>
std::optional<std::type_index> NeededType() {
    if constexpr (kPlain<V> || IsRef<V>::value || IsCallbackList<V>::value)
        return std::nullopt;
    else if constexpr (IsVector<V>::value)
        return NeededType<typename IsVector<V>::Element>();
    else if constexpr (IsStdArray<V>::value)
        return NeededType<typename IsStdArray<V>::Element>();
    else
        return std::type_index(typeid(V));
}
}  // namespace detail

// Decodes one JSON value of C++ type V into a Setter that writes it (empty on failure, logged).
template <typename V>
Setter DecodeValue(const nlohmann::json& j, DecodeContext& ctx) {
    if constexpr (detail::kPlain<V>) {
        V value{};
        if (!detail::ReadPlain(j, ctx, value)) return {};
        return [value](void* p, const Resolver&) { *static_cast<V*>(p) = value; };
    } else if constexpr (detail::IsVector<V>::value || detail::IsStdArray<V>::value) {
        using E = typename detail::ElementOf<V>::type;
        if (!j.is_array()) {
            ctx.Fail("an array", j);
            return {};
        }
        if constexpr (detail::IsStdArray<V>::value) {
            if (j.size() != detail::IsStdArray<V>::size) {
                ctx.Fail(Str("an array of ", detail::IsStdArray<V>::size, " elements"), j);
                return {};
            }
        }
        if constexpr (detail::kPlain<E>) {
            // Plain elements decode into one finished value, copied on each instantiation.
            V value{};
            if constexpr (detail::IsVector<V>::value) value.resize(j.size());
            bool ok = true;
            for (size_t i = 0; i < j.size(); ++i) {
                PathScope at(ctx, i);
                E element{};
                if (detail::ReadPlain(j[i], ctx, element))
                    value[i] = element;
                else
                    ok = false;
            }
            if (!ok) return {};
            return [value](void* p, const Resolver&) { *static_cast<V*>(p) = value; };
        } else {
            std::vector<Setter> elements;
            bool ok = true;
            for (size_t i = 0; i < j.size(); ++i) {
                PathScope at(ctx, i);
                Setter s = DecodeValue<E>(j[i], ctx);
                if (!s) ok = false;
                elements.push_back(std::move(s));
            }
            if (!ok) return {};
            return [elements = std::move(elements)](void* p, const Resolver& r) {
                V& out = *static_cast<V*>(p);
                if constexpr (detail::IsVector<V>::value) {
                    out.clear();
                    out.resize(elements.size());
                }
                for (size_t i = 0; i < elements.size(); ++i) elements[i](&out[i], r);
            };
        }
    } else if constexpr (detail::IsRef<V>::value) {
        using T = typename detail::IsRef<V>::Target;
        static_assert(std::is_base_of_v<Object, T>, "Ref fields must name a kest::Object type");
        const detail::RefTypeTest test{
            std::type_index(typeid(T)),
            std::is_base_of_v<T, SceneObject>,
            std::is_base_of_v<T, Transform>,
            [](const TypeInfo& info) { return IsA<T>(info); },
            [](Object& o) {
                if constexpr (std::is_same_v<T, Object>)
                    return true;
                else
                    return dynamic_cast<T*>(&o) != nullptr;
            },
        };
        return detail::DecodeReference(j, ctx, test, [](void* p, Object* target) {
            *static_cast<Ref<T>*>(p) = Ref<T>(target ? dynamic_cast<T*>(target) : nullptr);
        });
    } else if constexpr (detail::IsCallbackList<V>::value) {
        return detail::DecodeEvent(j, ctx, static_cast<V*>(nullptr));
    } else {
        return detail::DecodeRegistered(std::type_index(typeid(V)), j, ctx);
    }
}

// ---- template definitions -------------------------------------------------------------------------

template <typename C>
bool TypeBuilder<C>::HasField(const std::string& name) const {
    for (const auto& f : info.fields)
        if (f.name == name) return true;
    return false;
}

void LogDuplicateField(const std::string& typeName, const std::string& field);

template <typename C>
template <typename V, typename Owner>
    requires std::is_base_of_v<Owner, C>
TypeBuilder<C>& TypeBuilder<C>::Field(std::string name, V Owner::*member) {
    if (!accepting) return *this;
    if (HasField(name)) {
        LogDuplicateField(info.name, name);
        return *this;
    }
    FieldInfo field;
    field.name = std::move(name);
    field.needsType = detail::NeededType<V>();
    field.decode = [member](const nlohmann::json& j, DecodeContext& ctx) -> Setter {
        Setter value = DecodeValue<V>(j, ctx);
        if (!value) return {};
        return [value = std::move(value), member](void* owner, const Resolver& r) {
            C& target = *static_cast<C*>(owner);
            value(&(target.*member), r);
        };
    };
    info.fields.push_back(std::move(field));
    return *this;
}

template <typename C>
    requires std::is_base_of_v<Component, C>
TypeBuilder<C> FieldRegistry::AddComponentType(std::string name) {
    TypeInfo* info = Insert(std::move(name), TypeKind::Component, typeid(C));
    if (!info) return TypeBuilder<C>(discard, false);
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        info->makeComponent = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
    info->fromObject = [](Object* o) -> void* { return static_cast<C*>(o); };
    info->throwNull = [] { throw static_cast<C*>(nullptr); };
    return TypeBuilder<C>(*info);
}

template <typename A>
    requires std::is_base_of_v<Asset, A>
TypeBuilder<A> FieldRegistry::AddAssetType(std::string name) {
    TypeInfo* info = Insert(std::move(name), TypeKind::Asset, typeid(A));
    if (!info) return TypeBuilder<A>(discard, false);
    if constexpr (!std::is_abstract_v<A> && std::is_default_constructible_v<A>)
        info->makeAsset = [] { return std::unique_ptr<Asset>(std::make_unique<A>()); };
    info->fromObject = [](Object* o) -> void* { return static_cast<A*>(o); };
    info->throwNull = [] { throw static_cast<A*>(nullptr); };
    return TypeBuilder<A>(*info);
}

namespace detail {
Setter DecodeRecord(const TypeInfo& info, const nlohmann::json& j, DecodeContext& ctx);
Setter DecodeEnum(const TypeInfo& info, const nlohmann::json& j, DecodeContext& ctx, void (*write)(void*, int64_t));
}  // namespace detail

template <typename S>
    requires(std::is_default_constructible_v<S> && std::is_copy_assignable_v<S>)
TypeBuilder<S> FieldRegistry::AddRecordType(std::string name) {
    TypeInfo* info = Insert(std::move(name), TypeKind::Record, typeid(S));
    if (!info) return TypeBuilder<S>(discard, false);
    info->decodeValue = [info](const nlohmann::json& j, DecodeContext& ctx) { return detail::DecodeRecord(*info, j, ctx); };
    return TypeBuilder<S>(*info);
}

template <typename E>
    requires std::is_enum_v<E>
void FieldRegistry::AddEnum(std::string name, std::span<const std::pair<std::string_view, E>> values) {
    TypeInfo* info = Insert(std::move(name), TypeKind::Enum, typeid(E));
    if (!info) return;
    for (const auto& [n, v] : values) info->enumValues.emplace_back(std::string(n), static_cast<int64_t>(v));
    info->decodeValue = [info](const nlohmann::json& j, DecodeContext& ctx) {
        return detail::DecodeEnum(*info, j, ctx, [](void* p, int64_t v) { *static_cast<E*>(p) = static_cast<E>(v); });
    };
}

template <typename T>
void FieldRegistry::RegisterValueType(std::string name, ValueReader<T> reader) {
    TypeInfo* info = Insert(std::move(name), TypeKind::Value, typeid(T));
    if (!info) return;
    info->decodeValue = [info, reader = std::move(reader)](const nlohmann::json& j, DecodeContext& ctx) -> Setter {
        T value{};
        const int before = ctx.ErrorCount();
        if (!reader(j, value, ctx)) {
            if (ctx.ErrorCount() == before) ctx.Fail(Str("a ", info->name), j);
            return {};
        }
        return [value = std::move(value)](void* p, const Resolver&) { *static_cast<T*>(p) = value; };
    };
}

}  // namespace kest
