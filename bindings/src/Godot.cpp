/*
 * Connects the library to the engine and fills the shared api state that the rest of the bindings
 * read. On load, gdnative_init finds the API tables, registers the callbacks that make and free
 * wrappers, then resolves the lists of class, method, constructor and singleton slots; api.ready
 * is set only when all of that succeeded. nativescript_init stores the handle that registration
 * passes back to the engine, so registration_open needs both steps done. A script class is
 * declared first, its methods and properties follow under the same name, and
 * end_class_registration closes it. The reporting functions turn failures into engine error
 * messages.
 */
#include "Godot.hpp"

#include <cstdio>
#include <cstring>

#include "EngineMethod.hpp"
#include "GodotApi.hpp"
#include "Node.hpp"
#include "SceneTree.hpp"

namespace godot {

using internal::api;

// ---- start-up --------------------------------------------------------------

namespace {

// Tables of one API are chained through next, and each starts with a header, which is why the
// match can be cast to its full table type. Both numbers must match exactly: asking for 1.1 does
// not accept 1.2. A null start gives null, so the result of a failed find_extension can be passed
// straight in.
template <typename Table>
const Table *find_version(const gdn_api_header *table, unsigned int major, unsigned int minor) {
    for (; table != nullptr; table = table->next) {
        if (table->version.major == major && table->version.minor == minor) {
            return reinterpret_cast<const Table *>(table);
        }
    }
    return nullptr;
}

// Gives the first table of the extension's chain; a later version of it must still be looked up
// with find_version. Null entries in the list are skipped.
const gdn_api_header *find_extension(const gdn_core_api *core, unsigned int type) {
    for (unsigned int i = 0; i < core->num_extensions; i++) {
        if (core->extensions[i] != nullptr && core->extensions[i]->type == type) {
            return core->extensions[i];
        }
    }
    return nullptr;
}

// Called by the engine when an object first needs a wrapper for this language. The block comes
// from the engine's allocator and no constructor runs, so both header fields must be set here; a
// field added to _Wrapped would need its own assignment. The tag is the one that
// resolve_engine_symbols set for the object's engine class.
void *alloc_wrapper(void *, const void *global_type_tag, godot_object *owner) {
    auto *wrapper = static_cast<_Wrapped *>(api.core->godot_alloc(sizeof(_Wrapped)));
    if (wrapper == nullptr) {
        return nullptr;
    }
    wrapper->_owner = owner;
    wrapper->_type_tag = size_t(global_type_tag);
    return wrapper;
}

// Releases only the header block, with the allocator that made it. The engine object is not
// touched, since a wrapper never owns it.
void free_wrapper(void *, void *wrapper) {
    if (wrapper != nullptr) {
        api.core->godot_free(wrapper);
    }
}

// The engine wants both callbacks, though counts do not matter to a wrapper. Returning true below
// tells it that this binding does not keep an object alive whose count has run out.
void refcount_incremented(void *, godot_object *) {}
bool refcount_decremented(void *, godot_object *) { return true; }  // the wrapper holds no count

// Looks up every engine class, method bind and singleton that the wrappers
// declare; reports each one that the engine lacks, by name.
bool resolve_engine_symbols() {
    // A failure clears this flag but does not stop the search, so one load lists everything that
    // the engine lacks instead of the first item alone.
    bool complete = true;
    char message[256];
    for (auto *c = internal::EngineClassSlot::first(); c != nullptr; c = c->next) {
        godot_string_name name;
        api.core->godot_string_name_new_data(&name, c->name);
        c->tag = api.core_1_2->godot_get_class_tag(&name);
        api.core->godot_string_name_destroy(&name);
        if (c->tag == nullptr) {
            std::snprintf(message, sizeof(message), "engine class %s is missing", c->name);
            internal::report_error(message, "gdnative_init", __FILE__, __LINE__);
            complete = false;
            continue;
        }
        // Needs the language index, so the binding callbacks have to be registered before this
        // function runs. From here on the engine hands this tag to alloc_wrapper for objects of
        // the class.
        api.nativescript_1_1->godot_nativescript_set_global_type_tag(api.language_index, c->name, c->tag);
    }
    // A second pass, because a base class may come later in the list than the class derived from
    // it, and its tag is known only once the first pass has ended. Bases are matched by name; a
    // class without a base name adds no entry.
    for (auto *c = internal::EngineClassSlot::first(); c != nullptr; c = c->next) {
        for (auto *b = internal::EngineClassSlot::first(); b != nullptr; b = b->next) {
            if (c->base_name != nullptr && std::strcmp(b->name, c->base_name) == 0) {
                _TagDB::register_type(size_t(c->tag), size_t(b->tag));
            }
        }
    }
    for (auto *m = internal::MethodBindSlot::first(); m != nullptr; m = m->next) {
        m->bind = api.core->godot_method_bind_get_method(m->class_name, m->method_name);
        if (m->bind == nullptr) {
            std::snprintf(message, sizeof(message), "engine method %s.%s is missing", m->class_name, m->method_name);
            internal::report_error(message, "gdnative_init", __FILE__, __LINE__);
            complete = false;
        }
    }
    for (auto *k = internal::ConstructorSlot::first(); k != nullptr; k = k->next) {
        k->constructor = api.core->godot_get_class_constructor(k->class_name);
        if (k->constructor == nullptr) {
            std::snprintf(message, sizeof(message), "engine class %s cannot be constructed", k->class_name);
            internal::report_error(message, "gdnative_init", __FILE__, __LINE__);
            complete = false;
        }
    }
    // A singleton's wrapper lives inside its slot, so it is pointed at the engine object here and
    // does not come from alloc_wrapper.
    for (auto *s = internal::SingletonSlot::first(); s != nullptr; s = s->next) {
        s->object = api.core->godot_global_get_singleton(const_cast<char *>(s->name));
        s->wrapper._owner = s->object;
        if (s->object == nullptr) {
            std::snprintf(message, sizeof(message), "engine singleton %s is missing", s->name);
            internal::report_error(message, "gdnative_init", __FILE__, __LINE__);
            complete = false;
        }
    }
    return complete;
}

}  // namespace

void Godot::gdnative_init(godot_gdnative_init_options *options) {
    if (api.ready || options == nullptr) {
        return;  // loading twice changes nothing
    }
    // Used until api.core is set: these failures go to the engine's own loading callback, when it
    // gave one, along with the library they concern.
    auto report = [options](const char *what) {
        if (options->report_loading_error != nullptr) {
            options->report_loading_error(options->gd_native_library, what);
        }
    };
    const gdn_core_api *core = options->api_struct;
    if (core == nullptr) {
        report("the engine passed no GDNative core API; the library registers nothing");
        return;
    }
    const auto *core_1_1 = find_version<gdn_core_api_1_1>(&core->header, 1, 1);
    const auto *core_1_2 = find_version<gdn_core_api_1_2>(&core->header, 1, 2);
    if (core_1_2 == nullptr) {
        report("the engine offers no GDNative core API 1.2; the library registers nothing");
        return;
    }
    if (core_1_1 == nullptr) {
        report("the engine offers no GDNative core API 1.1; the library registers nothing");
        return;
    }
    const gdn_api_header *nativescript = find_extension(core, GDN_API_NATIVESCRIPT);
    const auto *nativescript_1_1 = find_version<gdn_nativescript_api_1_1>(nativescript, 1, 1);
    if (nativescript == nullptr || nativescript_1_1 == nullptr) {
        report("the engine offers no NativeScript API 1.1; the library registers nothing");
        return;
    }
    // Stored only after every table was found, so the early returns above leave the state
    // untouched. It must be filled before the steps below, which already call through it, as does
    // report_error.
    api.core = core;
    api.core_1_1 = core_1_1;
    api.core_1_2 = core_1_2;
    api.nativescript = reinterpret_cast<const gdn_nativescript_api *>(nativescript);
    api.nativescript_1_1 = nativescript_1_1;
    api.library = options->gd_native_library;

    godot_instance_binding_functions bindings{};
    bindings.alloc_instance_binding_data = &alloc_wrapper;
    bindings.free_instance_binding_data = &free_wrapper;
    bindings.refcount_incremented_instance_binding = &refcount_incremented;
    bindings.refcount_decremented_instance_binding = &refcount_decremented;
    api.language_index =
        api.nativescript_1_1->godot_nativescript_register_instance_binding_data_functions(bindings);

    // On failure the tables stay set, so errors can still be printed, but ready stays false and
    // registration_open refuses to register classes.
    if (!resolve_engine_symbols()) {
        internal::report_error("the engine lacks what the library needs; it registers nothing", "gdnative_init",
                               __FILE__, __LINE__);
        return;
    }
    api.ready = true;
}

void Godot::gdnative_terminate(godot_gdnative_terminate_options *) {}

void Godot::nativescript_init(void *handle) { api.nativescript_handle = handle; }

// The index is reset to -1 so that a second call does not unregister the same callbacks again; the
// checks also cover a load that stopped before they were registered.
void Godot::nativescript_terminate(void *) {
    if (api.nativescript_1_1 != nullptr && api.language_index >= 0) {
        api.nativescript_1_1->godot_nativescript_unregister_instance_binding_data_functions(api.language_index);
        api.language_index = -1;
    }
}

// ---- printing --------------------------------------------------------------

void Godot::print(const String &message) { api.core->godot_print(message.handle()); }
void Godot::print(const char *message) { print(String(message)); }

// The three CharStrings are named so that their bytes live until the engine call returns; get_data
// only points into them.
void Godot::print_error(const String &description, const String &function, const String &file, int line) {
    CharString d = description.utf8(), fn = function.utf8(), f = file.utf8();
    api.core->godot_print_error(d.get_data(), fn.get_data(), f.get_data(), line);
}

// Falls back to stderr while there is no core table, so an error raised before or without a
// successful load is still seen. The file and line are dropped in that case.
void internal::report_error(const char *message, const char *function, const char *file, int line) {
    if (api.core != nullptr) {
        api.core->godot_print_error(message, function, file, line);
    } else {
        std::fprintf(stderr, "ERROR: %s: %s\n", function, message);
    }
}

void internal::report_error(const String &message, const char *function, const char *file, int line) {
    CharString text = message.utf8();
    report_error(text.get_data(), function, file, line);
}

// ---- instances -------------------------------------------------------------

bool internal::object_is_of_class(godot_object *object, size_t class_tag) {
    // The engine's cast gives null unless the object's class is the tagged one or derives from it.
    // The tag has to be an engine class tag, as found by resolve_engine_symbols.
    return object != nullptr &&
           api.core_1_2->godot_object_cast_to(object, reinterpret_cast<void *>(class_tag)) != nullptr;
}

void internal::report_wrong_owner_class(const char *script, const char *needed_class, godot_object *owner) {
    const Object *node = wrapper_of<Object>(owner);
    const String node_class = node != nullptr ? node->get_class() : String("no object");
    const Node *as_node = Object::cast_to<Node>(node);
    const String name = as_node != nullptr ? as_node->get_name() : String();
    // An unnamed Spatial reads as: a Spatial. One named Door reads as: the Spatial "Door". An
    // owner that is not a Node also takes the first form, since its name stays empty.
    const String which = name.empty() ? "a " + node_class : "the " + node_class + " \"" + name + "\"";
    report_error("the script " + String(script) + " needs a " + needed_class +
                     " (or a class derived from it) but is set on " + which +
                     "; that node's script does nothing",
                 script, __FILE__, __LINE__);
}

// ---- registration ----------------------------------------------------------

namespace {
// Set from register_class_declaration until end_class_registration, so that an error in between
// can name the class. It keeps the caller's pointer, not a copy, so the text must outlive the
// registration.
const char *current_class = nullptr;
}

bool internal::registration_open() { return api.ready && api.nativescript_handle != nullptr; }
const char *internal::class_being_registered() { return current_class; }

void *internal::alloc_binding_data(size_t size) {
    void *block = api.core->godot_alloc(int(size));
    if (block == nullptr) {
        report_error("could not allocate binding data", current_class ? current_class : "register", __FILE__,
                     __LINE__);
    }
    return block;
}

// The tag goes to two places: the library's own type table, with its base, for casts between
// wrappers, and the engine, which keeps it with the script class. The class is registered before
// its tag is set, because the engine finds it by name.
void internal::register_class_declaration(const char *name, const char *base, size_t type_tag,
                                          size_t base_type_tag, godot_instance_create_func create,
                                          godot_instance_destroy_func destroy) {
    current_class = name;
    _TagDB::register_type(type_tag, base_type_tag);
    api.nativescript->godot_nativescript_register_class(api.nativescript_handle, name, base, create, destroy);
    api.nativescript_1_1->godot_nativescript_set_type_tag(api.nativescript_handle, name,
                                                          reinterpret_cast<const void *>(type_tag));
}

void internal::register_method_declaration(const char *class_name, const char *name,
                                           godot_method_rpc_mode rpc_mode, godot_instance_method method) {
    godot_method_attributes attributes{rpc_mode};
    api.nativescript->godot_nativescript_register_method(api.nativescript_handle, class_name, name, attributes,
                                                         method);
}

void internal::register_property_declaration(const char *class_name, const char *name,
                                             godot_property_attributes *attributes, godot_property_set_func setter,
                                             godot_property_get_func getter) {
    api.nativescript->godot_nativescript_register_property(api.nativescript_handle, class_name, name, attributes,
                                                           setter, getter);
}

void internal::end_class_registration() { current_class = nullptr; }

// With expected 1 and given 0 the text says "expects 1 argument, got 0"; any other expected number
// takes the plural.
void internal::report_too_few_arguments(const char *class_name, const char *method_name, int expected,
                                        int given) {
    char message[256];
    std::snprintf(message, sizeof(message), "%s.%s expects %d argument%s, got %d; the call is skipped", class_name,
                  method_name, expected, expected == 1 ? "" : "s", given);
    report_error(message, method_name, __FILE__, __LINE__);
}

// Asked only when an argument would be refused from a peer, so an ordinary
// call never pays for the look-up.
int64_t internal::rpc_sender_of(godot_object *owner) {
    // Gives 0 for an owner that is no Node or is outside the tree, where there is no tree to ask.
    // The tree check must come before get_tree is used.
    const Node *node = Object::cast_to<Node>(wrapper_of<Object>(owner));
    return node != nullptr && node->is_inside_tree() ? node->get_tree()->get_rpc_sender_id() : 0;
}

// Reads only the argument's type and leaves its value out of the text, so the message stays short
// however large the value is. The sender is looked up here, while the call is still being handled.
void internal::report_refused_argument(const char *class_name, const char *member, int position,
                                       const godot_variant *arg, const char *why, godot_object *owner) {
    char message[320];
    const char *type = Variant::type_name(Variant::Type(api.core->godot_variant_get_type(arg)));
    std::snprintf(message, sizeof(message),
                  "%s.%s: refused a call from peer %lld: argument %d is a value of type %s (%s); nothing of the "
                  "call runs",
                  class_name, member, static_cast<long long>(rpc_sender_of(owner)), position, type, why);
    report_error(message, member, __FILE__, __LINE__);
}

}  // namespace godot
