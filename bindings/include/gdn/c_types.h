// The C-level types of the engine's GDNative interface (x86_64, single-precision
// real), declared from the documented sizes and layouts. Engine-owned values are
// opaque blocks of the right size: only the engine's own functions look inside.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Spells out the binary interface between the library and the engine, so sizes, field order and
// enum values must match the engine's exactly. Values cross as opaque blocks or plain floats; API
// tables are reached from the init options and chained by their headers; the NativeScript structs
// carry the callbacks by which the engine creates instances, calls methods and reads or writes
// properties. The assertions at the end stop the build when a checked size or offset drifts.
typedef bool godot_bool;
typedef int godot_int;
typedef float godot_real;
typedef void godot_object;

struct godot_method_bind;  // opaque; only used as a pointer
typedef godot_object *(*godot_class_constructor)();

// Engine-owned handles: one pointer each, declared by the engine as plain
// bytes, so they pack without alignment inside the engine's structs.
struct godot_string { uint8_t opaque[sizeof(void *)]; };
struct godot_char_string { uint8_t opaque[sizeof(void *)]; };
struct godot_string_name { uint8_t opaque[sizeof(void *)]; };
struct godot_node_path { uint8_t opaque[sizeof(void *)]; };
struct godot_array { uint8_t opaque[sizeof(void *)]; };
struct godot_dictionary { uint8_t opaque[sizeof(void *)]; };

// 16 + 8 = 24 bytes. A byte array has alignment 1, so Variant adds alignas(8) itself.
struct godot_variant { uint8_t opaque[16 + sizeof(int64_t)]; };

// Plain-data maths values.
struct godot_vector2 { float opaque[2]; };
struct godot_vector3 { float opaque[3]; };
struct godot_basis { float opaque[9]; };
struct godot_transform { float opaque[12]; };

enum godot_variant_type : int {
    GODOT_VARIANT_TYPE_NIL = 0,
    GODOT_VARIANT_TYPE_BOOL = 1,
    GODOT_VARIANT_TYPE_INT = 2,
    GODOT_VARIANT_TYPE_REAL = 3,
    GODOT_VARIANT_TYPE_STRING = 4,
    GODOT_VARIANT_TYPE_VECTOR2 = 5,
    GODOT_VARIANT_TYPE_VECTOR3 = 7,
    GODOT_VARIANT_TYPE_BASIS = 12,
    GODOT_VARIANT_TYPE_TRANSFORM = 13,
    GODOT_VARIANT_TYPE_NODE_PATH = 15,
    GODOT_VARIANT_TYPE_OBJECT = 17,
    GODOT_VARIANT_TYPE_DICTIONARY = 18,
    GODOT_VARIANT_TYPE_ARRAY = 19,
};

enum godot_variant_call_error_error : int {
    GODOT_CALL_ERROR_CALL_OK = 0,
    GODOT_CALL_ERROR_CALL_ERROR_INVALID_METHOD = 1,
    GODOT_CALL_ERROR_CALL_ERROR_INVALID_ARGUMENT = 2,
    GODOT_CALL_ERROR_CALL_ERROR_TOO_MANY_ARGUMENTS = 3,
    GODOT_CALL_ERROR_CALL_ERROR_TOO_FEW_ARGUMENTS = 4,
    GODOT_CALL_ERROR_CALL_ERROR_INSTANCE_IS_NULL = 5,
};

// After an invalid argument, `argument` is the index of the offending one and `expected` the type
// that the method wanted there.
struct godot_variant_call_error {
    godot_variant_call_error_error error;
    int argument;
    godot_variant_type expected;
};

enum godot_method_rpc_mode : int {
    GODOT_METHOD_RPC_MODE_DISABLED = 0,
    GODOT_METHOD_RPC_MODE_REMOTE = 1,
    GODOT_METHOD_RPC_MODE_MASTER = 2,
    GODOT_METHOD_RPC_MODE_PUPPET = 3,
    GODOT_METHOD_RPC_MODE_REMOTESYNC = 4,
    GODOT_METHOD_RPC_MODE_MASTERSYNC = 5,
    GODOT_METHOD_RPC_MODE_PUPPETSYNC = 6,
};

enum godot_property_hint : int {
    GODOT_PROPERTY_HINT_NONE = 0,
};

// Bit flags: DEFAULT is 1 + 2 + 4 = 7, so storage, editor and network together. Combining flags
// with | yields an int, which needs a cast back to this type.
enum godot_property_usage_flags : int {
    GODOT_PROPERTY_USAGE_STORAGE = 1,
    GODOT_PROPERTY_USAGE_EDITOR = 2,
    GODOT_PROPERTY_USAGE_NETWORK = 4,
    GODOT_PROPERTY_USAGE_DEFAULT = 7,
    GODOT_PROPERTY_USAGE_SCRIPT_VARIABLE = 8192,
};

// Every API table starts with this header.
struct gdn_api_version { unsigned int major, minor; };
// Tables of one kind form a list through `next`, which leads to further versions; walk it until
// the wanted version or null.
struct gdn_api_header {
    unsigned int type;  // 0 core, 1 nativescript, ...
    gdn_api_version version;
    const gdn_api_header *next;
};
enum : unsigned int { GDN_API_CORE = 0, GDN_API_NATIVESCRIPT = 1 };

struct gdn_core_api;

struct godot_gdnative_init_options {
    godot_bool in_editor;
    uint64_t core_api_hash;
    uint64_t editor_api_hash;
    uint64_t no_api_hash;
    void (*report_version_mismatch)(const godot_object *library, const char *what,
                                    gdn_api_version want, gdn_api_version have);
    void (*report_loading_error)(const godot_object *library, const char *what);
    godot_object *gd_native_library;
    const gdn_core_api *api_struct;
    const godot_string *active_library_path;
};

struct godot_gdnative_terminate_options {
    godot_bool in_editor;
};

// NativeScript registration structs.
struct godot_instance_create_func {
    // The pointer returned here comes back as user_data in the method, property and destroy
    // callbacks of that instance; free_func releases method_data.
    void *(*create_func)(godot_object *, void *method_data);
    void *method_data;
    void (*free_func)(void *);
};

struct godot_instance_destroy_func {
    void (*destroy_func)(godot_object *, void *method_data, void *user_data);
    void *method_data;
    void (*free_func)(void *);
};

struct godot_method_attributes {
    godot_method_rpc_mode rpc_type;
};

struct godot_instance_method {
    // `args` points to num_args variant pointers. The result returns by value, so the caller takes
    // over whatever it holds.
    godot_variant (*method)(godot_object *, void *method_data, void *user_data, int num_args,
                            godot_variant **args);
    void *method_data;
    void (*free_func)(void *);
};

struct godot_property_set_func {
    void (*set_func)(godot_object *, void *method_data, void *user_data, godot_variant *value);
    void *method_data;
    void (*free_func)(void *);
};

struct godot_property_get_func {
    godot_variant (*get_func)(godot_object *, void *method_data, void *user_data);
    void *method_data;
    void (*free_func)(void *);
};

struct godot_property_attributes {
    godot_method_rpc_mode rset_type;
    godot_int type;
    godot_property_hint hint;
    // Starts at 12 only because it is a byte array: a pointer member would be aligned to 16 and
    // shift usage and default_value.
    godot_string hint_string;
    godot_property_usage_flags usage;
    godot_variant default_value;
};

struct godot_instance_binding_functions {
    // The returned pointer is the binding that godot_nativescript_get_instance_binding_data later
    // gives for the same object; wrapper_of_raw relies on it being a _Wrapped.
    void *(*alloc_instance_binding_data)(void *data, const void *global_type_tag, godot_object *);
    void (*free_instance_binding_data)(void *data, void *binding);
    void (*refcount_incremented_instance_binding)(void *data, godot_object *);
    bool (*refcount_decremented_instance_binding)(void *data, godot_object *);
    void *data;
    void (*free_func)(void *);
};

}  // extern "C"

static_assert(sizeof(godot_variant) == 24, "variant size");
static_assert(sizeof(godot_transform) == 48, "transform size");
static_assert(sizeof(godot_basis) == 36, "basis size");
// The engine reads the hint string right after the three enums.
static_assert(offsetof(godot_property_attributes, hint_string) == 12, "property attributes layout");
static_assert(offsetof(godot_property_attributes, usage) == 20, "property attributes layout");
static_assert(offsetof(godot_property_attributes, default_value) == 24, "property attributes layout");
// 4 bytes of type, 8 of version, 4 of padding, then the 8-byte next pointer.
static_assert(sizeof(gdn_api_header) == 24, "api header layout");
// The bool is padded to 8, three 8-byte hashes reach 32, two function pointers 48 and one object
// pointer 56.
static_assert(offsetof(godot_gdnative_init_options, api_struct) == 56, "init options layout");
