// The type table: which type tag derives from which. Script classes and engine
// classes both have entries, so a script class can be checked against its base.
#pragma once

#include <cstddef>

namespace godot {
namespace _TagDB {

void register_type(size_t type_tag, size_t base_type_tag);
bool is_type_known(size_t type_tag);
// True when `have` is `ask` or derives from it.
bool is_type_compatible(size_t ask, size_t have);

}  // namespace _TagDB
}  // namespace godot
