#include "TagDB.hpp"

#include <unordered_map>

namespace godot {
namespace _TagDB {

namespace {
std::unordered_map<size_t, size_t> &parents() {
    static std::unordered_map<size_t, size_t> table;
    return table;
}
}  // namespace

void register_type(size_t type_tag, size_t base_type_tag) {
    if (type_tag != base_type_tag) {
        parents()[type_tag] = base_type_tag;
    }
}

bool is_type_known(size_t type_tag) { return parents().count(type_tag) != 0; }

bool is_type_compatible(size_t ask, size_t have) {
    if (have == 0) {
        return false;
    }
    // The chain is short (a script class, then the engine classes above it).
    for (size_t tag = have; tag != 0;) {
        if (tag == ask) {
            return true;
        }
        auto it = parents().find(tag);
        tag = it == parents().end() ? 0 : it->second;
    }
    return false;
}

}  // namespace _TagDB
}  // namespace godot
