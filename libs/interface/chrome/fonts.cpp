#include "interface/chrome/fonts.hpp"
#include "interface/chrome/fonts_internal.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <imgui.h>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "fonts/compiled.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/sfnt.hpp"
#include "interface/chrome/fallback_faces.hpp"
#include "interface/chrome/fallback_faces_internal.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/chrome/theme.hpp"

namespace quirewell::interface::fonts {

namespace {

constexpr float kBaseSize = 13.0f;  // the toolkit's own size, used while no atlas is built

// The fonts of the atlas: one for each family, then the proportional family once more. The first
// is the toolkit's default font, made at the body size, so that text and buttons without a size
// of their own are drawn from glyphs made at that size rather than scaled ones; the other families
// and the second proportional font are made at the toolkit's own size, at which most text with a
// size of its own is pushed.
constexpr int kAtlasFonts = kFamilies + 1;
constexpr int kProportionalAtBase = kFamilies;
Family slot_family(int slot) { return slot < kFamilies ? static_cast<Family>(slot) : Family::proportional; }
float slot_points(int slot) {
    return slot == static_cast<int>(Family::proportional) ? theme::kBodyText.points : kBaseSize;
}

float g_pixels_per_point = 1.0f;  // the atlas is rasterised at this many pixels per point
float g_built_scale = 0.0f;
bool g_built_chinese = false;  // the East Asian faces' order of the atlas built last
std::set<ImWchar> g_chars;
const i18n::LangInfo* g_lang = nullptr;
ImFont* g_fonts[kAtlasFonts] = {};
std::vector<std::pair<ImFont*, float>> g_stack;
std::vector<ImWchar> g_ranges;
std::string g_wanted;  // characters asked for since the last `ensure`

// Font bytes lent to the toolkit's atlases. An atlas copies every face it is given unless it may
// take the bytes as its own, and frees what it owns when it is cleared; the faces merged into the
// atlas (the East Asian ones run to tens of megabytes, twice a build) live for the run, so they
// are handed over as owned and the toolkit's free passes over them. Entries are only added.
constexpr size_t kMostLent = 64;
std::array<std::atomic<const void*>, kMostLent> g_lent{};
std::atomic<size_t> g_lent_count{0};
std::mutex g_lent_lock;

bool is_lent(const void* p) {
    const size_t n = g_lent_count.load(std::memory_order_acquire);
    for (size_t i = 0; i < n; ++i)
        if (g_lent[i].load(std::memory_order_relaxed) == p) return true;
    return false;
}

void* toolkit_alloc(size_t size, void*) { return std::malloc(size); }
void toolkit_free(void* p, void*) {
    if (p && !is_lent(p)) std::free(p);
}

// The toolkit's allocation functions are set before `main`, before any of its memory is taken.
const bool g_allocators_set = [] {
    ImGui::SetAllocatorFunctions(toolkit_alloc, toolkit_free);
    return true;
}();

// Whether the atlas may take `bytes` without copying them: true once they are lent.
bool lend(const void* bytes) {
    if (!bytes || !g_allocators_set) return false;
    std::lock_guard lock(g_lent_lock);
    if (is_lent(bytes)) return true;
    const size_t n = g_lent_count.load(std::memory_order_relaxed);
    if (n == kMostLent) return false;
    g_lent[n].store(bytes, std::memory_order_relaxed);
    g_lent_count.store(n + 1, std::memory_order_release);
    return true;
}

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

// The em of a face as a share of the line height the toolkit sizes fonts by (hhea ascender less
// descender); none when the tables do not read.
std::optional<double> em_share(std::span<const uint8_t> bytes, uint32_t index) {
    namespace sfnt = ::quirewell::fonts::sfnt;
    const auto font = sfnt::Font::open(bytes, index);
    if (!font) return std::nullopt;
    const auto head = font->table(sfnt::tag("head")), hhea = font->table(sfnt::tag("hhea"));
    if (!head || !hhea || !sfnt::fits(*head, 18, 2) || !sfnt::fits(*hhea, 4, 4)) return std::nullopt;
    const double upem = sfnt::u16(*head, 18);
    const double height = double(sfnt::i16(*hhea, 4)) - double(sfnt::i16(*hhea, 6));
    if (upem <= 0 || height <= 0) return std::nullopt;
    return upem / height;
}

std::optional<::quirewell::fonts::ui_fallback::SystemUiFont> search_system_cjk(bool chinese) {
    const auto faces = ::quirewell::fonts::ui_cjk_fonts(chinese);
    const std::vector<char32_t> missing = detail::cjk_uncovered(i18n::Lang::cjk_font_text(chinese), faces);
    if (missing.empty()) return std::nullopt;
    QW_LOG_DEBUG("quirewell_ui::theme", "interface: {} CJK characters lack an embedded glyph", missing.size());
    return ::quirewell::fonts::ui_fallback::system_cjk_ui_font(chinese, missing);
}

}  // namespace

FontFamily font_family(Family family) {
    switch (family) {
    case Family::medium:
        return {FontFamily::Kind::name, "medium"};
    case Family::semibold:
        return {FontFamily::Kind::name, "semibold"};
    case Family::monospace:
        return kMonospace;
    default:
        return kProportional;
    }
}

namespace {

// The toolkit's built-in face, taken once from an atlas of its own and kept for the run.
std::span<const uint8_t> toolkit_face() {
    static const std::vector<uint8_t> bytes = [] {
        ImFontAtlas atlas;
        atlas.AddFontDefault();
        const ImFontConfig& cfg = atlas.ConfigData[0];
        const auto* data = static_cast<const uint8_t*>(cfg.FontData);
        return std::vector<uint8_t>(data, data + cfg.FontDataSize);
    }();
    return bytes;
}
constexpr std::string_view kToolkitFace = "ProggyClean.ttf";

}  // namespace

namespace detail {

FontDefinitions toolkit_default() {
    FontDefinitions d;
    register_face(d, std::string(kToolkitFace), {toolkit_face(), 0});
    d.families.emplace_back(kProportional, std::vector<std::string>{std::string(kToolkitFace)});
    d.families.emplace_back(kMonospace, std::vector<std::string>{std::string(kToolkitFace)});
    return d;
}

void register_face(FontDefinitions& d, std::string name, FontData data) {
    for (auto& [n, face] : d.font_data)
        if (n == name) {
            face = data;
            return;
        }
    d.font_data.emplace_back(std::move(name), data);
}

void add_fallback_face(FontDefinitions& d, std::string name, FontData face) {
    register_face(d, name, face);
    for (const FontFamily& family :
         {kProportional, kMonospace, font_family(Family::medium), font_family(Family::semibold)})
        if (auto* names = d.family(family)) names->push_back(name);
}

}  // namespace detail

const FontData* FontDefinitions::data(std::string_view name) const {
    for (const auto& [n, d] : font_data)
        if (n == name) return &d;
    return nullptr;
}

std::vector<std::string>* FontDefinitions::family(const FontFamily& family) {
    for (auto& [f, names] : families)
        if (f == family) return &names;
    return nullptr;
}

const std::vector<std::string>* FontDefinitions::family(const FontFamily& family) const {
    return const_cast<FontDefinitions*>(this)->family(family);
}

namespace detail {

std::vector<char32_t> cjk_uncovered(const i18n::CjkFontText& text,
                                    std::span<const ::quirewell::fonts::TolvaneFont* const> faces) {
    namespace fallback = ::quirewell::fonts::ui_fallback;
    std::vector<char32_t> out = fallback::ui_uncovered_cjk(text.catalogues, faces);
    if (!out.empty()) return out;
    const std::string_view names[] = {text.names};
    return fallback::ui_uncovered_cjk(names, faces);
}

std::vector<CjkFace> cjk_faces(bool chinese_first, bool with_system) {
    std::vector<CjkFace> out;
    for (const ::quirewell::fonts::TolvaneFont* f : ::quirewell::fonts::ui_cjk_fonts(chinese_first))
        if (!f->data.empty()) out.push_back({std::string(f->family) + " " + std::string(f->style), f->data, 0});
    if (with_system)
        if (const auto& sys = chinese_first ? theme::system_cjk_font::ZH() : theme::system_cjk_font::OTHER())
            out.push_back({"system " + sys->family, sys->data, sys->index});
    return out;
}

}  // namespace detail

void set_pixels_per_point(float scale) {
    if (std::isfinite(scale) && scale > 0) g_pixels_per_point = std::clamp(scale, 0.25f, 8.0f);
}

namespace {

// Symbols the interface draws; then the style organizer's arrow and type glyphs, and what the
// icons draw as text beyond the fixed ranges (the ink-to-math radical, the kana and kanji of the
// language and phonetic guide icons): the ribbon shows them from its first frame.
constexpr ImWchar kFixedSymbols[] = {0x2190, 0x2192, 0x2318, 0x2325, 0x21E7, 0x2713, 0x20AC, 0x2212, 0x25B2,
                                     0x25B8, 0x25BC, 0x25BE, 0x25C0, 0x2261, 0x229E, 0x221A, 0x3042, 0x4E9C};

// The script ranges every atlas holds, whether or not any text shows them, which the interface
// faces draw by themselves.
bool in_fixed_ranges(char32_t c) {
    return c < 0x250 || (c >= 0x370 && c < 0x530) || (c >= 0x1E00 && c < 0x1F00) || (c >= 0x2000 && c < 0x2070);
}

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
        for (ImWchar c : kFixedSymbols) chars.insert(c);
    }
    if (&lang != lang_seen) {
        lang_seen = &lang;
        add_text(chars, lang.native_name, added);
        add_text(chars, lang.catalog_text, added);
    }
    for (const auto& l : i18n::LANGUAGES) add_text(chars, l.native_name, added);
    add_text(chars, extra, added);
    return added;
}

// The interface's fallback faces: system faces for the scripts that shown texts (document names,
// composition text, labels) needed and the interface faces lack. The list only grows, and each
// face's data lives for the run.
std::mutex g_fallback_lock;
std::vector<::quirewell::fonts::FacePtr> g_fallback;

// A face of the definitions as a face whose coverage can be asked (made once per face).
::quirewell::fonts::FacePtr face_of(const std::string& name, const FontData& data) {
    static std::vector<std::pair<const uint8_t*, ::quirewell::fonts::FacePtr>> made;  // under g_fallback_lock
    for (const auto& [bytes, f] : made)
        if (bytes == data.bytes.data()) return f;
    auto f = ::quirewell::fonts::make_face(::quirewell::fonts::FontBytes::from_static(data.bytes), data.index, name,
                                           "Regular", "", {});
    made.emplace_back(data.bytes.data(), f);
    return f;
}

// The fallback faces for the characters outside the fixed ranges (the symbols the interface
// draws among them), after adding the faces those need that the proportional family's faces and
// the faces found before lack (the East Asian caption characters are left to the East Asian
// faces).
std::vector<::quirewell::fonts::FacePtr> fallback_faces_for(const std::set<ImWchar>& chars,
                                                            const FontDefinitions& definitions) {
    std::string text;
    for (ImWchar c : chars)
        if (!in_fixed_ranges(c) && c != 0xFFFD) base::utf8::append(text, c);
    std::lock_guard lock(g_fallback_lock);
    if (text.empty()) return g_fallback;
    std::vector<::quirewell::fonts::FacePtr> current;
    if (const auto* names = definitions.family(kProportional))
        for (const std::string& name : *names)
            if (const FontData* data = definitions.data(name); data && !data->bytes.empty())
                if (auto f = face_of(name, *data)) current.push_back(std::move(f));
    current.insert(current.end(), g_fallback.begin(), g_fallback.end());
    for (auto& face : theme::detail::faces_needed(text, current, theme::caption_char_covered, nullptr)) {
        QW_LOG_DEBUG("quirewell_ui::theme", "interface: fallback face {} {} added", face->family, face->style);
        g_fallback.push_back(std::move(face));
    }
    return g_fallback;
}

// Whether the bytes are one of the compiled-in East Asian faces or the system one.
bool east_asian(std::string_view name, const FontData& data) {
    if (name.starts_with("system ")) return true;
    for (const ::quirewell::fonts::TolvaneFont& f : ::quirewell::fonts::compiled_fonts())
        if (f.data.data() == data.bytes.data()) return true;
    return false;
}

// One face the atlas is made from: the font of a family's slot that it makes or fills in, and how
// the toolkit rasterises it.
struct Source {
    int slot = 0;
    bool merge = false;
    std::string name;                // the name the definitions register it by
    std::span<const uint8_t> bytes;  // empty: the toolkit's own font, in place of a missing family
    uint32_t index = 0;              // the face in its file
    float size = 0;                  // pixels
    int oversample_h = 2;
};

// The faces of each family in the definitions' order: the first is the font, the others fill in
// what the ones before it lack (the toolkit keeps the first glyph of a character), at the first
// one's em.
std::vector<Source> plan_atlas(const FontDefinitions& definitions, float scale) {
    std::vector<Source> plan;
    for (int slot = 0; slot < kAtlasFonts; ++slot) {
        const float atlas_size = slot_points(slot) * scale;
        bool first = true;
        std::optional<double> latin;
        const auto sized = [&](std::span<const uint8_t> bytes, uint32_t index) {
            if (const auto share = em_share(bytes, index); latin && share)
                return static_cast<float>(atlas_size * *latin / *share);
            return atlas_size;
        };
        const std::vector<std::string>* names = definitions.family(font_family(slot_family(slot)));
        if (names && !names->empty() && !definitions.data(names->front()))
            QW_LOG_WARN("quirewell_ui::theme", "interface face {} missing", names->front());
        for (const std::string& name : names ? *names : std::vector<std::string>{}) {
            const FontData* data = definitions.data(name);
            if (!data || data->bytes.empty()) continue;
            // The East Asian faces are rasterised without horizontal oversampling: their glyphs
            // are many and dense.
            plan.push_back({slot, !first, name, data->bytes, data->index, sized(data->bytes, data->index),
                            east_asian(name, *data) ? 1 : 2});
            if (first) latin = em_share(data->bytes, data->index);
            first = false;
        }
        if (first) plan.push_back({slot, false, "", {}, 0, atlas_size, 2});
    }
    return plan;
}

// Fills an atlas with the families of the definitions for the characters at `scale` pixels per
// point. Uses no toolkit context, so it may run on any thread.
void build_atlas(ImFontAtlas& atlas, const FontDefinitions& definitions, const std::set<ImWchar>& chars,
                 std::vector<ImWchar>& ranges, float scale, ImFont* (&out)[kAtlasFonts]) {
    ranges.clear();
    for (ImWchar c : chars) {
        ranges.push_back(c);
        ranges.push_back(c);
    }
    ranges.push_back(0);
    const std::vector<Source> plan = plan_atlas(definitions, scale);

    atlas.Clear();
    // The texture is as tall as its glyphs need, not the next power of two: past 1,024 rows that
    // would double it (a software rasteriser keeps it in the program's memory).
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    for (const Source& s : plan) {
        ImFontConfig cfg;
        // Horizontal oversampling places glyphs at subpixel positions; vertical oversampling would
        // only double the rasterising: text sits on whole pixel rows.
        cfg.OversampleH = s.oversample_h;
        cfg.OversampleV = 1;
        if (s.bytes.empty()) {
            cfg.SizePixels = s.size;
            out[s.slot] = atlas.AddFontDefault(&cfg);
            continue;
        }
        cfg.MergeMode = s.merge;
        cfg.FontNo = static_cast<int>(s.index);
        // The compiled-in bytes are the program's own, and the system faces' stay loaded, for the run.
        cfg.FontDataOwnedByAtlas = lend(s.bytes.data());
        std::snprintf(cfg.Name, sizeof cfg.Name, "%s", s.name.c_str());
        ImFont* added = atlas.AddFontFromMemoryTTF(const_cast<uint8_t*>(s.bytes.data()),
                                                   static_cast<int>(s.bytes.size()), s.size, &cfg, ranges.data());
        if (!s.merge) out[s.slot] = added;
    }
    atlas.Build();
}

}  // namespace

namespace {

bool g_system_cjk = false;  // the system East Asian face is wanted; once wanted, for the run

// Whether a view asks for East Asian characters the atlas lacks: text beyond the interface
// language's own.
bool asks_cjk(const std::set<ImWchar>& have, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += std::max<size_t>(d.len, 1);
        if (d.cp <= 0xFFFF && is_cjk(static_cast<ImWchar>(d.cp)) && !have.contains(static_cast<ImWchar>(d.cp)))
            return true;
    }
    return false;
}

// The definitions for the characters: the interface's, with the faces behind them that the
// characters need.
FontDefinitions definitions_for(const std::set<ImWchar>& chars, bool chinese, bool system_cjk) {
    FontDefinitions definitions = theme::font_definitions(chinese, system_cjk);
    const std::vector<::quirewell::fonts::FacePtr> fallback = fallback_faces_for(chars, definitions);
    theme::add_fallback_faces(definitions, fallback);
    return definitions;
}

}  // namespace

Prebuilt prebuild(const i18n::LangInfo& lang, float scale, std::string_view extra) {
    Prebuilt p;
    p.atlas = std::make_unique<ImFontAtlas>();
    p.scale = std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25f, 8.0f) : 1.0f;
    const i18n::LangInfo* seen = nullptr;
    gather(p.chars, seen, lang, "");
    p.system_cjk = i18n::has_cjk_name(lang.native_name) || asks_cjk(p.chars, extra);
    gather(p.chars, seen, lang, extra);
    p.lang = &lang;
    build_atlas(*p.atlas, definitions_for(p.chars, lang.chinese, p.system_cjk), p.chars, p.ranges, p.scale, p.fonts);
    return p;
}

void adopt(Prebuilt& built) {
    g_chars = std::move(built.chars);
    g_ranges = std::move(built.ranges);
    g_lang = built.lang;
    g_built_scale = built.scale;
    g_built_chinese = built.lang && built.lang->chinese;
    g_pixels_per_point = built.scale;
    g_system_cjk = g_system_cjk || built.system_cjk;
    for (int i = 0; i < kAtlasFonts; ++i) g_fonts[i] = built.fonts[i];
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

bool waiting() { return !g_wanted.empty(); }

bool with_system_cjk() { return g_system_cjk; }

bool ensure(const i18n::LangInfo& lang, std::string_view extra, bool cjk_wanted) {
    std::string wanted = std::exchange(g_wanted, std::string());
    wanted.append(extra);
    const bool system_cjk =
        g_system_cjk || cjk_wanted || i18n::has_cjk_name(lang.native_name) || asks_cjk(g_chars, wanted);
    const bool added = gather(g_chars, g_lang, lang, wanted);
    if (!added && g_fonts[0] && g_built_scale == g_pixels_per_point && g_built_chinese == lang.chinese &&
        g_system_cjk == system_cjk)
        return false;
    g_built_scale = g_pixels_per_point;
    g_built_chinese = lang.chinese;
    g_system_cjk = system_cjk;
    ImGuiIO& io = ImGui::GetIO();
    g_stack.clear();
    build_atlas(*io.Fonts, definitions_for(g_chars, lang.chinese, system_cjk), g_chars, g_ranges, g_pixels_per_point,
                g_fonts);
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

bool covers(Family family, std::string_view text) {
    const ImFont* font = g_fonts[static_cast<int>(family)];
    if (!font) return false;
    for (size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += std::max<size_t>(d.len, 1);
        if (d.cp > 0xFFFF || !font->FindGlyphNoFallback(static_cast<ImWchar>(d.cp))) return false;
    }
    return true;
}

ImFont* face(Family family) {
    ImFont* font = g_fonts[static_cast<int>(family)];
    return font ? font : ImGui::GetFont();
}

float default_points() {
    const ImFont* font = g_fonts[static_cast<int>(Family::proportional)];
    if (!font || g_built_scale <= 0) return kBaseSize;
    // The font's own scale: the one under the first push of it, while a size is pushed over it.
    float scale = font->Scale;
    for (const auto& [pushed, under] : g_stack)
        if (pushed == font) {
            scale = under;
            break;
        }
    return font->FontSize * scale / g_built_scale;
}

void push(Family family, float size) {
    // Of the two proportional fonts, the one made nearer the size.
    int slot = static_cast<int>(family);
    if (family == Family::proportional && size * size > theme::kBodyText.points * kBaseSize &&
        g_fonts[kProportionalAtBase])
        slot = kProportionalAtBase;
    ImFont* font = g_fonts[slot];
    const float made_at = font ? slot_points(slot) : kBaseSize;
    if (!font) font = ImGui::GetFont();
    g_stack.emplace_back(font, font->Scale);
    font->Scale = size / made_at;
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

namespace quirewell::interface::theme {

fonts::FontDefinitions font_definitions(bool chinese_first, bool with_system_cjk) {
    using fonts::FontFamily;
    fonts::FontDefinitions d = fonts::detail::toolkit_default();
    // The compiled-in faces by their files' labels, under the names they are registered by.
    constexpr std::pair<std::string_view, std::string_view> kFaces[] = {{"Inter Regular", "Inter"},
                                                                        {"Inter Medium", "InterMedium"},
                                                                        {"Inter SemiBold", "InterSemiBold"},
                                                                        {"Source Sans 3 Regular", "SourceSans"},
                                                                        {"JetBrains Mono Regular", "Mono"}};
    for (const auto& [label, name] : kFaces)
        for (const auto& file : ::quirewell::fonts::compiled::builtin_files())
            if (file.label == label) fonts::detail::register_face(d, std::string(name), {file.bytes, 0});
    if (auto* proportional = d.family(fonts::kProportional)) {
        proportional->insert(proportional->begin(), "Inter");
        proportional->push_back("SourceSans");
    }
    if (auto* monospace = d.family(fonts::kMonospace)) monospace->insert(monospace->begin(), "Mono");
    d.families.emplace_back(fonts::font_family(fonts::Family::medium),
                            std::vector<std::string>{"InterMedium", "Inter", "SourceSans"});
    d.families.emplace_back(fonts::font_family(fonts::Family::semibold),
                            std::vector<std::string>{"InterSemiBold", "Inter", "SourceSans"});
    // The East Asian faces behind all four families, then the system one when it is asked for
    // and found.
    for (const fonts::detail::CjkFace& face : fonts::detail::cjk_faces(chinese_first, with_system_cjk))
        fonts::detail::add_fallback_face(d, face.name, {face.bytes, face.index});
    return d;
}

void add_fallback_faces(fonts::FontDefinitions& definitions, std::span<const ::quirewell::fonts::FacePtr> faces) {
    for (const auto& face : faces) {
        const std::string name = "fallback " + face->family + " " + face->style + " " + std::to_string(face->index);
        fonts::detail::add_fallback_face(definitions, name, {face->data.bytes(), face->index});
    }
}

}  // namespace quirewell::interface::theme

namespace quirewell::interface::theme::system_cjk_font {

const std::optional<::quirewell::fonts::ui_fallback::SystemUiFont>& ZH() {
    static const auto value = fonts::search_system_cjk(true);
    return value;
}

const std::optional<::quirewell::fonts::ui_fallback::SystemUiFont>& OTHER() {
    static const auto value = fonts::search_system_cjk(false);
    return value;
}

}  // namespace quirewell::interface::theme::system_cjk_font
