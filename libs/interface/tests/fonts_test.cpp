// Interface fonts pushed at a size: the size holds until the matching pop, and after the pop the
// text goes on at the size underneath, also when the pushed family is the one underneath.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/utf8.hpp"
#include "engine/session.hpp"
#include "fonts/fontdb.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fallback_faces.hpp"
#include "interface/chrome/fallback_faces_internal.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/fonts_internal.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/text_paint.hpp"
#include "interface/chrome/text_paint_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

struct Frame {
    explicit Frame(float pixels_per_point = 1.0f) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no window positions left behind
        fonts::set_pixels_per_point(pixels_per_point);
        fonts::ensure(i18n::english(), "");
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
        ImGui::NewFrame();
        ImGui::Begin("fonts");
    }
    ~Frame() {
        ImGui::End();
        ImGui::EndFrame();
        fonts::forget();
        ImGui::DestroyContext();
    }
};

TEST(InterfaceFonts, PopReturnsToTheSizeUnderneath) {
    Frame f;
    const float base = ImGui::GetFontSize();
    ASSERT_GT(base, 0);
    for (fonts::Family family : {fonts::Family::proportional, fonts::Family::medium, fonts::Family::semibold}) {
        fonts::push(family, base * 0.8f);
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base * 0.8f);
        fonts::push(family, base * 2);  // nested, same family
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base * 2);
        fonts::pop();
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base * 0.8f);
        fonts::pop();
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base) << "text after the pop is back at the base size";
    }
    fonts::pop();  // one pop too many changes nothing
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), base);
}

// Text and buttons without a size of their own are body text, drawn from glyphs made at that size
// (not scaled from another) on a plain and a doubled display; a pushed size is the size pushed.
TEST(InterfaceFonts, TextWithoutASizeIsBodyTextMadeAtThatSize) {
    for (const float pixels_per_point : {1.0f, 2.0f}) {
        SCOPED_TRACE(pixels_per_point);
        Frame f(pixels_per_point);
        const float body = theme::kBodyText.points;
        ASSERT_EQ(body, 12.5f);
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), body);
        EXPECT_FLOAT_EQ(fonts::default_points(), body) << "what the window reports to scripts";
        ImFont* font = ImGui::GetFont();
        EXPECT_EQ(font, fonts::face(fonts::Family::proportional));
        EXPECT_FLOAT_EQ(font->FontSize, body * pixels_per_point) << "the glyphs are made at the body size";
        EXPECT_FLOAT_EQ(font->Scale, 1.0f);
        // A button is its text's height and the inner space above and below it.
        ASSERT_EQ(theme::kButtonText, theme::kBodyText);
        ImGui::Button("Body");
        EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, body + 2 * ImGui::GetStyle().FramePadding.y);
        const float wide = ImGui::CalcTextSize("Quirewell body text").x;
        struct Pushed {
            fonts::Family family;
            float points;
        };
        const Pushed sizes[] = {
            {fonts::Family::proportional, 13.0f},
            {fonts::Family::proportional, theme::kSmallText.points},
            {fonts::Family::semibold, theme::kHeadingText.points},
            {fonts::Family::medium, 13.0f},
            {fonts::Family::monospace, 13.0f},
        };
        for (const Pushed& p : sizes) {
            fonts::push(p.family, p.points);
            EXPECT_FLOAT_EQ(ImGui::GetFontSize(), p.points) << static_cast<int>(p.family);
            EXPECT_FLOAT_EQ(fonts::default_points(), body) << "a pushed size is not the default";
            if (p.family != fonts::Family::proportional) {
                EXPECT_EQ(ImGui::GetFont(), fonts::face(p.family));
            }
            // Text pushed at the size the families are made at is drawn unscaled too.
            if (p.points == 13.0f) {
                EXPECT_FLOAT_EQ(ImGui::GetFont()->FontSize, 13.0f * pixels_per_point) << static_cast<int>(p.family);
                EXPECT_FLOAT_EQ(ImGui::GetFont()->Scale, 1.0f) << static_cast<int>(p.family);
            }
            fonts::pop();
        }
        // The proportional family at 13 points is the same faces as the body text.
        fonts::push(fonts::Family::proportional, 13.0f);
        ImFont* at_13 = ImGui::GetFont();
        fonts::pop();
        ASSERT_NE(at_13, font);
        EXPECT_EQ(std::string(at_13->ConfigData->Name), std::string(font->ConfigData->Name));
        EXPECT_EQ(at_13->ConfigDataCount, font->ConfigDataCount);
        fonts::push(fonts::Family::proportional, body);
        EXPECT_FLOAT_EQ(ImGui::CalcTextSize("Quirewell body text").x, wide) << "the body size pushed is the default";
        fonts::pop();
        fonts::push(fonts::Family::proportional, 2 * body);
        EXPECT_NEAR(ImGui::CalcTextSize("Quirewell body text").x, 2 * wide, 2.0f);  // widths are whole points
        fonts::pop();
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), body);
    }
}

// Text in a script the interface faces lack (Thai, Devanagari, Arabic) is drawn with a system face
// that has it, not with the toolkit's "?" stand-in; the faces come in only when such text is shown.
TEST(InterfaceFonts, ScriptsOfShownTextAreDrawnWithSystemFaces) {
    const char32_t samples[] = {U'\u0E20', U'\u0939', U'\u0639'};  // ภ, ह, ع
    {
        Frame f;
        for (char32_t c : samples)
            EXPECT_EQ(ImGui::GetFont()->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << "not in the atlas before any text needs it";
    }
    ImGui::CreateContext();
    fonts::set_pixels_per_point(1.0f);
    fonts::ensure(i18n::english(),
                  "\u0E20\u0E32\u0E29\u0E32 \u0939\u093F\u0928\u094D\u0926\u0940 \u0639\u0631\u0628\u064A");
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    // Behind the interface's own and East Asian faces, each system face is registered under
    // "fallback", its family, its style and its place in its file.
    std::vector<std::string> fallback;
    for (const ImFontConfig& cfg : ImGui::GetIO().Fonts->ConfigData)
        if (cfg.DstFont == font && std::string_view(cfg.Name).starts_with("fallback ")) fallback.push_back(cfg.Name);
    EXPECT_GE(fallback.size(), 3u) << "a face for each of the three scripts";
    for (const std::string& name : fallback) {
        if (name.size() + 1 >= sizeof(ImFontConfig::Name)) continue;  // cut to the toolkit's room for a name
        const std::string place = name.substr(name.rfind(' ') + 1);
        EXPECT_TRUE(!place.empty() && place.find_first_not_of("0123456789") == std::string::npos) << name;
    }
    for (char32_t c : samples) {
        const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(g, nullptr) << std::hex << uint32_t(c);
        EXPECT_TRUE(g->Visible) << "the glyph has ink: " << std::hex << uint32_t(c);
        EXPECT_GT(g->AdvanceX, 0) << std::hex << uint32_t(c);
    }
    fonts::forget();
    ImGui::DestroyContext();
}

// The definitions: the toolkit's faces and the five compiled-in ones, the four families in their
// order with the East Asian faces behind each (the Chinese one first for a Chinese interface), and
// the system face only when asked for.
TEST(InterfaceFonts, TheDefinitionsListTheFacesOfEachFamily) {
    using V = std::vector<std::string>;
    const fonts::FontDefinitions toolkit = fonts::detail::toolkit_default();
    const V defaults = *toolkit.family(fonts::kProportional);
    ASSERT_FALSE(defaults.empty());
    const V mono_defaults = *toolkit.family(fonts::kMonospace);
    const auto cat = [](std::initializer_list<V> parts) {
        V out;
        for (const V& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese);
        const fonts::FontDefinitions d = theme::font_definitions(chinese, false);
        const V east = chinese ? V{"Noto Sans CJK SC Regular", "BIZ UDPGothic Regular"}
                               : V{"BIZ UDPGothic Regular", "Noto Sans CJK SC Regular"};
        ASSERT_EQ(d.families.size(), 4u);
        EXPECT_EQ(*d.family(fonts::kProportional), cat({{"Inter"}, defaults, {"SourceSans"}, east}));
        EXPECT_EQ(*d.family(fonts::kMonospace), cat({{"Mono"}, mono_defaults, east}));
        EXPECT_EQ(*d.family(fonts::font_family(fonts::Family::medium)),
                  cat({{"InterMedium", "Inter", "SourceSans"}, east}));
        EXPECT_EQ(*d.family(fonts::font_family(fonts::Family::semibold)),
                  cat({{"InterSemiBold", "Inter", "SourceSans"}, east}));
        V registered;
        for (const auto& [name, data] : d.font_data) {
            registered.push_back(name);
            EXPECT_FALSE(data.bytes.empty()) << name;
            EXPECT_FALSE(name.starts_with("system ")) << name;
        }
        EXPECT_EQ(V(registered.begin() + static_cast<std::ptrdiff_t>(toolkit.font_data.size()), registered.end()),
                  cat({{"Inter", "InterMedium", "InterSemiBold", "SourceSans", "Mono"}, east}))
            << "the toolkit's, the five and the East Asian faces";
        // The compiled-in faces are the program's own bytes, not copies.
        EXPECT_EQ(d.data("Inter")->bytes.data(), theme::font_definitions(chinese, false).data("Inter")->bytes.data());
    }
    // The system face is asked for but none is needed: every character has a compiled-in glyph.
    for (const auto& [name, data] : theme::font_definitions(false, true).font_data)
        EXPECT_FALSE(name.starts_with("system ")) << name;
}

// The system East Asian face is wanted for an interface language whose name is East Asian, or
// when shown text has East Asian characters the atlas lacks; not for English with a Latin title.
TEST(InterfaceFonts, TheSystemEastAsianFaceIsWantedForEastAsianText) {
    // Language, shown text, wanted.
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"en", "Document1", false},     {"de", "", false},     {"ja", "", true},
        {"zh-hans", "", true},          {"zh-hant", "", true}, {"en", "\u65B0\u3057\u3044\u6587\u66F8", true},
        {"en", "\u00C9t\u00E9", false},
    };
    for (const auto& [code, shown, wanted] : cases) {
        const std::optional<i18n::Lang> lang = i18n::Lang::from_code(code);
        ASSERT_TRUE(lang) << code;
        EXPECT_EQ(fonts::prebuild(*lang, 1.0f, shown).system_cjk, wanted) << code << " " << shown;
    }
}

// Fallback faces join the tail of every family, the monospace one included, under "fallback",
// family, style and place; one added again under the same name replaces the registered face and
// joins the families a second time.
TEST(InterfaceFonts, FallbackFacesJoinEveryFamily) {
    auto db = ::quirewell::fonts::FontDb::with_font_dirs({"/usr/share/fonts"});
    const std::vector<::quirewell::fonts::FacePtr> thai =
        theme::detail::faces_needed("\u0E44\u0E17\u0E22", {}, nullptr, db.get());
    ASSERT_EQ(thai.size(), 1u);
    fonts::FontDefinitions d = theme::font_definitions(false, false);
    const size_t registered = d.font_data.size();
    theme::add_fallback_faces(d, thai);
    const std::string name =
        "fallback " + thai[0]->family + " " + thai[0]->style + " " + std::to_string(thai[0]->index);
    ASSERT_NE(d.data(name), nullptr) << name;
    EXPECT_EQ(d.data(name)->bytes.data(), thai[0]->data.bytes().data());
    EXPECT_EQ(d.font_data.size(), registered + 1);
    const fonts::FontFamily families[] = {fonts::kProportional, fonts::kMonospace,
                                          fonts::font_family(fonts::Family::medium),
                                          fonts::font_family(fonts::Family::semibold)};
    for (const fonts::FontFamily& family : families) EXPECT_EQ(d.family(family)->back(), name) << family.name;
    theme::add_fallback_faces(d, thai);
    EXPECT_EQ(d.font_data.size(), registered + 1) << "registered once";
    for (const fonts::FontFamily& family : families)
        EXPECT_EQ(std::count(d.family(family)->begin(), d.family(family)->end(), name), 2) << family.name;
    // Definitions without a medium family get no such family.
    fonts::FontDefinitions toolkit = fonts::detail::toolkit_default();
    theme::add_fallback_faces(toolkit, thai);
    EXPECT_EQ(toolkit.families.size(), 2u);
    EXPECT_EQ(toolkit.family(fonts::kProportional)->back(), name);
    EXPECT_EQ(toolkit.family(fonts::kMonospace)->back(), name);
}

// With English in the interface the atlas draws the four families with the definitions' faces,
// in their order (the proportional one a second time, at another size), and no system East Asian
// face is among them.
TEST(InterfaceFonts, TheAtlasDrawsTheFamiliesOfTheDefinitions) {
    Frame f;
    std::vector<std::vector<std::string>> families;
    for (const ImFontConfig& cfg : ImGui::GetIO().Fonts->ConfigData) {
        if (!cfg.MergeMode) families.emplace_back();
        families.back().push_back(cfg.Name);
        EXPECT_FALSE(std::string_view(cfg.Name).starts_with("system ")) << cfg.Name;
    }
    ASSERT_EQ(families.size(), 5u) << "the four, then the proportional one at the toolkit's own size";
    EXPECT_EQ(families[4], families[0]);
    const fonts::FontDefinitions d = theme::font_definitions(false, false);
    for (int i = 0; i < fonts::kFamilies; ++i) {
        const std::vector<std::string>& names = *d.family(fonts::font_family(static_cast<fonts::Family>(i)));
        ASSERT_GE(families[i].size(), names.size()) << i;
        EXPECT_EQ(std::vector<std::string>(families[i].begin(), families[i].begin() + names.size()), names) << i;
    }
    // Each family draws Latin text with its own face: a monospace "i" is as wide as an "M".
    for (int i = 0; i < fonts::kFamilies; ++i)
        EXPECT_NE(fonts::face(static_cast<fonts::Family>(i))->FindGlyphNoFallback('A'), nullptr) << i;
    ImFont* mono = fonts::face(fonts::Family::monospace);
    EXPECT_EQ(mono->FindGlyph('i')->AdvanceX, mono->FindGlyph('M')->AdvanceX);
    ImFont* plain = fonts::face(fonts::Family::proportional);
    EXPECT_LT(plain->FindGlyph('i')->AdvanceX, plain->FindGlyph('M')->AdvanceX);
    EXPECT_TRUE(fonts::covers(fonts::Family::proportional, "\u0436"));
    // The symbols the interface draws have glyphs, from the faces behind when Inter lacks them.
    for (ImWchar c : {0x2713, 0x2318, 0x25BE, 0x2261, 0x2190})
        EXPECT_NE(plain->FindGlyphNoFallback(c), nullptr) << std::hex << c;
}

// The atlas texture is as tall as the glyphs it holds need (not rounded up to a power of two,
// which past 1,024 rows doubles it), and every glyph lies inside it.
TEST(InterfaceFonts, TheAtlasIsAsTallAsItsGlyphs) {
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        const fonts::Prebuilt built = fonts::prebuild(*i18n::Lang::from_code("en"), scale, "Document1");
        const ImFontAtlas& atlas = *built.atlas;
        ASSERT_GT(atlas.TexHeight, 0) << scale;
        int bottom = 0;  // the row below the lowest glyph or reserved rectangle
        for (const ImFont* font : atlas.Fonts)
            for (const ImFontGlyph& g : font->Glyphs) {
                EXPECT_LE(g.V1, 1.0f) << scale;
                bottom = std::max(bottom, static_cast<int>(std::lround(g.V1 * float(atlas.TexHeight))));
            }
        for (const ImFontAtlasCustomRect& r : atlas.CustomRects) bottom = std::max(bottom, r.Y + r.Height);
        EXPECT_LE(atlas.TexHeight, bottom + atlas.TexGlyphPadding + 1) << scale;
    }
}

// The width of a line measured in the current toolkit context.
float width_of(std::string_view text, theme::FontId font, float tracking) {
    return theme::text_width(ImGui::GetCurrentContext(), text, font, IM_COL32_BLACK, tracking);
}

// Tracked text: a tracking too small to see paints plain text; any other adds after every
// character; an empty text is 0 wide; the anchor places the box's corner at the position.
TEST(InterfaceFonts, TrackedTextIsMeasuredAndPlacedByItsAnchor) {
    Frame f;
    const theme::FontId font = theme::semibold(12.5f);
    const float plain = width_of("Document1", font, 0);
    ASSERT_GT(plain, 0);
    EXPECT_EQ(width_of("Document1", font, 0.0000005f), plain);
    EXPECT_NEAR(width_of("Document1", font, 0.5f), plain + 9 * 0.5f, 0.01);
    EXPECT_NEAR(width_of("Document1", font, -0.15f), plain - 9 * 0.15f, 0.01);
    EXPECT_GT(width_of("Document1", font, 0.000002f), plain);
    for (fonts::Family family : {fonts::Family::proportional, fonts::Family::monospace})
        EXPECT_EQ(width_of("", {family, 11}, 0.2f), 0) << static_cast<int>(family);
    // Measured in another context, the current one stays current.
    ImGuiContext* const current = ImGui::GetCurrentContext();
    ImGuiContext* const other = ImGui::CreateContext(ImGui::GetIO().Fonts);
    ImGui::SetCurrentContext(current);
    EXPECT_EQ(theme::text_width(other, "Document1", font, IM_COL32_BLACK, 0.5f), width_of("Document1", font, 0.5f));
    EXPECT_EQ(ImGui::GetCurrentContext(), current);
    ImGui::DestroyContext(other);
    ImGui::SetCurrentContext(current);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(ImVec2(0, 0), ImVec2(800, 600));
    struct Case {
        theme::Anchor anchor;
        float tracking;
        ImVec2 min, max;  // of the box, for a line `w` wide and 12.5 high at (100, 50)
    };
    const float w = width_of("Document1", font, -0.15f);
    const Case cases[] = {
        {{theme::Horizontal::right, theme::Vertical::bottom}, -0.15f, {100 - w, 37.5f}, {100, 50}},
        {{theme::Horizontal::left, theme::Vertical::top}, -0.15f, {100, 50}, {100 + w, 62.5f}},
        {{theme::Horizontal::centre, theme::Vertical::centre}, -0.15f, {100 - w / 2, 43.75f}, {100 + w / 2, 56.25f}},
        {{theme::Horizontal::right, theme::Vertical::bottom}, 0, {100 - plain, 37.5f}, {100, 50}},
    };
    for (const Case& c : cases) {
        const int before = dl->VtxBuffer.Size;
        const ImRect box = theme::paint_text(dl, c.anchor, ImVec2(100, 50), "Document1", font, 0xFF000000, c.tracking);
        EXPECT_NEAR(box.Min.x, c.min.x, 0.001);
        EXPECT_NEAR(box.Min.y, c.min.y, 0.001);
        EXPECT_NEAR(box.Max.x, c.max.x, 0.001);
        EXPECT_NEAR(box.Max.y, c.max.y, 0.001);
        EXPECT_EQ(dl->VtxBuffer.Size - before, 9 * 4) << "a quad for each letter";
    }
    dl->PopClipRect();
}

// A line fitted to a width is measured as it is painted: a title whose plain width is too wide
// but whose tracked width fits stays whole; a narrower width keeps the longest start that fits
// with "…", cut between characters.
TEST(InterfaceFonts, ALineIsFittedAsItIsPainted) {
    Frame f;
    const theme::FontId font = theme::semibold(12.5f);
    const std::string title = "Quarterly report for the board \u2014 Edited";
    const float tracked = width_of(title, font, -0.15f), plain = width_of(title, font, 0);
    ASSERT_LT(tracked + 1, plain);
    EXPECT_EQ(theme::fit_text(title, font, -0.15f, tracked + 0.5f), title);
    const std::string cut = theme::fit_text(title, font, -0.15f, tracked - 20);
    ASSERT_TRUE(cut.ends_with("\u2026")) << cut;
    EXPECT_LE(width_of(cut, font, -0.15f), tracked - 20);
    const std::string start = cut.substr(0, cut.size() - 3);
    EXPECT_TRUE(title.starts_with(start)) << cut;
    const std::string longer = title.substr(0, start.size() + 1) + "\u2026";
    EXPECT_GT(width_of(longer, font, -0.15f), tracked - 20) << "the longest start that fits";
    EXPECT_EQ(theme::fit_text("\u00E9\u00E9\u00E9\u00E9", font, -0.15f, width_of("\u00E9\u2026", font, -0.15f)),
              "\u00E9\u2026")
        << "cut between characters";
    EXPECT_EQ(theme::fit_text(title, font, -0.15f, 1), "\u2026");
}

// A cut line loses whole characters from its end, one at a time, and stops at the first start
// that fits with "…": a shorter start is not tried while a longer one fits, even where a measure
// (a kerning pair, say) makes some shorter start wider.
TEST(InterfaceFonts, ACutLineLosesItsLastCharactersOneAtATime) {
    std::vector<std::string> measured;
    const auto measure = [&](const std::string& t) {
        measured.push_back(t);
        float chars = 0;
        for (const char c : t) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
        return t == "abc\u2026" ? 100.0f : chars;
    };
    EXPECT_EQ(theme::fit_measured("abcdef", 5, measure), "abcd\u2026");
    EXPECT_EQ(measured, (std::vector<std::string>{"abcdef", "abcdef\u2026", "abcde\u2026", "abcd\u2026"}));
    measured.clear();
    EXPECT_EQ(theme::fit_measured("\u00E9\u00E9\u00E9", 0, measure), "\u2026") << "nothing fits: the ellipsis alone";
    EXPECT_EQ(measured.back(), "\u00E9\u2026") << "characters go whole, never part of one";
}

// Which faces a text needs beyond the current ones.
TEST(InterfaceFallbackFaces, FacesForText) {
    using ::quirewell::fonts::FacePtr;
    using theme::detail::SkipChar;
    auto db = ::quirewell::fonts::FontDb::with_font_dirs({"/usr/share/fonts"});
    EXPECT_TRUE(theme::detail::faces_needed("Report 2024 final", {}, nullptr, db.get()).empty());
    EXPECT_EQ(db->face_count(), ::quirewell::fonts::FontDb::with_font_dirs({})->face_count())
        << "Latin text loads nothing";

    // Two Devanagari characters one face draws: that face once; with it in the list, nothing.
    const std::vector<FacePtr> deva = theme::detail::faces_needed("\u0915\u0916", {}, nullptr, db.get());
    ASSERT_EQ(deva.size(), 1u);
    EXPECT_TRUE(deva[0]->covers(U'\u0915') && deva[0]->covers(U'\u0916'));
    EXPECT_TRUE(theme::detail::faces_needed("\u0915\u0916", deva, nullptr, db.get()).empty());

    // A caption of Han characters only is left to the East Asian caption faces.
    EXPECT_TRUE(theme::detail::faces_needed("\u6587\u66F8", {}, theme::caption_char_covered, db.get()).empty());
    EXPECT_FALSE(theme::detail::faces_needed("\u6587\u66F8", {}, nullptr, db.get()).empty());
    // A Thai caption: the face proposed for its first Thai character.
    const std::vector<FacePtr> thai =
        theme::detail::faces_needed("Plan \u0E44\u0E17\u0E22", deva, theme::caption_char_covered, db.get());
    ASSERT_EQ(thai.size(), 1u);
    EXPECT_EQ(thai[0]->id, db->fallback_styled(U'\u0E44', 0, false, false)->id);
    EXPECT_LE(thai[0]->data.size(), 16u * 1024 * 1024);

    // Symbols only a colour emoji face draws are left out: it has no outlines for the atlas.
    std::string emoji;
    for (const char32_t c : {U'\u231A', U'\u23F0', U'\u2705', U'\u274C', U'\u2B50', U'\u2614'})
        if (const FacePtr f = db->fallback_styled(c, 0, false, false); f && ::quirewell::fonts::is_colour_emoji(*f))
            base::utf8::append(emoji, c);
    ASSERT_FALSE(emoji.empty()) << "no symbol here that only a colour emoji face draws: the case is not tried";
    for (const SkipChar skip : {SkipChar{nullptr}, SkipChar{theme::caption_char_covered}}) {
        const std::vector<FacePtr> found = theme::detail::faces_needed(emoji, {}, skip, db.get());
        EXPECT_TRUE(std::none_of(found.begin(), found.end(),
                                 [](const FacePtr& f) { return ::quirewell::fonts::is_colour_emoji(*f); }));
    }
}

TEST(InterfaceFallbackFaces, CaptionRanges) {
    struct Case {
        char32_t c;
        bool covered;
    } cases[] = {{0x2E7F, false}, {0x2E80, true},   {0x2FDF, true},  {0x2FE0, false}, {0x3000, true},   {0x33FF, true},
                 {0x4DBF, true},  {0x4DC0, false},  {0x4E00, true},  {0x9FFF, true},  {0xA000, false},  {0xAC00, true},
                 {0xD7AF, true},  {0xD7B0, false},  {0xF900, true},  {0xFAFF, true},  {0xFE30, true},   {0xFE4F, true},
                 {0xFE50, false}, {0xFF00, true},   {0xFFEF, true},  {0xFFF0, false}, {0x1FFFF, false}, {0x20000, true},
                 {0x3FFFF, true}, {0x40000, false}, {0x0E01, false}, {0x0041, false}};
    for (const Case& k : cases) EXPECT_EQ(theme::caption_char_covered(k.c), k.covered) << std::hex << uint32_t(k.c);
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

// A document whose name holds an East Asian character asks for the East Asian interface faces,
// for the rest of the run; other scripts ask for nothing.
TEST(InterfaceFonts, ADocumentNamedInAnEastAsianScriptWantsTheEastAsianFaces) {
    const ToolkitContext toolkit;
    struct Case {
        const char* path;
        bool wanted;
    };
    const Case cases[] = {
        {"/tmp/Report.docx", false},
        {"/tmp/\u0E44\u0E17\u0E22.docx", false},  // Thai
        {"/tmp/\u5831\u544A.docx", true},         // ideographs
        {"/tmp/\uBCF4\uACE0\uC11C.docx", true},   // Hangul syllables
        {"/tmp/\uFF21\uFF22.docx", true},         // full-width forms
        {"/tmp/\U00020000 notes.docx", true},     // an ideograph beyond the first plane
        {"/tmp/\u3042\u3044.docx", true},         // kana, among the symbols and kana row
    };
    for (const Case& c : cases) {
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
        app.session->path = c.path;
        EXPECT_FALSE(app.fonts_installed);
        (void)app.prepare_fonts();
        EXPECT_EQ(app.cjk_wanted, c.wanted) << c.path;
        EXPECT_TRUE(app.fonts_installed);
        EXPECT_FALSE(app.fonts_chinese) << "an English interface";
        EXPECT_TRUE(app.fonts_cjk || !c.wanted) << c.path << ": installed with the East Asian faces";
        app.session->path = "/tmp/Report.docx";
        (void)app.prepare_fonts();
        EXPECT_EQ(app.cjk_wanted, c.wanted) << c.path << ": once wanted, for the rest of the run";
    }
}

}  // namespace
}  // namespace quirewell::interface
