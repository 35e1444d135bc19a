// Interface fonts pushed at a size: the size holds until the matching pop, and after the pop the
// text goes on at the size underneath, also when the pushed family is the one underneath.
#include <gtest/gtest.h>

#include <imgui.h>

#include "fonts/fontdb.hpp"
#include "interface/chrome/fallback_faces.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface {
namespace {

struct Frame {
    Frame() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no window positions left behind
        fonts::set_pixels_per_point(1.0f);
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
    for (char32_t c : samples) {
        const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(g, nullptr) << std::hex << uint32_t(c);
        EXPECT_TRUE(g->Visible) << "the glyph has ink: " << std::hex << uint32_t(c);
        EXPECT_GT(g->AdvanceX, 0) << std::hex << uint32_t(c);
    }
    fonts::forget();
    ImGui::DestroyContext();
}

// Which faces a text needs beyond the current ones.
TEST(InterfaceFallbackFaces, FacesForText) {
    using ::quirewell::fonts::FacePtr;
    auto db = ::quirewell::fonts::FontDb::with_font_dirs({"/usr/share/fonts"});
    EXPECT_TRUE(theme::faces_for_preedit("Report 2024 final", {}, theme::SkipRule::none, db.get()).empty());
    EXPECT_EQ(db->face_count(), ::quirewell::fonts::FontDb::with_font_dirs({})->face_count())
        << "Latin text loads nothing";

    // Two Devanagari characters one face draws: that face once; with it in the list, nothing.
    const std::vector<FacePtr> deva = theme::faces_for_preedit("\u0915\u0916", {}, theme::SkipRule::none, db.get());
    ASSERT_EQ(deva.size(), 1u);
    EXPECT_TRUE(deva[0]->covers(U'\u0915') && deva[0]->covers(U'\u0916'));
    EXPECT_TRUE(theme::faces_for_preedit("\u0915\u0916", deva, theme::SkipRule::none, db.get()).empty());

    // A caption of Han characters only is left to the East Asian caption faces.
    EXPECT_TRUE(theme::faces_for_preedit("\u6587\u66F8", {}, theme::SkipRule::caption, db.get()).empty());
    EXPECT_FALSE(theme::faces_for_preedit("\u6587\u66F8", {}, theme::SkipRule::none, db.get()).empty());
    // A Thai caption: the face proposed for its first Thai character.
    const std::vector<FacePtr> thai =
        theme::faces_for_preedit("Plan \u0E44\u0E17\u0E22", deva, theme::SkipRule::caption, db.get());
    ASSERT_EQ(thai.size(), 1u);
    EXPECT_EQ(thai[0]->id, db->fallback_styled(U'\u0E44', 0, false, false)->id);
    EXPECT_LE(thai[0]->data.size(), theme::kMaxFallbackFaceBytes);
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
