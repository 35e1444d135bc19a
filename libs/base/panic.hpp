#pragma once
// Fatal internal errors. `panic` reports the place and message through the installed
// panic hook (the desktop host logs it) and then aborts the process.
#include <string_view>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace quirewell::base {

// Where a call was made, filled in at the call site by a default argument. Compilers whose
// standard library has no source locations give the file and line through their built-ins and
// the column as 0.
struct SourcePlace {
    const char* file = "";
    unsigned line = 0;
    unsigned column = 0;

#if defined(__cpp_lib_source_location)
    static constexpr SourcePlace current(std::source_location at = std::source_location::current()) {
        return {at.file_name(), at.line(), at.column()};
    }
#else
    static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line, 0};
    }
#endif
};

// The hook receives the place ("file:line:column", or empty when unknown) and the message.
using PanicHook = void (*)(std::string_view place, std::string_view message);

// Replaces the hook; the previous one is not called any more.
void set_panic_hook(PanicHook hook);

// Reports through the hook (or to standard error when none is set) without ending the process.
void report_panic(std::string_view place, std::string_view message);

[[noreturn]] void panic(std::string_view message, SourcePlace where = SourcePlace::current());

}  // namespace quirewell::base

// Checks an invariant whose failure means a fault in the program, in every build type.
#define QW_ASSERT(cond, message)                        \
    do {                                                \
        if (!(cond)) ::quirewell::base::panic(message); \
    } while (0)
