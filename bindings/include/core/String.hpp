// The engine's string, held through the core API and released on destruction.
#pragma once

#include <cstdint>

#include <utility>

#include "Defs.hpp"
#include "gdn/c_types.h"

namespace godot {

class CharString {
    godot_char_string _cs;
    friend class String;
    explicit CharString(godot_char_string cs) : _cs(cs) {}

public:
    CharString(const CharString &) = delete;
    CharString &operator=(const CharString &) = delete;
    ~CharString();
    const char *get_data() const;
    int length() const;
};

class alignas(8) String {
    godot_string _godot_string;

public:
    String();
    String(const char *contents);
    String(const char *contents, int length);
    String(const String &other);
    String(String &&other) noexcept;
    String &operator=(const String &other);
    String &operator=(String &&other) noexcept;
    ~String();

    // Takes over a string that the engine handed out.
    static String adopt(godot_string s);

    // The engine's text form of a number; decimals -1 means the engine's default.
    static String num(double num, int decimals = -1);
    static String num_int64(int64_t num, int base = 10);

    int length() const;
    bool empty() const { return length() == 0; }
    CharString utf8() const;

    bool operator==(const String &other) const;
    bool operator!=(const String &other) const { return !(*this == other); }
    // Compares with an ASCII text without making an engine string.
    bool operator==(const char *ascii) const;
    bool operator!=(const char *ascii) const { return !(*this == ascii); }
    bool operator<(const String &other) const;
    String operator+(const String &other) const;
    String &operator+=(const String &other);

    const godot_string *handle() const { return &_godot_string; }
    godot_string *handle() { return &_godot_string; }
};

String operator+(const char *a, const String &b);

namespace internal {
void report_error(const String &message, const char *function, const char *file, int line);
}  // namespace internal

static_assert(sizeof(String) == sizeof(godot_string), "String is one engine handle");

}  // namespace godot
