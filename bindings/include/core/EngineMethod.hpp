// Engine classes and their method binds, looked up once while the library
// loads, and the typed packing of ptrcall arguments and results.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "Array.hpp"
#include "Basis.hpp"
#include "Dictionary.hpp"
#include "NodePath.hpp"
#include "String.hpp"
#include "Transform.hpp"
#include "Variant.hpp"
#include "Vector2.hpp"
#include "Vector3.hpp"
#include "Wrapped.hpp"

namespace godot {

template <typename T>
class Ref;

namespace internal {

// One engine class that a wrapper stands for; its tag is filled at start-up.
struct EngineClassSlot {
    const char *name;
    const char *base_name;  // null for Object
    const void *tag = nullptr;
    EngineClassSlot *next;
    EngineClassSlot(const char *name, const char *base_name);
    static EngineClassSlot *first();
};

// One engine method that a wrapper calls; its bind is filled at start-up.
struct MethodBindSlot {
    const char *class_name;
    const char *method_name;
    godot_method_bind *bind = nullptr;
    MethodBindSlot *next;
    MethodBindSlot(const char *class_name, const char *method_name);
    static MethodBindSlot *first();
};

// The constructor of one engine class, looked up at start-up.
struct ConstructorSlot {
    const char *class_name;
    godot_class_constructor constructor = nullptr;
    ConstructorSlot *next;
    explicit ConstructorSlot(const char *class_name);
    static ConstructorSlot *first();
};

// One engine singleton, looked up at start-up, with a wrapper of our own. The
// engine frees its singletons only after it has shut the script languages
// down, so a wrapper that it made for one through our binding callbacks (and
// its own record of it) would never be freed.
struct SingletonSlot {
    const char *name;
    godot_object *object = nullptr;
    _Wrapped wrapper;
    SingletonSlot *next;
    explicit SingletonSlot(const char *name);
    static SingletonSlot *first();
};

template <typename T>
constexpr bool is_wrapper_pointer_v =
    std::is_pointer_v<T> && std::is_base_of_v<_Wrapped, std::remove_cv_t<std::remove_pointer_t<T>>>;

template <typename T>
struct is_ref : std::false_type {};
template <typename T>
struct is_ref<Ref<T>> : std::true_type {};

// An argument in the engine's native width: bool as bool, integers and enums
// as int64_t, reals as double, objects as the object pointer itself, every
// other value as a pointer to it.
template <typename T, typename Enable = void>
struct PtrArg {
    const T *value;
    explicit PtrArg(const T &v) : value(&v) {}
    const void *ptr() const { return value; }
};
template <>
struct PtrArg<bool> {
    bool value;
    explicit PtrArg(bool v) : value(v) {}
    const void *ptr() const { return &value; }
};
template <typename T>
struct PtrArg<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    int64_t value;
    explicit PtrArg(T v) : value(int64_t(v)) {}
    const void *ptr() const { return &value; }
};
template <typename T>
struct PtrArg<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    double value;
    explicit PtrArg(T v) : value(double(v)) {}
    const void *ptr() const { return &value; }
};
template <typename T>
struct PtrArg<T, std::enable_if_t<is_wrapper_pointer_v<T>>> {
    godot_object *value;
    explicit PtrArg(T v) : value(v ? v->_owner : nullptr) {}
    const void *ptr() const { return value; }
};

// A result slot that the engine writes into: always a valid value of the
// engine's type, since the engine assigns to it rather than constructing it.
template <typename R, typename Enable = void>
struct PtrRet {
    R value{};
    void *slot() { return &value; }
    R take() { return static_cast<R &&>(value); }
};
template <>
struct PtrRet<void> {
    void *slot() { return nullptr; }
    void take() {}
};
template <>
struct PtrRet<bool> {
    bool value = false;
    void *slot() { return &value; }
    bool take() { return value; }
};
template <typename R>
struct PtrRet<R, std::enable_if_t<(std::is_integral_v<R> && !std::is_same_v<R, bool>) || std::is_enum_v<R>>> {
    int64_t value = 0;
    void *slot() { return &value; }
    R take() { return R(value); }
};
template <typename R>
struct PtrRet<R, std::enable_if_t<std::is_floating_point_v<R>>> {
    double value = 0.0;
    void *slot() { return &value; }
    R take() { return R(value); }
};
template <typename R>
struct PtrRet<R, std::enable_if_t<is_wrapper_pointer_v<R>>> {
    godot_object *value = nullptr;
    void *slot() { return &value; }
    R take() { return wrapper_of<std::remove_pointer_t<R>>(value); }
};
// A counted reference comes back already counted for us: adopt it once.
template <typename R>
struct PtrRet<R, std::enable_if_t<is_ref<R>::value>> {
    godot_object *value = nullptr;
    void *slot() { return &value; }
    R take() { return R::adopt(wrapper_of<typename R::element_type>(value)); }
};

template <typename Signature>
class MethodBind;

template <typename R, typename... A>
class MethodBind<R(A...)> : public MethodBindSlot {
public:
    using MethodBindSlot::MethodBindSlot;

    R call(godot_object *self, const std::decay_t<A> &...args) const {
        return invoke(self, PtrArg<std::decay_t<A>>(args)...);
    }

private:
    template <typename... H>
    R invoke(godot_object *self, const H &...packed) const {
        const void *argv[sizeof...(H) + 1] = {packed.ptr()...};
        PtrRet<R> ret;
        api.core->godot_method_bind_ptrcall(bind, self, argv, ret.slot());
        return ret.take();
    }
};

// Methods that take a variable argument list (call, rpc, ...): the leading
// fixed arguments, then the elements of `args`, all as variants.
class VarargMethodBind : public MethodBindSlot {
public:
    using MethodBindSlot::MethodBindSlot;
    // `error` receives the engine's verdict on the call.
    Variant call(godot_object *self, std::initializer_list<Variant> leading, const Array &args,
                 godot_variant_call_error &error) const;
};

}  // namespace internal
}  // namespace godot

// Declares a wrapper class for the engine class `Name` (the engine's own class
// name is `EngineName`), deriving from the wrapper `Base`.
#define GODOT_ENGINE_CLASS_NAMED(Name, Base, EngineName)                                      \
public:                                                                                       \
    static constexpr const char *___get_class_name() { return EngineName; }                   \
    static const void *___get_class_tag() { return ___class_slot.tag; }                       \
                                                                                              \
private:                                                                                      \
    inline static ::godot::internal::EngineClassSlot ___class_slot{EngineName, #Base};         \
                                                                                              \
public:

#define GODOT_ENGINE_CLASS(Name, Base) GODOT_ENGINE_CLASS_NAMED(Name, Base, #Name)

// Declares the engine method `name` with its result and parameter types:
// one line per method that the library uses.
#define GODOT_METHOD(Ret, name, ...)                                                          \
private:                                                                                      \
    inline static ::godot::internal::MethodBind<Ret(__VA_ARGS__)> ___mb_##name{               \
        ___get_class_name(), #name};                                                          \
                                                                                              \
public:                                                                                       \
    template <typename... Args>                                                               \
    Ret name(Args &&...args) const {                                                          \
        return ___mb_##name.call(_owner, static_cast<Args &&>(args)...);                      \
    }

// Declares `_new()`, which makes a new engine object of the class.
#define GODOT_CONSTRUCTIBLE(Name)                                                             \
private:                                                                                      \
    inline static ::godot::internal::ConstructorSlot ___constructor_slot{___get_class_name()}; \
                                                                                              \
public:                                                                                       \
    static Name *_new() { return ::godot::internal::wrapper_of<Name>(___constructor_slot.constructor()); }

// Declares the engine singleton accessor `get_singleton()` of a wrapper class.
#define GODOT_SINGLETON(Name, SingletonName)                                                  \
private:                                                                                      \
    inline static ::godot::internal::SingletonSlot ___singleton_slot{SingletonName};          \
                                                                                              \
public:                                                                                       \
    static Name *get_singleton() {                                                            \
        auto &slot = ___singleton_slot;                                                       \
        return slot.object != nullptr ? static_cast<Name *>(&slot.wrapper) : nullptr;         \
    }
