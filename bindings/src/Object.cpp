/*
 * Implements the calls by name and the remote calls of the wrappers, and the check whether a kept
 * engine object still exists. Each call passes through a method bind resolved at load, then hands
 * the engine's error result to report_failed_call, which prints nothing on success. describe_node
 * supplies the text that names a node in such messages.
 */
#include "Object.hpp"

#include <cstdio>

#include "Node.hpp"

namespace godot {

namespace {

const char *call_error_text(godot_variant_call_error_error e) {
    switch (e) {
        case GODOT_CALL_ERROR_CALL_ERROR_INVALID_METHOD:
            return "the object has no such method";
        case GODOT_CALL_ERROR_CALL_ERROR_INVALID_ARGUMENT:
            return "an argument has the wrong type";
        case GODOT_CALL_ERROR_CALL_ERROR_TOO_MANY_ARGUMENTS:
            return "too many arguments";
        case GODOT_CALL_ERROR_CALL_ERROR_TOO_FEW_ARGUMENTS:
            return "too few arguments";
        case GODOT_CALL_ERROR_CALL_ERROR_INSTANCE_IS_NULL:
            return "the object is null";
        default:
            return "unknown error";
    }
}

// A failed dynamic call is reported once, naming the method, the receiver and the reason.
void report_failed_call(const char *kind, const String &method, const Object *receiver,
                        const godot_variant_call_error &error) {
    if (error.error == GODOT_CALL_ERROR_CALL_OK) {
        return;
    }
    // A node is named by its path or name, any other object only by its class. The receiver must
    // not be null, as its class is asked for when the cast fails.
    const Node *node = Object::cast_to<Node>(receiver);
    CharString name = method.utf8();
    CharString where = (node != nullptr ? describe_node(node) : receiver->get_class()).utf8();
    char message[512];
    std::snprintf(message, sizeof(message), "%s of '%s' on %s failed: %s", kind, name.get_data(), where.get_data(),
                  call_error_text(error.error));
    internal::report_error(message, kind, __FILE__, __LINE__);
}

}  // namespace

// The order matters: the id may be asked only of an object known to be valid. The id is compared
// because a new object can take a freed one's address: a handle kept with id 1201 does not match a
// newcomer with id 1388 there.
bool Object::is_same_live_object(const godot_object *owner, int64_t instance_id) {
    return owner != nullptr && internal::api.core_1_1->godot_is_instance_valid(owner) &&
           ___mb_get_instance_id.call(const_cast<godot_object *>(owner)) == instance_id;
}

Variant Object::call(const String &method, const Array &args) const {
    godot_variant_call_error error;
    Variant result = ___mb_call.call(_owner, {Variant(method)}, args, error);
    report_failed_call("call", method, this, error);
    return result;
}

void Object::call_deferred(const String &method, const Array &args) const {
    godot_variant_call_error error;
    // The method runs later, so an error here concerns only the queuing; a failure inside the
    // deferred call itself is not reported by this line.
    ___mb_call_deferred.call(_owner, {Variant(method)}, args, error);
    report_failed_call("call_deferred", method, this, error);
}

String describe_node(const Node *node) {
    if (node == nullptr) {
        return "(no node)";
    }
    // A path exists only inside the tree. Outside it a node named Door gives "Door" outside the
    // tree, and an unnamed Timer gives: a Timer outside the tree.
    if (node->is_inside_tree()) {
        return node->get_path();
    }
    const String name = node->get_name();
    return (name.empty() ? "a " + node->get_class() : "\"" + name + "\"") + " outside the tree";
}

void Node::rpc(const String &method, const Array &args) const {
    godot_variant_call_error error;
    ___mb_rpc.call(_owner, {Variant(method)}, args, error);
    report_failed_call("rpc", method, this, error);
}

void Node::rpc_id(int64_t peer_id, const String &method, const Array &args) const {
    godot_variant_call_error error;
    // The peer comes before the method name, in the order the engine's method takes its fixed
    // arguments; the contents of args follow them.
    ___mb_rpc_id.call(_owner, {Variant(peer_id), Variant(method)}, args, error);
    report_failed_call("rpc_id", method, this, error);
}

}  // namespace godot
