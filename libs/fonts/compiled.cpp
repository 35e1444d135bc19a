/*
 * Serves one fixed table of compiled-in East Asian fonts, picks rows from it by script and sorts
 * them for documents or for the interface. The selections are fresh vectors of pointers into that
 * static table. A separate routine lets the kernel drop the resident pages behind these fonts and
 * the small built-in files.
 */
#include "fonts/compiled.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace quirewell::fonts {

namespace compiled {

void release_pages() {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Only the whole pages inside a file: the partial ones at its ends hold other constants too.
    auto release = [page](std::span<const uint8_t> bytes) {
        // The start rounds up and the end rounds down: with 4096-byte pages, 10000 bytes at
        // address 5000 give 8192 to 12288, one whole page.
        const auto from = (reinterpret_cast<uintptr_t>(bytes.data()) + page - 1) / page * page;
        const auto to = (reinterpret_cast<uintptr_t>(bytes.data()) + bytes.size()) / page * page;
        // A short file may hold no whole page, and then the unsigned difference would wrap to a
        // huge length: 1000 bytes at 5000 give 8192 and 4096.
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    };
    for (const BuiltinFile& file : builtin_files()) release(file.bytes);
    for (const TolvaneFont& row : compiled_fonts()) release(row.data);
}

}  // namespace compiled

std::span<const TolvaneFont> compiled_fonts() {
    static const TolvaneFont rows[] = {
        {"Shippori Mincho", "Regular", {"Jpan", "Latn"}, compiled::shippori_mincho()},
        {"BIZ UDPGothic", "Regular", {"Jpan", "Latn"}, compiled::bizud_pgothic()},
        {"BIZ UDPGothic", "Bold", {"Jpan", "Latn"}, compiled::bizud_pgothic_bold()},
        {"BIZ UDMincho", "Regular", {"Jpan", "Latn"}, compiled::bizud_mincho()},
        {"Noto Sans CJK SC", "Regular", {"Hans", "Latn"}, compiled::noto_sans_cjk_sc()},
    };
    return rows;
}

namespace {
bool has_script(const TolvaneFont& f, std::string_view tag) {
    return std::find(f.scripts.begin(), f.scripts.end(), tag) != f.scripts.end();
}

std::vector<const TolvaneFont*> with_script(std::string_view tag) {
    std::vector<const TolvaneFont*> out;
    for (const auto& r : compiled_fonts())
        if (has_script(r, tag)) out.push_back(&r);
    return out;
}
}  // namespace

std::vector<const TolvaneFont*> japanese_fonts() { return with_script("Jpan"); }
std::vector<const TolvaneFont*> chinese_fonts() { return with_script("Hans"); }

std::vector<const TolvaneFont*> japanese_document_fonts() {
    auto v = japanese_fonts();
    // False sorts before true and ties keep table order, giving Shippori Mincho, BIZ UDMincho,
    // then BIZ UDPGothic Regular and Bold.
    std::stable_sort(v.begin(), v.end(), [](const TolvaneFont* a, const TolvaneFont* b) {
        auto key = [](const TolvaneFont* f) {
            return std::pair(f->family.find("Mincho") == std::string_view::npos, f->style != "Regular");
        };
        return key(a) < key(b);
    });
    return v;
}

std::vector<const TolvaneFont*> japanese_ui_fonts() {
    auto v = japanese_fonts();
    std::stable_sort(v.begin(), v.end(), [](const TolvaneFont* a, const TolvaneFont* b) {
        // The two Mincho rows tie here and follow BIZ UDPGothic in table order.
        auto key = [](const TolvaneFont* f) { return std::pair(f->family != "BIZ UDPGothic", f->style == "Bold"); };
        return key(a) < key(b);
    });
    return v;
}

}  // namespace quirewell::fonts
