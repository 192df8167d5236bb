/*
 * Owns one engine dictionary handle for each Dictionary and passes keys and values to the engine
 * as borrowed variant handles, wrapping the handles it gets back in owning types.
 */
#include "Dictionary.hpp"

#include "GodotApi.hpp"

namespace godot {

using internal::core;

Dictionary::Dictionary() { core().godot_dictionary_new(&_godot_dictionary); }

Dictionary::Dictionary(const Dictionary &other) {
    core().godot_dictionary_new_copy(&_godot_dictionary, &other._godot_dictionary);
}

Dictionary &Dictionary::operator=(const Dictionary &other) {
    if (this != &other) {
        core().godot_dictionary_destroy(&_godot_dictionary);
        core().godot_dictionary_new_copy(&_godot_dictionary, &other._godot_dictionary);
    }
    return *this;
}

Dictionary::~Dictionary() { core().godot_dictionary_destroy(&_godot_dictionary); }

// The empty dictionary that `result` starts with is released before its handle is overwritten.
// From then on `result` owns `d`, so the caller must not destroy it as well.
Dictionary Dictionary::adopt(godot_dictionary d) {
    Dictionary result;
    core().godot_dictionary_destroy(&result._godot_dictionary);
    result._godot_dictionary = d;
    return result;
}

int Dictionary::size() const { return core().godot_dictionary_size(&_godot_dictionary); }

bool Dictionary::has(const Variant &key) const { return core().godot_dictionary_has(&_godot_dictionary, key.handle()); }

Variant Dictionary::get(const Variant &key) const {
    return Variant::adopt(core().godot_dictionary_get(&_godot_dictionary, key.handle()));
}

void Dictionary::set(const Variant &key, const Variant &value) {
    core().godot_dictionary_set(&_godot_dictionary, key.handle(), value.handle());
}

// Refers to the engine's own storage, so writing through it changes the dictionary, unlike the
// separate Variant that get returns. The cast relies on Variant having the same layout as
// godot_variant.
Variant &Dictionary::operator[](const Variant &key) {
    return *reinterpret_cast<Variant *>(core().godot_dictionary_operator_index(&_godot_dictionary, key.handle()));
}

Array Dictionary::keys() const { return Array::adopt(core().godot_dictionary_keys(&_godot_dictionary)); }

}  // namespace godot
