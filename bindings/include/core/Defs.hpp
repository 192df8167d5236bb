// Basic definitions shared by the whole binding layer, and the guards that
// report a fault through the engine's error output and leave the step.
#pragma once

// Marks the library's entry points; everything else stays hidden.
#define GDN_EXPORT __attribute__((visibility("default")))

namespace godot {

using real_t = float;

namespace internal {
// Prints one line on the engine's error output (defined in Godot.cpp).
void report_error(const char *message, const char *function, const char *file, int line);
}  // namespace internal

}  // namespace godot

#define ERR_PRINT(message) ::godot::internal::report_error((message), __func__, __FILE__, __LINE__)

// Reports `message` the first time this line runs, and never again.
#define ERR_PRINT_ONCE(message)          \
    do {                                 \
        static bool ___reported = false; \
        if (!___reported) {              \
            ___reported = true;          \
            ERR_PRINT(message);          \
        }                                \
    } while (0)

// Reports `message` and returns from the current function when `cond` holds.
#define ERR_FAIL_COND_MSG(cond, message) \
    do {                                 \
        if (cond) {                      \
            ERR_PRINT(message);          \
            return;                      \
        }                                \
    } while (0)

#define ERR_FAIL_COND_V_MSG(cond, retval, message) \
    do {                                           \
        if (cond) {                                \
            ERR_PRINT(message);                    \
            return retval;                         \
        }                                          \
    } while (0)

#define ERR_FAIL_NULL_MSG(ptr, message) ERR_FAIL_COND_MSG((ptr) == nullptr, message)
#define ERR_FAIL_NULL_V_MSG(ptr, retval, message) ERR_FAIL_COND_V_MSG((ptr) == nullptr, retval, message)
