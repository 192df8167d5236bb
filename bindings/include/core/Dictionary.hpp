// The engine's dictionary; keys keep the order in which they were first set.
#pragma once

#include "Array.hpp"
#include "Variant.hpp"

namespace godot {

class alignas(8) Dictionary {
    godot_dictionary _godot_dictionary;

public:
    Dictionary();
    Dictionary(const Dictionary &other);
    Dictionary &operator=(const Dictionary &other);
    ~Dictionary();

    static Dictionary adopt(godot_dictionary d);

    int size() const;
    bool has(const Variant &key) const;
    // Returns a value, so changing the result does not replace the stored entry, unlike the
    // reference from operator[].
    Variant get(const Variant &key) const;
    void set(const Variant &key, const Variant &value);
    Variant &operator[](const Variant &key);
    Array keys() const;

    const godot_dictionary *handle() const { return &_godot_dictionary; }
    godot_dictionary *handle() { return &_godot_dictionary; }
};

// PtrArg and PtrRet give the engine the address of the Dictionary itself as a godot_dictionary, so
// the wrapper can hold nothing besides the handle.
static_assert(sizeof(Dictionary) == sizeof(godot_dictionary), "Dictionary is one engine handle");

}  // namespace godot
