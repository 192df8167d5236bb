#pragma once

#include "Ref.hpp"
#include "Resource.hpp"

namespace godot {

// The engine exposes its resource loader to scripts as the class
// "_ResourceLoader" behind the singleton "ResourceLoader".
class ResourceLoader : public Object {
    GODOT_ENGINE_CLASS_NAMED(ResourceLoader, Object, "_ResourceLoader")
    GODOT_SINGLETON(ResourceLoader, "ResourceLoader")

    GODOT_METHOD(Ref<Resource>, load, const String &, const String &, bool)
};

}  // namespace godot
