// The engine's API tables and the registration state, written once while the
// library loads and only read afterwards.
#pragma once

#include "gdn/api_tables.gen.h"

namespace godot {
namespace internal {

struct ApiState {
    const gdn_core_api *core = nullptr;
    const gdn_core_api_1_1 *core_1_1 = nullptr;
    const gdn_core_api_1_2 *core_1_2 = nullptr;
    const gdn_nativescript_api *nativescript = nullptr;
    const gdn_nativescript_api_1_1 *nativescript_1_1 = nullptr;
    godot_object *library = nullptr;
    void *nativescript_handle = nullptr;
    int language_index = -1;
    bool ready = false;  // every table, class tag and method bind was found
};

inline ApiState api;

inline const gdn_core_api &core() { return *api.core; }

}  // namespace internal
}  // namespace godot
