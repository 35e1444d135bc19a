#pragma once
// Legacy single-byte code pages, for entering characters by their code (Alt and a number).
#include <cstdint>

namespace quirewell::doc::encoding {

// The character of `byte` in Windows (ANSI) code page `code_page`: 874, 1250, 1251, 1253-1258
// have tables of their own, every other number reads as 1252. U+FFFD for undefined bytes.
char32_t windows_byte(uint16_t code_page, uint8_t byte);

// The character of `byte` in DOS (OEM) code page `code_page`: 737, 850, 852, 857 and 866
// have tables of their own, every other number reads as 437. Bytes 0x01-0x1F and 0x7F give
// the PC glyphs of the control codes. U+FFFD for undefined bytes.
char32_t oem_byte(uint16_t code_page, uint8_t byte);

}  // namespace quirewell::doc::encoding
