/*
 * Owns engine string handles and converts between them and C text. Text comes in as UTF-8 and goes
 * out through utf8(), whose CharString owns the bytes. Handles returned by the engine pass through
 * adopt, so that the destructor releases them.
 */
#include "String.hpp"

#include <cstring>

#include "GodotApi.hpp"

namespace godot {

using internal::core;

CharString::~CharString() { core().godot_char_string_destroy(&_cs); }
// The pointer is valid only as long as this CharString lives, so keep the object in a local while
// the text is in use.
const char *CharString::get_data() const { return core().godot_char_string_get_data(&_cs); }
int CharString::length() const { return core().godot_char_string_length(&_cs); }

String::String() { core().godot_string_new(&_godot_string); }

String::String(const char *contents) : String(contents, contents ? int(std::strlen(contents)) : 0) {}

// `length` counts bytes, not characters: "é" is one character but two bytes in UTF-8.
String::String(const char *contents, int length) {
    _godot_string = core().godot_string_chars_to_utf8_with_len(contents ? contents : "", length);
}

String::String(const String &other) { core().godot_string_new_copy(&_godot_string, &other._godot_string); }

// Starts as a valid empty string and swaps, which leaves `other` with a handle that its destructor
// can release.
String::String(String &&other) noexcept : String() { std::swap(_godot_string, other._godot_string); }

String &String::operator=(const String &other) {
    if (this != &other) {
        core().godot_string_destroy(&_godot_string);
        core().godot_string_new_copy(&_godot_string, &other._godot_string);
    }
    return *this;
}

String &String::operator=(String &&other) noexcept {
    std::swap(_godot_string, other._godot_string);
    return *this;
}

String::~String() { core().godot_string_destroy(&_godot_string); }

String String::adopt(godot_string s) {
    String result;
    core().godot_string_destroy(&result._godot_string);
    result._godot_string = s;
    return result;
}

// A negative `decimals` leaves the number of digits to the engine.
String String::num(double num, int decimals) {
    if (decimals < 0) {
        return adopt(core().godot_string_num(num));
    }
    return adopt(core().godot_string_num_with_decimals(num, decimals));
}

String String::num_int64(int64_t num, int base) { return adopt(core().godot_string_num_int64(num, base)); }

int String::length() const { return core().godot_string_length(&_godot_string); }

CharString String::utf8() const { return CharString(core().godot_string_utf8(&_godot_string)); }

bool String::operator==(const String &other) const {
    return core().godot_string_operator_equal(&_godot_string, &other._godot_string);
}

// Compares without building a second engine string. The terminator test stops the loop before it
// reads past `ascii`: "abc" against "ab" fails at index 2. The final test catches the opposite
// case, "ab" against "abc". The cast to unsigned char keeps bytes above 127 from turning negative.
bool String::operator==(const char *ascii) const {
    const wchar_t *chars = core().godot_string_wide_str(&_godot_string);
    const int n = length();
    for (int i = 0; i < n; i++) {
        if (ascii[i] == '\0' || chars[i] != wchar_t(static_cast<unsigned char>(ascii[i]))) {
            return false;
        }
    }
    return ascii[n] == '\0';
}

bool String::operator<(const String &other) const {
    return core().godot_string_operator_less(&_godot_string, &other._godot_string);
}

String String::operator+(const String &other) const {
    return adopt(core().godot_string_operator_plus(&_godot_string, &other._godot_string));
}

String &String::operator+=(const String &other) { return *this = *this + other; }

String operator+(const char *a, const String &b) { return String(a) + b; }

}  // namespace godot
