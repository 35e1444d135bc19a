#include "fonts/compiled.hpp"

#include <algorithm>

namespace quirewell::fonts {

bool TolvaneFont::has_script(std::string_view tag) const {
    return std::find(scripts.begin(), scripts.end(), tag) != scripts.end();
}

std::span<const TolvaneFont> compiled_fonts() {
    static const TolvaneFont rows[] = {
        {"Shippori Mincho", "Regular", {"Jpan", "Latn"}, compiled::shippori_mincho()},
        {"BIZ UDPGothic", "Regular", {"Jpan", "Latn"}, compiled::bizud_pgothic()},
        {"BIZ UDPGothic", "Bold", {"Jpan", "Latn"}, compiled::bizud_pgothic_bold()},
        {"BIZ UDMincho", "Regular", {"Jpan", "Latn"}, compiled::bizud_mincho()},
        {"Noto Sans CJK SC", "Regular", {"Hans", "Latn"}, compiled::noto_sans_cjk_sc()},
        {"Noto Sans Arabic", "Regular", {"Arab"}, compiled::noto_sans_arabic()},
        {"Noto Sans Thai", "Regular", {"Thai"}, compiled::noto_sans_thai()},
    };
    return rows;
}

namespace {
std::vector<const TolvaneFont*> with_script(std::string_view tag) {
    std::vector<const TolvaneFont*> out;
    for (const auto& r : compiled_fonts())
        if (r.has_script(tag)) out.push_back(&r);
    return out;
}
}  // namespace

std::vector<const TolvaneFont*> japanese_fonts() { return with_script("Jpan"); }
std::vector<const TolvaneFont*> chinese_fonts() { return with_script("Hans"); }

std::vector<const TolvaneFont*> japanese_document_fonts() {
    auto v = japanese_fonts();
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
        auto key = [](const TolvaneFont* f) { return std::pair(f->family != "BIZ UDPGothic", f->style == "Bold"); };
        return key(a) < key(b);
    });
    return v;
}

}  // namespace quirewell::fonts
