/*
 * Mirrors the engine's inheritance from Spatial down to Label3D and binds reading and writing of
 * its text.
 */
#pragma once

#include "Spatial.hpp"

namespace godot {

// The intermediate classes bind no methods; they keep each base name equal to the engine's.
class CullInstance : public Spatial {
    GODOT_ENGINE_CLASS(CullInstance, Spatial)
};

class VisualInstance : public CullInstance {
    GODOT_ENGINE_CLASS(VisualInstance, CullInstance)
};

class GeometryInstance : public VisualInstance {
    GODOT_ENGINE_CLASS(GeometryInstance, VisualInstance)
};

class Label3D : public GeometryInstance {
    GODOT_ENGINE_CLASS(Label3D, GeometryInstance)

    GODOT_METHOD(String, get_text)
    GODOT_METHOD(void, set_text, const String &)
};

}  // namespace godot
