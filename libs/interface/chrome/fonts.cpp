#include "interface/chrome/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <imgui.h>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface::fonts {

namespace {

constexpr float kBaseSize = 13.0f;  // atlas size; other sizes scale from it

float g_pixels_per_point = 1.0f;  // the atlas is rasterised at this many pixels per point
float g_built_scale = 0.0f;
std::set<ImWchar> g_chars;
const i18n::LangInfo* g_lang = nullptr;
ImFont* g_fonts[3] = {nullptr, nullptr, nullptr};
std::vector<std::pair<ImFont*, float>> g_stack;
std::vector<ImWchar> g_ranges;
std::string g_wanted;  // characters asked for since the last `ensure`

void add_text(std::set<ImWchar>& chars, std::string_view text, bool& added) {
    for (size_t i = 0; i < text.size();) {
        auto [cp, n] = base::utf8::decode(text, i);
        i += n;
        if (cp > 0xFFFF) cp = 0xFFFD;  // the toolkit's characters are 16-bit: beyond U+FFFF is not shown
        if (cp < 0x20) continue;
        if (chars.insert(static_cast<ImWchar>(cp)).second) added = true;
    }
}

bool is_cjk(ImWchar c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// The em of a font file (its first face in a collection) as a share of the line height the
// toolkit sizes fonts by (hhea ascender less descender); none when the tables do not read.
std::optional<double> em_share(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> head(12 + 16 * 64);
    if (!f.read(reinterpret_cast<char*>(head.data()), 12)) return std::nullopt;
    auto u16 = [](const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); };
    auto u32 = [](const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    };
    uint32_t base = 0;
    if (std::memcmp(head.data(), "ttcf", 4) == 0) {
        if (!f.read(reinterpret_cast<char*>(head.data()), 4)) return std::nullopt;
        base = u32(head.data());
        f.seekg(base);
        if (!f.read(reinterpret_cast<char*>(head.data()), 12)) return std::nullopt;
    }
    const uint32_t tables = std::min<uint32_t>(u16(head.data() + 4), 64);
    if (!f.read(reinterpret_cast<char*>(head.data() + 12), tables * 16)) return std::nullopt;
    auto table = [&](const char* tag, uint32_t at, uint32_t len) -> std::optional<std::vector<uint8_t>> {
        for (uint32_t i = 0; i < tables; ++i) {
            const uint8_t* rec = head.data() + 12 + 16 * i;
            if (std::memcmp(rec, tag, 4) != 0) continue;
            std::vector<uint8_t> out(len);
            f.seekg(u32(rec + 8) + at);
            if (u32(rec + 12) < at + len || !f.read(reinterpret_cast<char*>(out.data()), len)) return std::nullopt;
            return out;
        }
        return std::nullopt;
    };
    auto h = table("head", 18, 2);
    auto hh = table("hhea", 4, 4);
    if (!h || !hh) return std::nullopt;
    const double upem = u16(h->data());
    const double height =
        static_cast<int16_t>(u16(hh->data())) - static_cast<double>(static_cast<int16_t>(u16(hh->data() + 2)));
    if (upem <= 0 || height <= 0) return std::nullopt;
    return upem / height;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

}  // namespace

std::string face_path(Family family) {
    switch (family) {
    case Family::semibold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    default:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    }
}

std::string cjk_face_path(Family family) {
    return family == Family::semibold ? "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
                                      : "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
}

void set_pixels_per_point(float scale) {
    if (std::isfinite(scale) && scale > 0) g_pixels_per_point = std::clamp(scale, 0.25f, 8.0f);
}

namespace {

// The characters the atlas covers: Latin, Greek, Cyrillic, Vietnamese and punctuation, the
// language's catalogue, every language's name and `extra`. True when any was new.
bool gather(std::set<ImWchar>& chars, const i18n::LangInfo*& lang_seen, const i18n::LangInfo& lang,
            std::string_view extra) {
    bool added = chars.empty();
    if (chars.empty()) {
        for (ImWchar c = 0x20; c < 0x250; ++c) chars.insert(c);     // Latin and extensions
        for (ImWchar c = 0x370; c < 0x530; ++c) chars.insert(c);    // Greek and Cyrillic
        for (ImWchar c = 0x1E00; c < 0x1F00; ++c) chars.insert(c);  // Vietnamese
        for (ImWchar c = 0x2000; c < 0x2070; ++c) chars.insert(c);  // punctuation
        for (ImWchar c :
             {0x2190, 0x2192, 0x2318, 0x2325, 0x21E7, 0x2713, 0x20AC, 0x2212, 0x25B2, 0x25B8, 0x25BC, 0x25BE, 0x25C0,
              0x2261, 0x229E})  // the last three: the style organizer's arrow and type glyphs
            chars.insert(c);
    }
    if (&lang != lang_seen) {
        lang_seen = &lang;
        add_text(chars, lang.name, added);
        add_text(chars, i18n::catalog_text(lang.code), added);
    }
    for (const auto& l : i18n::languages()) add_text(chars, l.name, added);
    add_text(chars, extra, added);
    return added;
}

// Fills an atlas with the three families for the characters at `scale` pixels per point. Uses
// no toolkit context, so it may run on any thread.
void build_atlas(ImFontAtlas& atlas, const std::set<ImWchar>& chars, std::vector<ImWchar>& ranges, float scale,
                 ImFont* (&out)[3]) {
    const float atlas_size = kBaseSize * scale;
    ranges.clear();
    for (ImWchar c : chars) {
        ranges.push_back(c);
        ranges.push_back(c);
    }
    ranges.push_back(0);
    const bool cjk = std::any_of(chars.begin(), chars.end(), is_cjk);
    atlas.Clear();
    ImFontConfig cfg;
    // Horizontal oversampling places glyphs at subpixel positions; vertical oversampling would
    // only double the rasterising: text sits on whole pixel rows.
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    for (Family f : {Family::proportional, Family::semibold}) {
        ImFont* font = nullptr;
        std::string path = face_path(f);
        if (exists(path)) font = atlas.AddFontFromFileTTF(path.c_str(), atlas_size, &cfg, ranges.data());
        if (!font) {
            QW_LOG_WARN("quirewell_ui::theme", "interface font {} not found; using the built-in face", path);
            font = atlas.AddFontDefault();
        }
        if (cjk && exists(cjk_face_path(f))) {
            ImFontConfig merge = cfg;
            merge.MergeMode = true;
            merge.OversampleH = 1;
            // The East Asian face gets the same em as the Latin face, whatever their line heights.
            float size = atlas_size;
            if (auto latin = em_share(path), east = em_share(cjk_face_path(f)); latin && east)
                size = static_cast<float>(atlas_size * *latin / *east);
            atlas.AddFontFromFileTTF(cjk_face_path(f).c_str(), size, &merge, ranges.data());
        }
        out[static_cast<int>(f)] = font;
    }
    // The medium family has no face of its own yet: it is drawn with the proportional one.
    out[static_cast<int>(Family::medium)] = out[static_cast<int>(Family::proportional)];
    atlas.Build();
}

}  // namespace

Prebuilt prebuild(const i18n::LangInfo& lang, float scale, std::string_view extra) {
    Prebuilt p;
    p.atlas = std::make_unique<ImFontAtlas>();
    p.scale = std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25f, 8.0f) : 1.0f;
    const i18n::LangInfo* seen = nullptr;
    gather(p.chars, seen, lang, extra);
    p.lang = &lang;
    build_atlas(*p.atlas, p.chars, p.ranges, p.scale, p.fonts);
    return p;
}

void adopt(Prebuilt& built) {
    g_chars = std::move(built.chars);
    g_ranges = std::move(built.ranges);
    g_lang = built.lang;
    g_built_scale = built.scale;
    g_pixels_per_point = built.scale;
    for (int i = 0; i < 3; ++i) g_fonts[i] = built.fonts[i];
    ImGui::GetIO().FontGlobalScale = 1.0f / built.scale;
}

bool want(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        auto [cp, n] = base::utf8::decode(text, i);
        i += n;
        if (cp < 0x20 || cp > 0xFFFF || g_chars.contains(static_cast<ImWchar>(cp))) continue;
        if (g_wanted.size() < 4096) g_wanted.append(text);
        return true;
    }
    return false;
}

bool ensure(const i18n::LangInfo& lang, std::string_view extra) {
    std::string wanted = std::exchange(g_wanted, std::string());
    wanted.append(extra);
    const bool added = gather(g_chars, g_lang, lang, wanted);
    if (!added && g_fonts[0] && g_built_scale == g_pixels_per_point) return false;
    g_built_scale = g_pixels_per_point;
    ImGuiIO& io = ImGui::GetIO();
    g_stack.clear();
    build_atlas(*io.Fonts, g_chars, g_ranges, g_pixels_per_point, g_fonts);
    // Sizes are in points: the atlas holds pixels.
    io.FontGlobalScale = 1.0f / g_pixels_per_point;
    return true;
}

void forget() {
    for (auto& font : g_fonts) font = nullptr;
    g_stack.clear();
    g_chars.clear();
    g_wanted.clear();
    g_ranges.clear();
    g_lang = nullptr;
    g_built_scale = 0.0f;
}

void push(Family family, float size) {
    ImFont* font = g_fonts[static_cast<int>(family)];
    if (!font) font = ImGui::GetFont();
    g_stack.emplace_back(font, font->Scale);
    font->Scale = size / kBaseSize;
    ImGui::PushFont(font);
}

void pop() {
    if (g_stack.empty()) return;
    auto [font, scale] = g_stack.back();
    g_stack.pop_back();
    // The scale goes back first: popping takes the size of the font underneath from its scale,
    // and that font is often this one (a size pushed over the default family).
    font->Scale = scale;
    ImGui::PopFont();
}

}  // namespace quirewell::interface::fonts
