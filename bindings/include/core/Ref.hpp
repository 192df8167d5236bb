// A counted reference to an engine Reference (a resource, an input event...).
#pragma once

#include "Reference.hpp"

namespace godot {

template <typename T>
class Ref {
    T *reference = nullptr;

    void release() {
        if (reference != nullptr && reference->unreference()) {
            internal::api.core->godot_object_destroy(reference->_owner);
        }
        reference = nullptr;
    }

public:
    using element_type = T;

    Ref() = default;
    // Takes a new count on `p`.
    explicit Ref(T *p) : reference(p) {
        if (reference != nullptr && !reference->reference()) {
            reference = nullptr;  // the object is already on its way out
        }
    }
    Ref(const Ref &other) : Ref(other.reference) {}
    // A reference to the same object as a `T`, empty when it is none.
    template <typename U>
    Ref(const Ref<U> &other) : Ref(Object::cast_to<T>(other.ptr())) {}
    Ref &operator=(const Ref &other) {
        if (this != &other) {
            Ref copy(other);
            std::swap(reference, copy.reference);
        }
        return *this;
    }
    ~Ref() { release(); }

    // Takes over a count that the engine already gave us.
    static Ref adopt(T *p) {
        Ref r;
        r.reference = p;
        return r;
    }

    T *ptr() const { return reference; }
    T *operator->() const { return reference; }
    bool is_valid() const { return reference != nullptr; }
    bool is_null() const { return reference == nullptr; }
    void unref() { release(); }
};

}  // namespace godot
