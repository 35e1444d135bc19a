// The compiled-in proofing data (libs/proof/data/, made by scripts/gen-proof-data).
#include <cstdint>
#include <span>
#include <string_view>

#include "proof/dict.hpp"

// Has the assembler copy the file's bytes into read-only data between two labels, sym and sym_end.
// QW_PROOF_DATA must be a string literal, as it is joined to the file name. The zero byte comes
// after the end label, so it is not part of the measured size. Without .previous, whatever the
// compiler emits next would land in .rodata. extern "C" keeps the declared names equal to the
// labels on targets that add no prefix to C names.
#define QW_PROOF_EMBED(sym, file)                                                                         \
    __asm__(".section .rodata\n.balign 16\n.globl " #sym "\n" #sym ":\n.incbin \"" QW_PROOF_DATA "/" file \
            "\"\n.globl " #sym "_end\n" #sym "_end:\n.byte 0\n.previous\n");                              \
    extern "C" const std::uint8_t sym[];                                                                  \
    extern "C" const std::uint8_t sym##_end[];

// The files are read while this source is assembled, so a missing one fails the build, not the
// running program.
QW_PROOF_EMBED(qw_proof_en_words, "en_us_words.deflate")
QW_PROOF_EMBED(qw_proof_pat_en, "hyph-en-us.pat")
QW_PROOF_EMBED(qw_proof_pat_it, "hyph-it.tex")
QW_PROOF_EMBED(qw_proof_pat_pl, "hyph-pl.tex")
QW_PROOF_EMBED(qw_proof_pat_pt, "hyph-pt.tex")
QW_PROOF_EMBED(qw_proof_en_extra, "en-supplement.txt")
QW_PROOF_EMBED(qw_proof_ru_extra, "ru-supplement.txt")

namespace quirewell::proof::data {

namespace {
// The size is the distance between the labels, so zero bytes inside the data do not cut it short.
// The view borrows storage that lasts as long as the program.
std::string_view text_of(const std::uint8_t* b, const std::uint8_t* e) {
    return {reinterpret_cast<const char*>(b), static_cast<std::size_t>(e - b)};
}
}  // namespace

// Handed out as embedded, still compressed.
std::span<const std::uint8_t> en_us_words() {
    return {qw_proof_en_words, static_cast<std::size_t>(qw_proof_en_words_end - qw_proof_en_words)};
}
std::string_view patterns_en_us() { return text_of(qw_proof_pat_en, qw_proof_pat_en_end); }
std::string_view patterns_it() { return text_of(qw_proof_pat_it, qw_proof_pat_it_end); }
std::string_view patterns_pl() { return text_of(qw_proof_pat_pl, qw_proof_pat_pl_end); }
std::string_view patterns_pt() { return text_of(qw_proof_pat_pt, qw_proof_pat_pt_end); }
std::string_view en_supplement() { return text_of(qw_proof_en_extra, qw_proof_en_extra_end); }
std::string_view ru_supplement() { return text_of(qw_proof_ru_extra, qw_proof_ru_extra_end); }

}  // namespace quirewell::proof::data
