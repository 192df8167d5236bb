/*
 * Collects the engine symbols that the wrappers need and calls engine methods with a variable
 * number of arguments. Each slot links itself into a list as it is constructed, and start-up later
 * walks the lists through first() to fill in the pointers. A method bind must have been filled in
 * that way before a call goes through it.
 */
#include "EngineMethod.hpp"

#include <cstring>
#include <vector>

namespace godot {
namespace internal {

// The lists start empty before any slot constructor runs (constant
// initialisation), so slots may register themselves in any order.
namespace {
EngineClassSlot *class_list = nullptr;
MethodBindSlot *method_list = nullptr;
SingletonSlot *singleton_list = nullptr;
ConstructorSlot *constructor_list = nullptr;
}  // namespace

// A base named "_Wrapped" is stored as null, which marks the top of the class chain. `next` takes
// the old head before the body replaces it, so the list runs from the newest slot to the oldest.
// The names are kept as pointers and must outlive the slot.
EngineClassSlot::EngineClassSlot(const char *name, const char *base_name)
    : name(name), base_name(std::strcmp(base_name, "_Wrapped") == 0 ? nullptr : base_name), next(class_list) {
    class_list = this;
}
EngineClassSlot *EngineClassSlot::first() { return class_list; }

MethodBindSlot::MethodBindSlot(const char *class_name, const char *method_name)
    : class_name(class_name), method_name(method_name), next(method_list) {
    method_list = this;
}
MethodBindSlot *MethodBindSlot::first() { return method_list; }

ConstructorSlot::ConstructorSlot(const char *class_name) : class_name(class_name), next(constructor_list) {
    constructor_list = this;
}
ConstructorSlot *ConstructorSlot::first() { return constructor_list; }

SingletonSlot::SingletonSlot(const char *name) : name(name), next(singleton_list) { singleton_list = this; }
SingletonSlot *SingletonSlot::first() { return singleton_list; }

Variant VarargMethodBind::call(godot_object *self, std::initializer_list<Variant> leading, const Array &args,
                               godot_variant_call_error &error) const {
    constexpr int inline_capacity = 16;
    const int count = int(leading.size()) + args.size();
    const godot_variant *inline_argv[inline_capacity];
    std::vector<const godot_variant *> heap_argv;
    const godot_variant **argv = inline_argv;
    // Up to 16 arguments need no heap memory: 1 leading and 15 in `args` still fit, while 2 and 15
    // make 17 and use the vector.
    if (count > inline_capacity) {
        heap_argv.resize(size_t(count));
        argv = heap_argv.data();
    }
    int i = 0;
    for (const Variant &v : leading) {
        argv[i++] = v.handle();
    }
    for (int j = 0; j < args.size(); j++) {
        argv[i++] = args[j].handle();
    }
    error = godot_variant_call_error{};
    return Variant::adopt(api.core->godot_method_bind_call(bind, self, argv, count, &error));
}

}  // namespace internal
}  // namespace godot
