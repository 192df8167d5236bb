// A non-owning handle to an engine object that is kept past the call that
// found it. The game may free the object at any time; the handle then gives
// null instead of a pointer to freed memory.
#pragma once

#include <cstdint>

#include "Defs.hpp"
#include "Node.hpp"
#include "String.hpp"

namespace godot {

template <typename T>
class ObjectHandle {
public:
    ObjectHandle() = default;
    ObjectHandle(T *object) { *this = object; }

    ObjectHandle &operator=(T *object) {
        object_ = object;
        // The wrapper dies with the object, so the engine object and its id
        // are what tell later whether it still exists.
        owner_ = object != nullptr ? object->_owner : nullptr;
        instance_id_ = object != nullptr ? object->get_instance_id() : 0;
        return *this;
    }

    // The object, or null when none was kept or it has been freed since. A
    // pointer taken here is good until the library next calls game code
    // (any call by name), which may free the object: read the handle again then.
    T *get() const {
        if (object_ == nullptr || !Object::is_same_live_object(owner_, instance_id_)) {
            return nullptr;
        }
        return object_;
    }

    // True when nothing was kept; a kept object that has been freed is not empty
    // until it is let go.
    bool empty() const { return object_ == nullptr; }

    operator T *() const { return get(); }
    T *operator->() const { return get(); }

    // The object, or null. The first call after the game has freed it sets
    // `freed` and lets it go, so that a caller reports the loss one time and
    // from then on treats the object as missing.
    T *get_or_let_go(bool &freed) {
        freed = object_ != nullptr && !Object::is_same_live_object(owner_, instance_id_);
        if (freed) {
            *this = nullptr;
        }
        return object_;
    }

    // The object; the first call after the game has freed it reports the loss
    // once, naming `holder` and its `what`, and from then on the object is missing.
    T *get_or_report_freed(const char *what, const Node *holder) {
        bool freed = false;
        T *object = get_or_let_go(freed);
        if (freed) {
            ERR_PRINT(describe_node(holder) + ": its " + what + " has been freed; it is no longer used");
        }
        return object;
    }

private:
    T *object_ = nullptr;
    godot_object *owner_ = nullptr;
    int64_t instance_id_ = 0;
};

}  // namespace godot
