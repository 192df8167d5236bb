#pragma once

#include <typeinfo>

#include "EngineMethod.hpp"
#include "TagDB.hpp"

namespace godot {

class Object : public _Wrapped {
    GODOT_ENGINE_CLASS(Object, _Wrapped)

    GODOT_METHOD(bool, has_method, const String &)
    GODOT_METHOD(String, get_class)
    GODOT_METHOD(bool, is_class, const String &)
    GODOT_METHOD(void, set, const String &, const Variant &)
    GODOT_METHOD(Variant, get, const String &)
    GODOT_METHOD(int64_t, get_instance_id)

private:
    inline static internal::VarargMethodBind ___mb_call{"Object", "call"};
    inline static internal::VarargMethodBind ___mb_call_deferred{"Object", "call_deferred"};

public:
    // Calls `method` by name with the elements of `args` as its arguments.
    Variant call(const String &method, const Array &args = Array()) const;
    // Queues the call to run after the current callback.
    void call_deferred(const String &method, const Array &args = Array()) const;

    // Whether `owner` is still the live engine object whose instance id was
    // `instance_id`. The engine reuses freed memory, so a live object at that
    // address must also have the id. Not godot_instance_from_id: it takes a
    // 32-bit godot_int, while the engine numbers objects from a 64-bit counter
    // that only grows (one id per object ever made, references and input
    // events included), so a busy game passes 2^31 and it then finds nothing.
    static bool is_same_live_object(const godot_object *owner, int64_t instance_id);

    // The wrapper of `obj` as a `T` when the object is a `T` or derives from
    // one; null otherwise. Script classes are found through their instance.
    template <typename T>
    static T *cast_to(const _Wrapped *obj);
};

namespace internal {
template <typename T, typename = void>
struct is_script_class : std::false_type {};
template <typename T>
struct is_script_class<T, std::void_t<decltype(T::___CLASS_IS_SCRIPT)>> : std::true_type {};
}  // namespace internal

template <typename T>
T *Object::cast_to(const _Wrapped *obj) {
    if (obj == nullptr || obj->_owner == nullptr) {
        return nullptr;
    }
    if constexpr (internal::is_script_class<T>::value) {
        size_t have = size_t(internal::api.nativescript_1_1->godot_nativescript_get_type_tag(obj->_owner));
        if (!_TagDB::is_type_compatible(T::___get_type_tag(), have)) {
            return nullptr;
        }
        return static_cast<T *>(internal::api.nativescript->godot_nativescript_get_userdata(obj->_owner));
    } else {
        if (internal::api.core_1_2->godot_object_cast_to(obj->_owner, const_cast<void *>(T::___get_class_tag())) == nullptr) {
            return nullptr;
        }
        return internal::wrapper_of<T>(obj->_owner);
    }
}

}  // namespace godot
