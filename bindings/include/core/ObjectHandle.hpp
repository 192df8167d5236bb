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
        // Instance ids are never reused, so the id outlives the object's memory
        // as the test of whether the object is still there.
        instance_id_ = object != nullptr ? object->get_instance_id() : 0;
        return *this;
    }

    // The object, or null when none was kept or it has been freed since.
    T *get() const {
        if (object_ == nullptr || !Object::is_instance_id_live(instance_id_)) {
            return nullptr;
        }
        return object_;
    }

    // True when nothing was kept; a kept object that has been freed is not empty
    // until it is let go.
    bool empty() const { return object_ == nullptr; }

    operator T *() const { return get(); }
    T *operator->() const { return get(); }

    // True, once, when the kept object has been freed: the handle then lets it
    // go, so that a caller reports the loss one time and then treats the
    // object as missing.
    bool let_go_if_freed() {
        if (object_ == nullptr || get() != nullptr) {
            return false;
        }
        *this = nullptr;
        return true;
    }

    // The object; the first call after the game has freed it reports the loss
    // once, naming `holder` and its `what`, and from then on the object is missing.
    T *get_or_report_freed(const char *what, const Node *holder) {
        if (let_go_if_freed()) {
            ERR_PRINT(describe_node(holder) + ": its " + what + " has been freed; it is no longer used");
        }
        return object_;  // let_go_if_freed has just found it live, or there is none
    }

private:
    T *object_ = nullptr;
    int64_t instance_id_ = 0;
};

}  // namespace godot
