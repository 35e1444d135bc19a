// The widget kit driven through the toolkit without a window: which names the combo box matches
// and what its typing, arrow keys, Enter and Escape commit; what the split button's parts run,
// open and paint.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "fonts/fontdb.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/host.hpp"
#include "interface/previews/font_previews.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/widgets.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace widget_kit_test {

using widgets::font_matches;

TEST(ComboBox, FontNamesMatchExactlyThenByTheirStartThenAnywhere) {
    const std::vector<std::string> names{"Arial Black", "Segoe UI", "Arial", "Calibri Arial"};
    using V = std::vector<std::size_t>;
    EXPECT_EQ(font_matches("ari", names), (V{0, 2, 3})) << "prefixes in list order, then contained";
    EXPECT_EQ(font_matches(" ARIAL ", names), (V{2, 0, 3})) << "trimmed and lower-cased: the exact one first";
    EXPECT_EQ(font_matches(" \t", names), (V{0, 1, 2, 3})) << "a blank query lists every name";
    EXPECT_EQ(font_matches("ui", names), (V{1}));
    EXPECT_EQ(font_matches("Times", names), V{});
    EXPECT_EQ(font_matches("ari", {}), V{});
    EXPECT_EQ(font_matches("\xC3\x89L", {"\xC3\xA9l\xC3\xA9gant", "Elegant"}), V{0}) << "lower case beyond ASCII";
}

// One toolkit context with its font atlas built, in which frames holding one combo run.
class Frames {
public:
    Frames() = default;
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;

    // Runs one frame drawing `body` in a window at (10, 10); `before` sets this frame's input first.
    void run(const std::function<void()>& body, const std::function<void(ImGuiIO&)>& before = {}) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        if (before) before(io);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(400, 100));
        ImGui::Begin("host");
        body();
        ImGui::End();
        ImGui::Render();
        for (bool& k : io.KeysDown) k = false;
        io.MouseDown[0] = io.MouseDown[1] = false;
    }
    // Runs one frame with the combo; its result.
    std::optional<std::string> frame(const std::string& current, bool fonts,
                                     const std::function<void(ImGuiIO&)>& before = {}) {
        std::optional<std::string> out;
        run([&] { out = widgets::combo_impl("box", current, 187, names, nullptr, fonts); }, before);
        return out;
    }
    // Clicks into the field (a press, then a release) so that it takes the keyboard.
    void focus(const std::string& current, bool fonts) {
        frame(current, fonts);  // lays the field out
        frame(current, fonts, [](ImGuiIO& io) {
            io.MousePos = ImVec2(40, 40);
            io.MouseDown[0] = true;
        });
        frame(current, fonts, [](ImGuiIO& io) { io.MouseDown[0] = false; });
    }
    // Focuses the field and selects its text, so that what is typed next replaces it.
    void clear(const std::string& current, bool fonts) {
        focus(current, fonts);
        frame(current, fonts, [](ImGuiIO& io) {
            io.KeyCtrl = true;
            io.KeysDown[io.KeyMap[ImGuiKey_A]] = true;
        });
        frame(current, fonts, [](ImGuiIO& io) { io.KeyCtrl = false; });
    }
    std::optional<std::string> type(const std::string& current, bool fonts, const char* text) {
        return frame(current, fonts, [&](ImGuiIO& io) { io.AddInputCharactersUTF8(text); });
    }
    std::optional<std::string> key(const std::string& current, bool fonts, ImGuiKey_ k) {
        return frame(current, fonts, [&](ImGuiIO& io) { io.KeysDown[io.KeyMap[k]] = true; });
    }
    std::vector<std::string> names{"Arial Black", "Segoe UI", "Arial", "Calibri Arial"};

private:
    ToolkitContext context_;
};

TEST(ComboBox, EnterCommitsTheHighlightedMatchOrTheTextAsTyped) {
    {
        Frames f;
        f.clear("Segoe UI", true);
        EXPECT_FALSE(f.type("Segoe UI", true, "ari"));
        EXPECT_FALSE(f.key("Segoe UI", true, ImGuiKey_DownArrow)) << "Down moves to the second match";
        EXPECT_EQ(f.key("Segoe UI", true, ImGuiKey_Enter), "Arial");
    }
    {
        Frames f;
        f.clear("Segoe UI", true);
        EXPECT_FALSE(f.type("Segoe UI", true, "ari"));
        EXPECT_FALSE(f.key("Segoe UI", true, ImGuiKey_UpArrow)) << "Up at the first match stays";
        EXPECT_FALSE(f.type("Segoe UI", true, "al b")) << "a change goes back to the first match";
        EXPECT_EQ(f.key("Segoe UI", true, ImGuiKey_Enter), "Arial Black");
    }
    {
        Frames f;
        f.clear("Segoe UI", true);
        EXPECT_FALSE(f.type("Segoe UI", true, "Times New"));
        EXPECT_EQ(f.key("Segoe UI", true, ImGuiKey_Enter), "Times New") << "nothing matches: the typed text";
    }
    {
        Frames f;
        f.clear("Segoe UI", true);
        EXPECT_FALSE(f.type("Segoe UI", true, "  "));
        EXPECT_EQ(f.key("Segoe UI", true, ImGuiKey_Enter), "  ") << "blank: the typed spaces, not the first name";
    }
    {
        Frames f;
        f.clear("12", false);
        EXPECT_FALSE(f.type("12", false, " 10.5 "));
        EXPECT_EQ(f.key("12", false, ImGuiKey_Enter), " 10.5 ") << "a size box gives the text exactly as typed";
    }
}

// Up and Down move through the open filter list and reach nothing drawn after the combo; with the
// list closed (a size box) they pass on.
TEST(ComboBox, TheOpenListTakesUpAndDownFromTheFrame) {
    for (const bool fonts : {true, false}) {
        Frames f;
        f.clear("Segoe UI", fonts);
        EXPECT_FALSE(f.type("Segoe UI", fonts, "ari"));
        bool seen = true;
        f.run(
            [&] {
                (void)widgets::combo_impl("box", "Segoe UI", 187, f.names, nullptr, fonts);
                seen = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow), false);
            },
            [](ImGuiIO& io) { io.KeysDown[io.KeyMap[ImGuiKey_DownArrow]] = true; });
        EXPECT_EQ(seen, !fonts) << (fonts ? "the list took the press" : "no list: the press goes on");
    }
}

TEST(ComboBox, EscapeClosesTheListAndLeavingTheFieldDropsTheTypedText) {
    Frames f;
    f.clear("Segoe UI", true);
    EXPECT_FALSE(f.type("Segoe UI", true, "ari"));
    EXPECT_FALSE(f.key("Segoe UI", true, ImGuiKey_Escape)) << "Escape commits nothing";
    // A press far from the field and the list: the field lets go, and the next frames show the
    // caller's value again; Enter afterwards commits nothing.
    f.frame("Segoe UI", true, [](ImGuiIO& io) {
        io.MousePos = ImVec2(700, 500);
        io.MouseDown[0] = true;
    });
    f.frame("Segoe UI", true);
    EXPECT_FALSE(f.key("Segoe UI", true, ImGuiKey_Enter));
    f.focus("Segoe UI", true);
    f.frame("Segoe UI", true, [](ImGuiIO& io) { io.KeysDown[io.KeyMap[ImGuiKey_End]] = true; });
    EXPECT_FALSE(f.type("Segoe UI", true, "!"));
    EXPECT_EQ(f.key("Segoe UI", true, ImGuiKey_Enter), "Segoe UI!")
        << "the caller's value came back, then was typed on";
}

// Tab out of the field applies what was typed there as Enter does: the highlighted match of a
// font box, the text as typed in a size box; tabbing past the box without typing applies nothing.
TEST(ComboBox, TabAppliesWhatWasTypedAsEnterDoes) {
    {
        Frames f;
        f.clear("Segoe UI", true);
        EXPECT_FALSE(f.type("Segoe UI", true, "ari"));
        EXPECT_FALSE(f.key("Segoe UI", true, ImGuiKey_DownArrow));
        EXPECT_EQ(f.key("Segoe UI", true, ImGuiKey_Tab), "Arial") << "the highlighted match";
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.frame("Arial", true)) << "applied once";
    }
    {
        Frames f;
        f.clear("12", false);
        EXPECT_FALSE(f.type("12", false, "10.5"));
        EXPECT_EQ(f.key("12", false, ImGuiKey_Tab), "10.5") << "a size box: the text as typed";
    }
    for (const bool fonts : {false, true}) {
        Frames f;
        const std::string current = fonts ? "Segoe UI" : "12";
        f.focus(current, fonts);
        EXPECT_FALSE(f.key(current, fonts, ImGuiKey_Tab)) << "nothing typed: nothing applied";
        EXPECT_FALSE(f.frame(current, fonts));
    }
}

// A press and a release of `button` at (x, y), in two frames of `body`.
void click(Frames& f, const std::function<void()>& body, float x, float y, int button = 0) {
    f.run(body, [&](ImGuiIO& io) {
        io.MousePos = ImVec2(x, y);
        io.MouseDown[button] = true;
    });
    f.run(body, [&](ImGuiIO& io) { io.MousePos = ImVec2(x, y); });
}

// Font names in their own faces: white pictures whose alpha is the ink, made a few a frame and
// kept in a bounded cache; a family without a face of its own, or whose face lacks the name's
// characters, is drawn in the compiled-in Source Sans 3, and left to the interface font only
// when that lacks them too.
TEST(FontPreviews, NamesAreRasterisedInTheirFacesAFewAFrameAndTheCacheIsBounded) {
    Frames f;
    TextureHost host;
    font_previews::forget();
    EXPECT_TRUE(font_previews::face_draws("Source Sans 3", "Source Sans 3"));
    EXPECT_FALSE(font_previews::face_draws("Source Sans 3", "\u6E90\u30CE\u89D2")) << "no Japanese in the face";
    EXPECT_FALSE(font_previews::face_draws("No Such Family 42", "No Such Family 42"));

    const font_previews::Preview* p = nullptr;
    const font_previews::Preview* unknown = nullptr;
    const font_previews::Preview* none = nullptr;
    f.run([&] {
        p = font_previews::preview(&host, "Source Sans 3", 13, 160, 2);
        unknown = font_previews::preview(&host, "No Such Family 42", 13, 160, 2);
        none = font_previews::preview(&host, "\u6E90\u30CE\u89D2\u30B4\u30B7\u30C3\u30AF", 13, 160, 2);
    });
    ASSERT_TRUE(p);
    ASSERT_TRUE(unknown) << "drawn in the fallback face";
    EXPECT_NE(unknown->texture, p->texture);
    EXPECT_NEAR(unknown->h, p->h, 0.01) << "in the metrics of Source Sans 3";
    EXPECT_FALSE(none) << "no face draws the name: shown in the interface font";
    ASSERT_EQ(host.textures.size(), 2u);
    const auto& tex = host.textures.at(p->texture);
    EXPECT_EQ(tex.w, 320u) << "160 points at two pixels a point";
    EXPECT_NEAR(p->w, 160, 0.01);
    EXPECT_GT(p->h, 13) << "the face's ascent and descent";
    bool inked = false, white = true;
    for (std::size_t i = 0; i < tex.rgba.size(); i += 4) {
        inked = inked || tex.rgba[i + 3] > 200;
        white = white && tex.rgba[i] == 255 && tex.rgba[i + 1] == 255 && tex.rgba[i + 2] == 255;
    }
    EXPECT_TRUE(inked && white) << "white, the ink in the alpha: the row tints it";
    f.run([&] { EXPECT_EQ(font_previews::preview(&host, "Source Sans 3", 13, 160, 2), p) << "made once"; });
    EXPECT_EQ(host.textures.size(), 2u);

    // A list of 40 names not drawn yet: twelve new ones a frame, the rest asked for again.
    std::vector<std::size_t> made_per_frame;
    const int before = host.repaints;
    for (int frame = 0; frame < 5; ++frame)
        f.run([&] {
            const std::size_t cached = font_previews::counts().cached;
            for (int i = 0; i < 40; ++i) (void)font_previews::preview(&host, "Source Sans 3", 13, 100 + float(i), 2);
            made_per_frame.push_back(font_previews::counts().cached - cached);
        });
    EXPECT_EQ(made_per_frame, (std::vector<std::size_t>{12, 12, 12, 4, 0}));
    EXPECT_GT(host.repaints, before) << "another frame for the names still waiting";

    // However many names pass, the cache keeps its bound and frees what it drops.
    for (int frame = 0; frame * font_previews::kPerFrame < font_previews::kCacheLimit + 40; ++frame)
        f.run([&] {
            for (std::size_t i = 0; i < font_previews::kPerFrame; ++i)
                (void)font_previews::preview(&host, "Source Sans 3", 13,
                                             200 + float(frame * font_previews::kPerFrame + i), 1);
        });
    EXPECT_EQ(font_previews::counts().cached, font_previews::kCacheLimit);
    EXPECT_EQ(host.textures.size(), font_previews::counts().textures);
    font_previews::forget();
}

// Fonts added or removed may give a name another face (a family listed before it was installed
// was drawn in the fallback face): every name is drawn again, and the old pictures are freed.
TEST(FontPreviews, NamesAreDrawnAgainAfterFontsChanged) {
    Frames f;
    TextureHost host;
    font_previews::forget();
    const font_previews::Preview* before = nullptr;
    uint64_t old_texture = 0;
    f.run([&] {
        before = font_previews::preview(&host, "Not Installed Yet 7", 13, 160, 2);
        ASSERT_TRUE(before);
        old_texture = before->texture;
    });
    f.run([&] { EXPECT_EQ(font_previews::preview(&host, "Not Installed Yet 7", 13, 160, 2), before) << "kept"; });
    ASSERT_EQ(host.textures.size(), 1u);

    quirewell::fonts::FontDb::global().fonts_changed();
    const font_previews::Preview* after = nullptr;
    f.run([&] { after = font_previews::preview(&host, "Not Installed Yet 7", 13, 160, 2); });
    ASSERT_TRUE(after);
    EXPECT_EQ(host.textures.count(old_texture), 0u) << "the old picture is freed";
    EXPECT_EQ(host.textures.size(), 1u);
    EXPECT_EQ(host.unknown_destroyed, 0);
    EXPECT_EQ(font_previews::counts().cached, 1u);
    font_previews::forget();
}

TEST(SplitButton, TheMainPartRunsItsCommandAndTheArrowOpensAndClosesTheMenu) {
    Frames f;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), PlatformHooks{}, nullptr);
    ASSERT_TRUE(app.session->run("select.all", engine::Json::object()));
    int menus = 0;
    std::string id = "format.bold";
    ImVec2 at;
    auto body = [&] {
        at = ImGui::GetCursorScreenPos();
        widgets::split(app, "bold", "Bold", id, engine::Json::object(), false, std::nullopt,
                       [&](ZuvaApp&) { ++menus; });
    };
    f.run(body);  // lays the parts out: the main part at `at`, the arrow after it
    const float main_x = at.x + 12, arrow_x = at.x + 24 + ImGui::GetStyle().ItemSpacing.x + 5, y = at.y + 11;
    auto bold = [&] { return app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props_at(1).bold; };
    EXPECT_FALSE(bold());
    app.canvas.focus_request = false;  // the start's own request
    click(f, body, arrow_x, y);
    f.run(body);
    EXPECT_GT(menus, 0) << "the arrow opened the menu";
    EXPECT_FALSE(bold()) << "the arrow runs nothing";
    EXPECT_FALSE(app.canvas.focus_request);
    click(f, body, arrow_x, y);  // closes it
    menus = 0;
    f.run(body);
    f.run(body);
    EXPECT_EQ(menus, 0) << "a second click closed the menu";
    click(f, body, main_x, y);
    EXPECT_TRUE(bold()) << "the main part ran the command once";
    EXPECT_TRUE(app.canvas.focus_request) << "the keyboard goes back to the pages";
    click(f, body, main_x, y, 1);
    EXPECT_TRUE(bold()) << "a right click runs nothing";

    app.canvas.focus_request = false;
    id = "ui.theme";
    f.run(body);
    click(f, body, main_x, y);
    EXPECT_FALSE(app.canvas.focus_request) << "an interface command leaves the keyboard where it is";
}

// What the split button paints: the colour bar 16 × 3 two above the main part's bottom, only
// when a colour is given; the arrow part's own hover and pressed fills, which leave the main part
// as it is.
TEST(SplitButton, TheColourBarAndTheArrowPartsOwnFills) {
    Frames f;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), PlatformHooks{}, nullptr);
    std::optional<theme::Rgba> bar = theme::Rgba{0x12, 0x34, 0x56, 255};
    ImVec2 at;
    auto body = [&] {
        at = ImGui::GetCursorScreenPos();
        widgets::split(app, "fontcolor", "Font Color", "format.color", engine::Json::object(), false, bar,
                       [](ZuvaApp&) {});
    };
    // The extent of the vertices of one colour in the last frame (empty when there are none).
    auto extent = [](ImU32 col) {
        ImVec4 box(1e9f, 1e9f, -1e9f, -1e9f);
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == col) {
                    box.x = std::min(box.x, v.pos.x), box.y = std::min(box.y, v.pos.y);
                    box.z = std::max(box.z, v.pos.x), box.w = std::max(box.w, v.pos.y);
                }
        return box;
    };
    f.run(body);
    f.run(body);
    const ImVec4 b = extent(bar->packed());
    EXPECT_FLOAT_EQ(b.x, at.x + 4);
    EXPECT_FLOAT_EQ(b.z, at.x + 20);
    EXPECT_FLOAT_EQ(b.y, at.y + 17);
    EXPECT_FLOAT_EQ(b.w, at.y + 20);
    bar.reset();
    f.run(body);
    EXPECT_GT(extent(IM_COL32(0x12, 0x34, 0x56, 255)).x, 1e8f) << "no bar without a colour";

    const theme::Tokens& t = theme::Tokens::get();
    const float arrow_x = at.x + 24 + ImGui::GetStyle().ItemSpacing.x;
    auto hover_in = [&](float x, float y) {
        f.run(body, [&](ImGuiIO& io) { io.MousePos = ImVec2(x, y); });
        f.run(body, [&](ImGuiIO& io) { io.MousePos = ImVec2(x, y); });
    };
    hover_in(arrow_x + 5, at.y + 11);
    ImVec4 h = extent(t.hover.packed());
    EXPECT_GE(h.x, arrow_x) << "only the arrow part lights up";
    EXPECT_LE(h.z, arrow_x + 11);
    EXPECT_NEAR(h.w - h.y, 21, 0.51f);
    f.run(body, [&](ImGuiIO& io) {
        io.MousePos = ImVec2(arrow_x + 5, at.y + 11);
        io.MouseDown[0] = true;
    });
    f.run(body, [&](ImGuiIO& io) {
        io.MousePos = ImVec2(arrow_x + 5, at.y + 11);
        io.MouseDown[0] = true;
    });
    const ImVec4 held = extent(t.pressed.packed());
    EXPECT_GE(held.x, arrow_x) << "pressed on the arrow part";
    EXPECT_LE(held.z, arrow_x + 11);
    EXPECT_NEAR(held.w - held.y, 21, 0.51f);
    EXPECT_GT(extent(t.hover.packed()).x, 1e8f) << "the pressed fill in place of the hover fill";
    f.run(body, [&](ImGuiIO& io) { io.MousePos = ImVec2(-100, -100); });  // lets go outside: no click
    f.run(body, [&](ImGuiIO& io) { io.MousePos = ImVec2(-100, -100); });
    hover_in(at.x + 12, at.y + 11);
    h = extent(t.hover.packed());
    EXPECT_LE(h.z, at.x + 24) << "the main part lights up alone";
    EXPECT_GE(h.x, at.x);
    EXPECT_NEAR(h.z - h.x, 23, 0.51f);
}

}  // namespace widget_kit_test
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace widget_kit_test {

TEST(FitText, KeepsTheLongestStartThatFitsWithItsEllipsis) {
    ToolkitContext context;
    ImGui::NewFrame();
    const std::string short_text = "Saved";
    EXPECT_EQ(widgets::fit_text(short_text, 500), short_text);
    // A long message, with characters of several bytes, cut to a width.
    std::string long_text;
    for (int i = 0; i < 2000; ++i) long_text += i % 7 == 0 ? "\u00E9 " : "word ";
    for (float width : {40.0f, 123.0f, 300.0f}) {
        const std::string fitted = widgets::fit_text(long_text, width);
        ASSERT_TRUE(fitted.ends_with("\u2026"));
        const std::string start = fitted.substr(0, fitted.size() - 3);
        EXPECT_TRUE(long_text.starts_with(start)) << width;
        EXPECT_LE(ImGui::CalcTextSize(fitted.c_str()).x, width);
        // One more character would not fit.
        std::size_t next = start.size() + 1;
        while (next < long_text.size() && (static_cast<unsigned char>(long_text[next]) & 0xC0) == 0x80) ++next;
        EXPECT_GT(ImGui::CalcTextSize((long_text.substr(0, next) + "\u2026").c_str()).x, width) << width;
    }
    ImGui::EndFrame();
}

}  // namespace widget_kit_test
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace widget_kit_test {

TEST(Bounded, KeepsTheFirstCharactersOfALongTextWithAnEllipsis) {
    const std::string accented = "\u00E9t\u00E9";  // three characters in five bytes
    struct Case {
        std::string text;
        std::size_t most;
        std::string shown;
    };
    for (const Case& c : {Case{"", 3, ""}, Case{"abc", 3, "abc"}, Case{"abcd", 3, "abc\u2026"},
                          Case{accented, 3, accented}, Case{accented + "s", 2, "\u00E9t\u2026"},
                          Case{"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80\u2026"}})
        EXPECT_EQ(widgets::bounded(c.text, c.most), c.shown) << c.text << " " << c.most;
    const std::string name(20000, 'x');
    EXPECT_EQ(widgets::bounded(name), std::string(widgets::kLabelChars, 'x') + "\u2026");
}

// A window whose drawing passes what 16-bit indices reach is drawn empty for the frame, and the
// frame is handed over; the windows beside it keep their drawing.
TEST(Bounded, AnOverfullWindowIsDrawnEmptyInsteadOfEndingTheFrame) {
    ToolkitContext context;
    ImGui::GetIO().DisplaySize = ImVec2(800, 600);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 300));
    ImGui::Begin("overfull");
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(std::string(20000, 'x').c_str());  // wrapped, so every glyph is drawn
    ImGui::PopTextWrapPos();
    ImDrawList* overfull = ImGui::GetWindowDrawList();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(400, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 300));
    ImGui::Begin("beside");
    ImGui::TextUnformatted("Kept");
    ImDrawList* beside = ImGui::GetWindowDrawList();
    ImGui::End();
    ASSERT_GE(overfull->_VtxCurrentIdx, 1u << 16) << "the text did overfill its window";
    widgets::drop_overfull_drawings();
    EXPECT_LT(overfull->_VtxCurrentIdx, 1u << 16);
    EXPECT_GT(beside->VtxBuffer.Size, 0);
    ImGui::Render();  // asserts on an overfull list
    EXPECT_NE(ImGui::GetDrawData(), nullptr);
}

}  // namespace widget_kit_test
}  // namespace quirewell::interface
