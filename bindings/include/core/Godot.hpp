// Start-up, printing, and the registration of script classes, their methods
// and their properties.
#pragma once

#include <cmath>
#include <cstdint>
#include <new>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "Array.hpp"
#include "Defs.hpp"
#include "Dictionary.hpp"
#include "NodePath.hpp"
#include "Object.hpp"
#include "ObjectHandle.hpp"
#include "Ref.hpp"
#include "String.hpp"
#include "TagDB.hpp"
#include "Variant.hpp"

namespace godot {

class InputEvent;

// Holds no state of its own: the hooks and print functions are all static. The conversions and
// wrappers below call through internal::api, so they depend on gdnative_init having taken the
// tables first.
class Godot {
public:
    static void print(const String &message);
    static void print(const char *message);
    static void print_error(const String &description, const String &function, const String &file, int line);

    // Takes the engine's API tables; when a required one is missing it
    // reports through the init options and leaves the library unregistered.
    static void gdnative_init(godot_gdnative_init_options *options);
    static void gdnative_terminate(godot_gdnative_terminate_options *options);
    static void nativescript_init(void *handle);
    // Withdraws the per-object wrapper callbacks.
    static void nativescript_terminate(void *handle);
};

// Declares a script class `Name` that extends the engine wrapper `Base`.
#define GODOT_CLASS(Name, Base)                                                               \
public:                                                                                       \
    enum { ___CLASS_IS_SCRIPT = 1 };                                                          \
    static constexpr const char *___get_class_name() { return #Name; }                        \
    static constexpr const char *___get_base_class_name() { return Base::___get_class_name(); } \
    static size_t ___get_type_tag() { return typeid(Name).hash_code(); }                      \
    static size_t ___get_base_type_tag() { return size_t(Base::___get_class_tag()); }         \
                                                                                              \
private:

namespace internal {

bool registration_open();
const char *class_being_registered();
void *alloc_binding_data(size_t size);

// The peer whose remote call the engine is running on `owner`'s tree; 0 for
// a plain local call (or a node outside the tree).
int64_t rpc_sender_of(godot_object *owner);
// One error line for an argument that a call wrapper or a property setter
// refuses: `member` is the method or property, `position` the argument's
// (1 for a property's value). The line names the value's type, never the value.
void report_refused_argument(const char *class_name, const char *member, int position, const godot_variant *arg,
                             const char *why, godot_object *owner);

inline Variant::Type variant_type(const godot_variant *v) { return Variant::Type(api.core->godot_variant_get_type(v)); }

// An argument converted from the engine's value to a declared parameter type.
// `refuses` is asked first, for every argument, before anything converts one:
// it gives the reason why the argument may not reach the method, or null. It
// looks at the value's type only, so a refusal costs the same at any size.
struct TakesAnyValue {
    static const char *refuses(const godot_variant *, godot_object *) { return nullptr; }
};
template <typename T, typename Enable = void>
struct ArgCast : TakesAnyValue {
    T value;
    // Reads the engine's value in place as a Variant, which relies on both types sharing one
    // layout, then converts it to T.
    explicit ArgCast(const godot_variant *v) : value(*reinterpret_cast<const Variant *>(v)) {}
};
// The integer of a real saturates from the real's own value; a NaN has none.
template <>
struct ArgCast<int> {
    int value;
    static const char *refuses(const godot_variant *v, godot_object *) {
        const bool nan = variant_type(v) == Variant::REAL && std::isnan(api.core->godot_variant_as_real(v));
        return nan ? "a NaN has no integer value" : nullptr;
    }
    explicit ArgCast(const godot_variant *v) : value(int(*reinterpret_cast<const Variant *>(v))) {}
};
template <>
struct ArgCast<float> : TakesAnyValue {
    float value;
    explicit ArgCast(const godot_variant *v) : value(float(api.core->godot_variant_as_real(v))) {}
};
template <>
struct ArgCast<bool> : TakesAnyValue {
    bool value;
    explicit ArgCast(const godot_variant *v) : value(api.core->godot_variant_booleanize(v)) {}
};
// The engine's text of a collection takes time that grows faster than its
// size: one packet would stall the peer. Only a local call may ask for it.
template <>
struct ArgCast<String> {
    String value;
    static const char *refuses(const godot_variant *v, godot_object *owner) {
        const bool remote_collection = Variant::is_collection(variant_type(v)) && rpc_sender_of(owner) != 0;
        return remote_collection ? "a peer's text may not be a collection" : nullptr;
    }
    explicit ArgCast(const godot_variant *v) : value(String::adopt(api.core->godot_variant_as_string(v))) {}
};
// An object of another class than the declared one arrives as null, like no
// object at all: the method's own guard then reports it.
template <typename T>
struct ArgCast<T, std::enable_if_t<is_wrapper_pointer_v<T>>> : TakesAnyValue {
    T value;
    explicit ArgCast(const godot_variant *v)
        : value(Object::cast_to<std::remove_pointer_t<T>>(wrapper_of<Object>(api.core->godot_variant_as_object(v)))) {}
};
// A counted reference held for the call; empty unless the object is a `T`.
template <typename T>
struct ArgCast<Ref<T>> : TakesAnyValue {
    Ref<T> value;
    explicit ArgCast(const godot_variant *v)
        : value(Object::cast_to<T>(wrapper_of<Object>(api.core->godot_variant_as_object(v)))) {}
};

// Packs a method result or property value into a variant that the receiver owns. A String, for
// instance, takes the last branch, is wrapped as a Variant, and reaches the copying branch on the
// second pass, where the recursion ends.
template <typename T>
godot_variant to_godot_variant(const T &value) {
    if constexpr (is_wrapper_pointer_v<T>) {
        return to_godot_variant(Variant(static_cast<const Object *>(value)));
    } else if constexpr (std::is_same_v<T, Variant>) {
        godot_variant out;
        // A real copy is needed: the Variant made by the other branches is destroyed on return,
        // and its raw bytes alone would then refer to released data.
        api.core->godot_variant_new_copy(&out, value.handle());
        return out;
    } else {
        return to_godot_variant(Variant(value));
    }
}

// What the engine hands back as method_data on each call. The names are kept as bare pointers, so
// they must outlive the registration, as string literals do.
template <typename T, typename R, typename... A>
struct MethodData {
    R (T::*method)(A...);
    const char *class_name;
    const char *method_name;
};

inline godot_variant nil_variant() {
    godot_variant nil;
    api.core->godot_variant_new_nil(&nil);
    return nil;
}

void report_too_few_arguments(const char *class_name, const char *method_name, int expected, int given);

// What a call on a refused instance gives back: nil, or the empty value of
// the method's result type, so that a caller that expects a Dictionary still
// gets one.
template <typename R>
godot_variant skipped_call_result() {
    if constexpr (std::is_void_v<R>) {
        return nil_variant();
    } else {
        return to_godot_variant(R{});
    }
}

// The position (from 1) of the first argument that its parameter refuses, or
// 0; `why` is its reason.
template <typename... A, size_t... I>
int first_refused(godot_object *owner, godot_variant **args, const char *&why, std::index_sequence<I...>) {
    (void)owner, (void)args;  // a method without parameters refuses nothing
    why = nullptr;
    int position = 0;
    // Asks each parameter in turn; the || stops at the first that refuses.
    const bool refused =
        ((position = int(I) + 1, (why = ArgCast<std::decay_t<A>>::refuses(args[I], owner)) != nullptr) || ...);
    return refused ? position : 0;
}

template <typename T, typename R, typename... A, size_t... I>
godot_variant call_member(T *instance, R (T::*method)(A...), godot_variant **args, std::index_sequence<I...>) {
    // The converted arguments live until the call returns, then are released.
    std::tuple<ArgCast<std::decay_t<A>>...> converted{ArgCast<std::decay_t<A>>(args[I])...};
    if constexpr (std::is_void_v<R>) {
        (instance->*method)(std::get<I>(converted).value...);
        return nil_variant();
    } else {
        return to_godot_variant((instance->*method)(std::get<I>(converted).value...));
    }
}

template <typename T, typename R, typename... A>
godot_variant wrapped_method(godot_object *owner, void *method_data, void *user_data, int num_args,
                             godot_variant **args) {
    auto *data = static_cast<MethodData<T, R, A...> *>(method_data);
    constexpr int declared = int(sizeof...(A));
    // No user data: the instance was refused when it was made (see
    // create_instance), and its calls do nothing, silently.
    if (user_data == nullptr) {
        return skipped_call_result<R>();
    }
    if (num_args < declared) {
        report_too_few_arguments(data->class_name, data->method_name, declared, num_args);
        return nil_variant();
    }
    // Nothing of the call runs when one argument is refused.
    const char *why = nullptr;
    if (const int position = first_refused<A...>(owner, args, why, std::index_sequence_for<A...>{})) {
        report_refused_argument(data->class_name, data->method_name, position, args[position - 1], why, owner);
        return nil_variant();
    }
    return call_member(static_cast<T *>(user_data), data->method, args, std::index_sequence_for<A...>{});
}

template <typename T, typename F>
struct PropertyData {
    F T::*field;
    const char *class_name;
    const char *name;
};

// A value that the property's type refuses leaves the field as it is.
template <typename T, typename F>
void wrapped_setter(godot_object *owner, void *method_data, void *user_data, godot_variant *value) {
    if (user_data == nullptr) {
        return;
    }
    auto *data = static_cast<PropertyData<T, F> *>(method_data);
    if (const char *why = ArgCast<F>::refuses(value, owner)) {
        report_refused_argument(data->class_name, data->name, 1, value, why, owner);
        return;
    }
    static_cast<T *>(user_data)->*(data->field) = ArgCast<F>(value).value;
}

template <typename T, typename F>
godot_variant wrapped_getter(godot_object *, void *method_data, void *user_data) {
    if (user_data == nullptr) {
        return nil_variant();
    }
    auto *data = static_cast<PropertyData<T, F> *>(method_data);
    return to_godot_variant(static_cast<T *>(user_data)->*(data->field));
}

bool object_is_of_class(godot_object *object, size_t class_tag);
void report_wrong_owner_class(const char *script, const char *needed_class, godot_object *owner);

// The engine sets a script on an object of any class, whatever base class the
// script declares. Such an instance gets no object (null user data): the
// script's methods would call the base class's methods on an object that has
// none. It is reported here, once, and every later call skips at once.
template <typename T>
void *create_instance(godot_object *owner, void *) {
    if (!object_is_of_class(owner, T::___get_base_type_tag())) {
        report_wrong_owner_class(T::___get_class_name(), T::___get_base_class_name(), owner);
        return nullptr;
    }
    T *instance = new (std::nothrow) T();
    if (instance == nullptr) {
        report_error("could not allocate a script instance", T::___get_class_name(), __FILE__, __LINE__);
        return nullptr;
    }
    instance->_owner = owner;
    instance->_type_tag = T::___get_type_tag();
    instance->_init();
    return instance;
}

template <typename T>
void destroy_instance(godot_object *, void *, void *user_data) {
    // The pointer must be the T that create_instance returned, since void * carries no type to
    // check. The engine object is not touched.
    delete static_cast<T *>(user_data);
}

void register_class_declaration(const char *name, const char *base, size_t type_tag, size_t base_type_tag,
                                godot_instance_create_func create, godot_instance_destroy_func destroy);
void register_method_declaration(const char *class_name, const char *name, godot_method_rpc_mode rpc_mode,
                                 godot_instance_method method);
void register_property_declaration(const char *class_name, const char *name, godot_property_attributes *attributes,
                                   godot_property_set_func setter, godot_property_get_func getter);
void end_class_registration();

// Keeps a parameter out of template deduction. In register_property the field alone decides F, so
// a float field accepts the default 100, which converts to 100.0f instead of making the deduction
// conflict.
template <typename T>
struct identity {
    using type = T;
};

}  // namespace internal

// Registers the script class `T`, then its methods and properties.
template <typename T>
void register_class() {
    // While registration is closed, nothing is declared and _register_methods() is not run.
    if (!internal::registration_open()) {
        return;
    }
    godot_instance_create_func create{&internal::create_instance<T>, nullptr, nullptr};
    godot_instance_destroy_func destroy{&internal::destroy_instance<T>, nullptr, nullptr};
    // The base tag is read from a slot filled at start-up, so registering earlier would record a
    // base tag of zero. The class is declared first because its members are registered under its
    // name.
    internal::register_class_declaration(T::___get_class_name(), T::___get_base_class_name(), T::___get_type_tag(),
                                         T::___get_base_type_tag(), create, destroy);
    T::_register_methods();
    internal::end_class_registration();
}

// R and A are deduced from the member pointer and select the matching wrapped_method. The rpc mode
// is disabled unless given, so remote calls must be enabled for each method.
template <typename T, typename R, typename... A>
void register_method(const char *name, R (T::*method)(A...),
                     godot_method_rpc_mode rpc_mode = GODOT_METHOD_RPC_MODE_DISABLED) {
    using Data = internal::MethodData<T, R, A...>;
    void *block = internal::alloc_binding_data(sizeof(Data));
    // Without a block the method is left out, before anything about it has reached the engine.
    if (block == nullptr) {
        return;
    }
    // The block is later released with godot_free, which runs no destructor, so Data must hold
    // only trivially destructible members.
    auto *data = new (block) Data{method, T::___get_class_name(), name};
    godot_instance_method wrapped{&internal::wrapped_method<T, R, A...>, data, internal::api.core->godot_free};
    internal::register_method_declaration(T::___get_class_name(), name, rpc_mode, wrapped);
}

template <typename T, typename F>
void register_property(const char *name, F T::*field, const typename internal::identity<F>::type &default_value,
                       godot_method_rpc_mode rpc_mode = GODOT_METHOD_RPC_MODE_DISABLED,
                       godot_property_usage_flags usage = GODOT_PROPERTY_USAGE_DEFAULT,
                       godot_property_hint hint = GODOT_PROPERTY_HINT_NONE, const String &hint_string = "") {
    using Data = internal::PropertyData<T, F>;
    void *set_block = internal::alloc_binding_data(sizeof(Data));
    void *get_block = internal::alloc_binding_data(sizeof(Data));
    if (set_block == nullptr || get_block == nullptr) {
        return;
    }
    Variant def(default_value);
    godot_property_attributes attributes{};
    attributes.rset_type = rpc_mode;
    attributes.type = godot_int(def.get_type());
    attributes.hint = hint;
    attributes.hint_string = *hint_string.handle();  // the engine copies both values
    attributes.usage = godot_property_usage_flags(usage | GODOT_PROPERTY_USAGE_SCRIPT_VARIABLE);
    attributes.default_value = *def.handle();
    godot_property_set_func setter{&internal::wrapped_setter<T, F>,
                                   new (set_block) Data{field, T::___get_class_name(), name},
                                   internal::api.core->godot_free};
    godot_property_get_func getter{&internal::wrapped_getter<T, F>,
                                   new (get_block) Data{field, T::___get_class_name(), name},
                                   internal::api.core->godot_free};
    internal::register_property_declaration(T::___get_class_name(), name, &attributes, setter, getter);
}

}  // namespace godot
