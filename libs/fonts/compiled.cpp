#include "fonts/compiled.hpp"

#include <algorithm>
#include <mutex>

#include "base/ascii.hpp"
#include "fonts/name_table.hpp"

namespace quirewell::fonts {

namespace {

constexpr size_t kMaxCompiledFile = 128u << 20;

struct Loaded {
    std::once_flag once;
    FontBytes bytes;
    uint32_t index = 0;
};

Loaded& loaded(const TolvaneFont& row) {
    static Loaded slots[16];
    size_t i = size_t(&row - compiled_fonts().data());
    Loaded& l = slots[i];
    std::call_once(l.once, [&] {
        if (!row.linked.empty())
            l.bytes = FontBytes::from_static(row.linked);
        else if (auto m = FontBytes::map_file(row.file, kMaxCompiledFile))
            l.bytes = std::move(*m);
        if (row.member_family.empty()) return;
        uint32_t n = sfnt::face_count(l.bytes.bytes());
        for (uint32_t k = 0; k < n && k < 256; ++k) {
            auto f = sfnt::Font::open(l.bytes.bytes(), k);
            if (!f) continue;
            auto names = detail::face_names(*f);
            if (names && base::ascii_iequal(names->family, row.member_family)) {
                l.index = k;
                return;
            }
        }
        l.bytes = FontBytes();  // the collection lacks the member
    });
    return l;
}

}  // namespace

const FontBytes& TolvaneFont::data() const { return loaded(*this).bytes; }
uint32_t TolvaneFont::index() const { return loaded(*this).index; }
bool TolvaneFont::has_script(std::string_view tag) const {
    return std::find(scripts.begin(), scripts.end(), tag) != scripts.end();
}

std::span<const TolvaneFont> compiled_fonts() {
    static const TolvaneFont rows[] = {
        {"Shippori Mincho", "Regular", {"Jpan", "Latn"}, {}, {}, compiled::shippori_mincho()},
        {"BIZ UDPGothic",
         "Regular",
         {"Jpan", "Latn"},
         "/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf",
         {}},
        {"BIZ UDPGothic", "Bold", {"Jpan", "Latn"}, "/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Bold.ttf", {}},
        {"BIZ UDMincho",
         "Regular",
         {"Jpan", "Latn"},
         "/usr/share/fonts/truetype/bizud-mincho/BIZUDMincho-Regular.ttf",
         {}},
        {"Noto Sans CJK SC",
         "Regular",
         {"Hans", "Latn"},
         "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
         "Noto Sans CJK SC"},
        {"Noto Sans Arabic", "Regular", {"Arab"}, "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", {}},
        {"Noto Sans Thai", "Regular", {"Thai"}, "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", {}},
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
