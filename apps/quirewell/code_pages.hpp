#pragma once
// The code of a library that runs only now and then. Under a software rasteriser the graphics
// driver builds each kind of drawing a frame asks for into machine code with its compiler (LLVM):
// the first frames read in some 45 MiB of the compiler's code, which then runs again only for a
// kind of drawing not seen before. Those pages are the library file's own, read-only: the system
// can take them back and read them in again from the file when they are next run.
#include <cstddef>
#include <string_view>

namespace quirewell::host {

// Lets the system take back the resident pages of the code (executable file mappings, private,
// none of their pages changed since they were read) of each loaded library whose file name holds
// `name`, and with an empty name of every file mapped in, the program's own among them: a later
// call into that code reads its pages in again, and code that no longer runs stays out. The bytes
// of the mappings given back.
std::size_t release_library_code(std::string_view name);

// Lets the system take back the resident pages of the read-only constants (private, not
// executable, none of their pages changed since they were read) of the program and of every
// loaded library: the symbol tables the dynamic linker read while it loaded them, tables start-up
// read. What is read again comes in again from the file. The bytes of the areas given back.
std::size_t release_library_constants();

}  // namespace quirewell::host
