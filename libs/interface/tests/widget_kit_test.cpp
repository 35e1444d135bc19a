// The widget kit driven through the toolkit without a window: which names the combo box matches
// and what its typing, arrow keys, Enter and Escape commit; what the split button's parts run,
// open and paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "fonts/fontdb.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/previews/font_previews_internal.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "render/text.hpp"
#include "texture_host.hpp"
#include "token_sets.hpp"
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

// The drop-down button is filled as a control at rest or hovered, whether its list shows or not.
TEST(ComboBox, TheButtonIsFilledAtRestOrHoveredWhileItsListShows) {
    Frames f;
    theme::apply(Appearance::light);
    const theme::Tokens& t = light_tokens();
    auto button_fill = [&](const std::function<void(ImGuiIO&)>& before) {
        f.frame("Arial", true, before);
        std::vector<ImU32> colours;
        const ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l)
            for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
                if (v.pos.x > 16 + 187 - 5 && v.pos.x < 16 + 187 + 1 && v.pos.y > 30 && v.pos.y < 55)
                    colours.push_back(v.col);
        // The button's right-hand side: its fill, and the field's white under the text only when
        // the button has none of the other two.
        for (const theme::Rgba c : {t.pressed, t.hover, t.field})
            if (std::find(colours.begin(), colours.end(), c.packed()) != colours.end()) return c;
        return theme::Rgba{};
    };
    const ImVec2 button(16 + 187 - 8, 44);
    EXPECT_EQ(button_fill([](ImGuiIO& io) { io.MousePos = ImVec2(300, 300); }), t.field);
    EXPECT_EQ(button_fill([&](ImGuiIO& io) { io.MousePos = button; }), t.hover);
    (void)button_fill([&](ImGuiIO& io) { io.MouseDown[0] = true; });
    (void)button_fill([](ImGuiIO&) {});  // the release: the click opens the list
    // The open list holds the pointer: the button does not count as hovered under it.
    EXPECT_EQ(button_fill([](ImGuiIO&) {}), t.field) << "open, with the pointer on it";
    EXPECT_EQ(button_fill([](ImGuiIO& io) { io.MousePos = ImVec2(300, 30); }), t.field) << "open, pointer away";
}

// A click into the field puts the caret where it was clicked and leaves the value shown: what is
// typed goes in at the caret.
TEST(ComboBox, AClickIntoTheFieldKeepsTheValueShownAndTypingGoesInAtTheCaret) {
    struct Case {
        bool fonts;
        float x;  // where the field is clicked
        const char* current;
        const char* committed;
    };
    const Case cases[] = {
        {false, 150, "12", "125"},       // past the end of the text
        {true, 150, "Arial", "Arial5"},  // nothing matches: the text as typed
        {true, 40, "Arial", "Ari5al"},   // within the text
    };
    for (const Case& c : cases) {
        Frames f;
        f.frame(c.current, c.fonts);
        f.frame(c.current, c.fonts, [&](ImGuiIO& io) {
            io.MousePos = ImVec2(c.x, 40);
            io.MouseDown[0] = true;
        });
        f.frame(c.current, c.fonts);
        EXPECT_FALSE(f.type(c.current, c.fonts, "5"));
        EXPECT_EQ(f.key(c.current, c.fonts, ImGuiKey_Enter), c.committed) << c.current << " clicked at " << c.x;
    }
}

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

// Draws the combo in a frame where Down is pressed (with `held` down too when given, and let go
// in the frame after); whether something drawn after the combo still sees the press.
bool down_passes_on(Frames& f, bool fonts, bool ImGuiIO::*held = nullptr) {
    bool seen = false;
    f.run(
        [&] {
            (void)widgets::combo_impl("box", "Segoe UI", 187, f.names, nullptr, fonts);
            seen = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow), false);
        },
        [&](ImGuiIO& io) {
            if (held) io.*held = true;
            io.KeysDown[io.KeyMap[ImGuiKey_DownArrow]] = true;
        });
    if (held) f.frame("Segoe UI", fonts, [&](ImGuiIO& io) { io.*held = false; });
    return seen;
}

// Up and Down move through the open filter list and reach nothing drawn after the combo; with the
// list closed (a size box) they pass on.
TEST(ComboBox, TheOpenListTakesUpAndDownFromTheFrame) {
    for (const bool fonts : {true, false}) {
        Frames f;
        f.clear("Segoe UI", fonts);
        EXPECT_FALSE(f.type("Segoe UI", fonts, "ari"));
        EXPECT_EQ(down_passes_on(f, fonts), !fonts)
            << (fonts ? "the list took the press" : "no list: the press goes on");
    }
}

// Down and Up move through the open list with Shift or Alt held as well; held with the primary
// modifier or with Control they are none of the list's: they pass on and the highlight stays.
TEST(ComboBox, ArrowsWithThePrimaryModifierOrControlHeldAreNotTakenByTheList) {
    struct Case {
        const char* name;
        bool ImGuiIO::*held;
        bool taken;
    };
    const Case cases[] = {{"Shift", &ImGuiIO::KeyShift, true},
                          {"Alt", &ImGuiIO::KeyAlt, true},
                          {"Ctrl", &ImGuiIO::KeyCtrl, false},
                          {"Super", &ImGuiIO::KeySuper, false}};
    for (const Case& c : cases) {
        Frames f;
        f.clear("Segoe UI", true);
        EXPECT_FALSE(f.type("Segoe UI", true, "ari"));
        EXPECT_EQ(down_passes_on(f, true, c.held), !c.taken) << c.name << "+Down";
        EXPECT_EQ(f.key("Segoe UI", true, ImGuiKey_Enter), c.taken ? "Arial" : "Arial Black")
            << c.name << "+Down: the highlighted match committed";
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

// The field losing the keyboard closes the open list, unless the pointer is over the list then,
// pressed or not; a pointer elsewhere closes it.
TEST(ComboBox, TheListStaysOpenWithoutTheKeyboardWhileThePointerIsOverIt) {
    struct Case {
        bool over, press, open;
    };
    for (const Case c : {Case{false, true, false}, Case{true, false, true}, Case{true, true, true}}) {
        Frames f;
        f.clear("Segoe UI", true);
        EXPECT_FALSE(f.type("Segoe UI", true, "ari"));
        ImGuiID search_id = 0;
        f.run([&] {
            (void)widgets::combo_impl("box", "Segoe UI", 187, f.names, nullptr, true);
            ImGui::PushID("box");
            search_id = ImGui::GetID("combo_search");
            ImGui::PopID();
        });
        const std::optional<widgets::ComboSearch> before = memory::get<widgets::ComboSearch>(search_id);
        ASSERT_TRUE(before && before->open && before->list_rect);
        const std::array<float, 4> r = *before->list_rect;
        f.run(
            [&] {
                ImGui::ClearActiveID();  // the field let go of the keyboard
                (void)widgets::combo_impl("box", "Segoe UI", 187, f.names, nullptr, true);
            },
            [&](ImGuiIO& io) {
                io.MousePos = c.over ? ImVec2(r[0] + r[2] / 2, r[1] + 4) : ImVec2(r[0] + r[2] / 2, 590);
                io.MouseDown[0] = c.press;
            });
        const std::optional<widgets::ComboSearch> after = memory::get<widgets::ComboSearch>(search_id);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->open, c.open) << "over " << c.over << ", pressed " << c.press;
    }
}

// What a box remembers between frames lives in the toolkit context's memory under the box's ids:
// the typed text and the filter list while it is edited, and the text goes once the field lets go.
TEST(ComboBox, TheTypedTextAndTheFilterListAreKeptInTheContextsMemory) {
    Frames f;
    f.clear("Segoe UI", true);
    EXPECT_FALSE(f.type("Segoe UI", true, "ari"));
    ImGuiID text_id = 0, search_id = 0;
    f.run([&] {
        (void)widgets::combo_impl("box", "Segoe UI", 187, f.names, nullptr, true);
        ImGui::PushID("box");
        text_id = ImGui::GetID("combo_text");
        search_id = ImGui::GetID("combo_search");
        ImGui::PopID();
    });
    const std::optional<std::string> text = memory::get<std::string>(text_id);
    ASSERT_TRUE(text) << "the typed text is kept while the field is edited";
    EXPECT_EQ(*text, "ari");
    const std::optional<widgets::ComboSearch> search = memory::get<widgets::ComboSearch>(search_id);
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->open);
    EXPECT_EQ(search->query, "ari");
    EXPECT_EQ(*search->matches, (std::vector<std::size_t>{0, 2, 3}));

    EXPECT_FALSE(f.key("Segoe UI", true, ImGuiKey_Escape));
    f.frame("Segoe UI", true, [](ImGuiIO& io) {
        io.MousePos = ImVec2(700, 500);
        io.MouseDown[0] = true;
    });
    f.frame("Segoe UI", true);
    EXPECT_FALSE(memory::get<std::string>(text_id)) << "the field let go: the caller's value shows again";
}

// Values of two types under one id stand side by side: storing, reading and removing one leaves
// the other as it was, and a look-up with a third type finds nothing.
TEST(InterfaceMemory, AValueIsKeptUnderItsIdAndItsOwnType) {
    ToolkitContext context;
    const ImGuiID key = memory::id("gallery_start");
    memory::set<std::size_t>(key, 7);
    memory::set<std::string>(key, "seven");
    ASSERT_TRUE(memory::get<std::size_t>(key)) << "a text under the same id leaves the number";
    EXPECT_EQ(*memory::get<std::size_t>(key), 7u);
    ASSERT_TRUE(memory::get<std::string>(key));
    EXPECT_EQ(*memory::get<std::string>(key), "seven");
    EXPECT_FALSE(memory::get<double>(key)) << "no value of that type is kept there";
    memory::set<std::size_t>(key, 8);
    EXPECT_EQ(*memory::get<std::size_t>(key), 8u);
    EXPECT_EQ(*memory::get<std::string>(key), "seven");
    memory::remove<std::string>(key);
    EXPECT_FALSE(memory::get<std::string>(key));
    ASSERT_TRUE(memory::get<std::size_t>(key)) << "removing the text leaves the number";
    EXPECT_EQ(*memory::get<std::size_t>(key), 8u);
    memory::forget();
}

// A read gives a copy: changing it leaves the kept value alone until the copy is stored back.
TEST(InterfaceMemory, AReadGivesACopy) {
    ToolkitContext context;
    const ImGuiID key = memory::id("nav_query");
    memory::set<std::string>(key, "seven");
    auto read = memory::get<std::string>(key);
    ASSERT_TRUE(read);
    *read += " more";
    EXPECT_EQ(*memory::get<std::string>(key), "seven");
    memory::set(key, *read);
    EXPECT_EQ(*memory::get<std::string>(key), "seven more");
    memory::forget();
}

// Only Enter commits typed text: Tab out of the field closes the filter list and commits nothing,
// in a font box and in a size box.
TEST(ComboBox, TabLeavesTheFieldCommittingNothing) {
    {
        Frames f;
        f.clear("Segoe UI", true);
        EXPECT_FALSE(f.type("Segoe UI", true, "ari"));
        EXPECT_FALSE(f.key("Segoe UI", true, ImGuiKey_DownArrow));
        EXPECT_FALSE(f.key("Segoe UI", true, ImGuiKey_Tab)) << "not the highlighted match";
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.frame("Segoe UI", true)) << "nor later";
    }
    {
        Frames f;
        f.clear("12", false);
        EXPECT_FALSE(f.type("12", false, "10.5"));
        EXPECT_FALSE(f.key("12", false, ImGuiKey_Tab)) << "a size box: not the typed text";
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.frame("12", false));
    }
    for (const bool fonts : {false, true}) {
        Frames f;
        const std::string current = fonts ? "Segoe UI" : "12";
        f.focus(current, fonts);
        EXPECT_FALSE(f.key(current, fonts, ImGuiKey_Tab)) << "nothing typed: nothing committed";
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

// The family's name in its own face, 244 × 22 points large; a family without a face, or whose
// face lacks a character of its name, in Source Sans 3.
TEST(FontPreviews, EntryImagesAreTheNameInItsFaceOrInSourceSans3) {
    quirewell::fonts::FontDb& db = quirewell::fonts::FontDb::global();
    auto in_face = [](const char* family, const char* face) {
        const render::Rendered r = render::render_text_line(
            quirewell::fonts::FaceRef::of(quirewell::fonts::FontDb::global().face(face, "Regular")), family, 13, 244,
            22, 2, 2);
        return std::vector<uint8_t>(r.data.begin(), r.data.end());
    };
    const font_previews::Image own = previews::font_entry_image("Liberation Mono", 2);
    EXPECT_EQ(own.width, 488u) << "244 points at two pixels a point";
    EXPECT_EQ(own.height, 44u);
    EXPECT_EQ(own.pixels, in_face("Liberation Mono", "Liberation Mono"));
    EXPECT_NE(own.pixels, in_face("Liberation Mono", "Source Sans 3"));
    EXPECT_EQ(previews::font_entry_image("Liberation Mono", 1).width, 244u);
    ASSERT_TRUE(db.preview_face("Noto Color Emoji")) << "scripts/setup installs it";
    struct Case {
        const char* family;
        const char* why;
    } cases[] = {{"No Such Family 42", "no face"}, {"Noto Color Emoji", "its face lacks the letters of its name"}};
    for (const Case& c : cases)
        EXPECT_EQ(previews::font_entry_image(c.family, 2).pixels, in_face(c.family, "Source Sans 3")) << c.why;
}

// The mask is white with the ink as coverage: dark pixels opaque, light or empty ones clear, and
// half-covered pixels un-premultiplied before their lightness is taken.
TEST(FontPreviews, CoverageMaskIsWhiteWithTheInkAsAlpha) {
    struct Case {
        std::array<uint8_t, 4> in;
        uint8_t out;
    } cases[] = {
        {{0, 0, 0, 255}, 255},     {{255, 255, 255, 255}, 0}, {{0, 0, 0, 0}, 0},
        {{0, 0, 0, 128}, 128},     {{64, 64, 64, 128}, 63},  // un-premultiplied to 128: L 128, V = 127 × 128 / 255
        {{255, 0, 0, 255}, 179},                             // L = 299 × 255 / 1000 = 76
        {{200, 200, 200, 100}, 0},                           // clamped to 255 before the lightness
    };
    for (const Case& c : cases) {
        font_previews::Image image{1, 1, {c.in.begin(), c.in.end()}};
        font_previews::detail::coverage_mask(image);
        EXPECT_EQ(image.pixels, (std::vector<uint8_t>(4, c.out))) << int(c.in[0]) << " " << int(c.in[3]);
    }
}

// An entry the font boxes' row painter draws is 260 × 24 points; its picture, kept under "font:"
// and the family name, is drawn 244 × 22 points large from 6 to 250 points inside it and 1 point
// from its top and bottom.
TEST(FontPreviews, EntriesAre260By24WithThePictureKeptUnderTheFamilysKey) {
    Frames f;
    TextureHost host;
    font_previews::detail::forget();
    const widgets::RowPainter rows = previews::Previews::font_preview_fn(&host);
    ImVec2 at, size;
    bool painted = false;
    auto draw = [&] {
        at = ImGui::GetCursorScreenPos();
        rows(at.x, at.y, 260, 24, "Liberation Mono");
        size = ImGui::GetItemRectSize();
        painted = true;
    };
    f.run(draw, [](ImGuiIO& io) { io.DisplayFramebufferScale = ImVec2(2, 2); });
    ASSERT_TRUE(painted);
    EXPECT_EQ(size.x, 260);
    EXPECT_EQ(size.y, 24);
    EXPECT_EQ(font_previews::key_text("Liberation Mono"), "font:Liberation Mono");
    const auto kept = font_previews::kept("font:Liberation Mono");
    ASSERT_TRUE(kept);
    EXPECT_FALSE(font_previews::kept("Liberation Mono"));
    const std::optional<font_previews::Kept> in_memory =
        memory::get<font_previews::Kept>(memory::id("font:Liberation Mono"));
    ASSERT_TRUE(in_memory) << "kept in the interface memory under the key text's id";
    EXPECT_EQ(in_memory->texture, kept->texture);
    EXPECT_EQ(kept->width, 488u);
    EXPECT_EQ(kept->height, 44u);
    ASSERT_EQ(host.textures.count(kept->texture), 1u);
    EXPECT_EQ(host.names[kept->texture], "font:Liberation Mono") << "the texture is named by its key text";
    const auto& tex = host.textures.at(kept->texture);
    EXPECT_EQ(tex.w, 488u);
    bool inked = false, mask = true;
    for (std::size_t i = 0; i < tex.rgba.size(); i += 4) {
        inked = inked || tex.rgba[i + 3] > 200;
        mask = mask && tex.rgba[i] == tex.rgba[i + 3] && tex.rgba[i + 1] == tex.rgba[i + 3] &&
               tex.rgba[i + 2] == tex.rgba[i + 3];
    }
    EXPECT_TRUE(inked && mask) << "white with the ink as coverage, premultiplied";

    // Where the next frame draws it: the picture's four corners among the window's vertices.
    std::optional<ImVec2> lo, hi;
    f.run(
        [&] {
            draw();
            const ImDrawList* dl = ImGui::GetWindowDrawList();
            for (const ImDrawCmd& cmd : dl->CmdBuffer) {
                if (reinterpret_cast<uintptr_t>(cmd.TextureId) != kept->texture) continue;
                for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
                    const ImVec2 p = dl->VtxBuffer[int(cmd.VtxOffset + dl->IdxBuffer[int(i)])].pos;
                    lo = lo ? ImVec2(std::min(lo->x, p.x), std::min(lo->y, p.y)) : p;
                    hi = hi ? ImVec2(std::max(hi->x, p.x), std::max(hi->y, p.y)) : p;
                }
            }
        },
        [](ImGuiIO& io) { io.DisplayFramebufferScale = ImVec2(2, 2); });
    ASSERT_TRUE(lo && hi) << "drawn with its texture";
    EXPECT_FLOAT_EQ(lo->x - at.x, 6);
    EXPECT_FLOAT_EQ(hi->x - at.x, 250);
    EXPECT_FLOAT_EQ(lo->y - at.y, 1);
    EXPECT_FLOAT_EQ(hi->y - at.y, 23);
    EXPECT_EQ(host.textures.size(), 1u) << "made once";
    font_previews::detail::forget();
}

// Thirty entries becoming visible in one frame: twelve get their pictures, eighteen show as text
// and another frame is asked for; the budget counts the frame's misses.
TEST(FontPreviews, TwelvePicturesAFrameTheRestAsTextUntilALaterFrame) {
    Frames f;
    TextureHost host;
    font_previews::detail::forget();
    EXPECT_EQ(font_previews::budget().time, 0);
    EXPECT_EQ(font_previews::budget().count, 0u);
    std::vector<std::size_t> kept;
    std::vector<uint32_t> counted;
    std::vector<double> times;
    int repaints = 0;
    for (int frame = 0; frame < 4; ++frame) {
        const int before = host.repaints;
        f.run([&] {
            for (int i = 0; i < 30; ++i) font_previews::entry(&host, "Family " + std::to_string(i));
            times.push_back(ImGui::GetTime());
        });
        kept.push_back(font_previews::detail::kept_count());
        counted.push_back(font_previews::budget().count);
        const std::optional<font_previews::Budget> record =
            memory::get<font_previews::Budget>(memory::id("font_preview_budget"));
        ASSERT_TRUE(record) << "the budget is kept in the interface memory";
        EXPECT_EQ(record->count, counted.back());
        if (frame == 0) repaints = host.repaints - before;
    }
    EXPECT_EQ(kept, (std::vector<std::size_t>{12, 24, 30, 30}));
    EXPECT_EQ(counted, (std::vector<uint32_t>{30, 18, 6, 6})) << "a frame without misses leaves the record";
    EXPECT_EQ(font_previews::budget().time, times[2]);
    EXPECT_EQ(repaints, 18) << "each entry shown as text asks for another frame";
    EXPECT_EQ(host.textures.size(), 30u);
    font_previews::detail::forget();
}

// Pictures stay for the run, however many names pass and whatever fonts change; only the
// families of user fonts added or removed are drawn again, their old pictures freed, once the
// interface root's frame logic has seen the change.
TEST(FontPreviews, PicturesAreKeptForTheRunExceptThoseOfChangedUserFonts) {
    namespace qf = quirewell::fonts;
    Frames f;
    TextureHost host;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, &host);
    font_previews::detail::forget();
    auto texture = [](const char* family) {
        const auto k = font_previews::kept(font_previews::key_text(family));
        return k ? k->texture : 0;
    };
    f.run([&] {
        font_previews::entry(&host, "Source Sans 3");
        font_previews::entry(&host, "Liberation Mono");
    });
    const uint64_t sans = texture("Source Sans 3"), mono = texture("Liberation Mono");
    ASSERT_TRUE(sans && mono);

    for (int frame = 0; frame * 12 < 300; ++frame)
        f.run([&] {
            for (int i = 0; i < 12; ++i) font_previews::entry(&host, "Name " + std::to_string(frame * 12 + i));
        });
    EXPECT_EQ(font_previews::detail::kept_count(), 302u) << "no bound: the installed families bound the set";
    qf::FontDb::global().fonts_changed();  // as a document's embedded fonts do
    f.run([&] {
        app.logic();
        font_previews::entry(&host, "Liberation Mono");
    });
    EXPECT_EQ(texture("Liberation Mono"), mono) << "kept: no user font changed";
    EXPECT_EQ(texture("Source Sans 3"), sans);

    // A font no folder holds: Liberation Mono under the family name "Previewing Mono".
    std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << "scripts/setup installs it";
    for (const std::string& from : {std::string("Liberation"), std::string("L\0i\0b\0e\0r\0a\0t\0i\0o\0n", 19)}) {
        const std::string to = from.size() == 10 ? "Previewing" : std::string("P\0r\0e\0v\0i\0e\0w\0i\0n\0g", 19);
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
            bytes.replace(at, from.size(), to);
    }
    const char* family = "Previewing Mono";
    f.run([&] { font_previews::entry(&host, family); });
    const uint64_t before = texture(family);
    ASSERT_NE(before, 0u) << "drawn in Source Sans 3 while it is not installed";
    auto added = qf::FontDb::global().install_font("previewed.ttf",
                                                   {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(added) << added.error().message();
    ASSERT_EQ(added->first.faces.at(0).first, family);
    f.run([&] { font_previews::entry(&host, family); });
    EXPECT_EQ(texture(family), before) << "until the frame logic sees the change";
    f.run([&] {
        app.logic();
        font_previews::entry(&host, family);
    });
    const uint64_t again = texture(family);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, before) << "drawn again in the added user font";
    EXPECT_EQ(host.textures.count(before), 0u) << "the old picture is freed";
    EXPECT_EQ(texture("Source Sans 3"), sans);
    EXPECT_EQ(texture("Liberation Mono"), mono);

    ASSERT_TRUE(qf::FontDb::global().remove_user_font(family));
    f.run([&] {
        app.logic();
        font_previews::entry(&host, family);
    });
    EXPECT_NE(texture(family), again) << "drawn again after the user font was removed";
    EXPECT_EQ(texture("Source Sans 3"), sans);
    EXPECT_EQ(host.textures.size(), font_previews::detail::kept_count());
    EXPECT_EQ(host.unknown_destroyed, 0);
    font_previews::detail::forget();
}

TEST(SplitButton, TheMainPartRunsItsCommandAndTheArrowOpensAndClosesTheMenu) {
    Frames f;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    ASSERT_TRUE(app.session->run("select.all", engine::Json::object()));
    int menus = 0;
    std::string id = "format.bold";
    ImVec2 at;
    float width = 0;          // the menu's width as drawn
    bool sets_width = false;  // whether the menu's filler sets its minimum width
    auto body = [&] {
        at = ImGui::GetCursorScreenPos();
        widgets::split(app, "bold", "Bold", id, engine::Json::object(), false, std::nullopt, [&] {
            ++menus;
            width = ImGui::GetWindowWidth();
            if (sets_width) ribbon::menus::min_width(180);
        });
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
    // The menu is as wide as its filler makes it: the popup sets no width of its own.
    EXPECT_LT(width, 100) << "a filler that sets no width";
    sets_width = true;
    f.run(body);
    f.run(body);
    EXPECT_GE(width, 180) << "a filler that sets 180";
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

// The split asks nothing of its command's enabled test: with a command that may not run, its arrow
// still lights up and opens the menu, and its main part still hands the click to the command
// entry, which refuses it.
TEST(SplitButton, BothPartsReactWhenTheCommandMayNotRun) {
    Frames f;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    ASSERT_FALSE(widgets::enabled(app, "no.such")) << "a command nobody runs";
    int menus = 0;
    ImVec2 at;
    auto body = [&] {
        at = ImGui::GetCursorScreenPos();
        widgets::split(app, "bold", "Bold", "no.such", engine::Json::object(), false, std::nullopt, [&] { ++menus; });
    };
    f.run(body);
    const float arrow_x = at.x + 24 + ImGui::GetStyle().ItemSpacing.x + 5, y = at.y + 11;
    click(f, body, arrow_x, y);
    f.run(body);
    EXPECT_GT(menus, 0) << "the arrow opened the menu";
    click(f, body, arrow_x, y);  // closes it
    app.canvas.focus_request = false;
    click(f, body, at.x + 12, y);
    EXPECT_TRUE(app.canvas.focus_request) << "the main part's click went to the command entry";
}

// While the ribbon's controls show their key tips, the split registers its badge over its main
// part, 24 × 22, under its command id.
TEST(SplitButton, RegistersItsKeyTipOverItsMainPart) {
    Frames f;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    const std::vector<std::string> codes = keytips::letters_for(*app.session->registry, "Home");
    ImVec2 at;
    std::vector<keytips::Badge> badges;
    f.run([&] {
        memory::set(memory::id(keytips::kPhaseKey), keytips::Phase::Controls);
        memory::set(memory::id(keytips::kTabKey), std::string("Home"));
        memory::set(memory::id(keytips::kLettersKey, "Home"), codes);
        memory::set(memory::id(keytips::kRectsKey), std::vector<keytips::Badge>{});
        at = ImGui::GetCursorScreenPos();
        widgets::split(app, "fontcolor", "Font Color", "format.color", engine::Json::object(), false, std::nullopt,
                       [] {});
        badges = *memory::get<std::vector<keytips::Badge>>(memory::id(keytips::kRectsKey));
    });
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_FLOAT_EQ(badges[0].rect.x, at.x);
    EXPECT_FLOAT_EQ(badges[0].rect.y, at.y);
    EXPECT_FLOAT_EQ(badges[0].rect.w, 24);
    EXPECT_FLOAT_EQ(badges[0].rect.h, 22);
    EXPECT_FALSE(badges[0].code.empty());
}

// What the split button paints: the colour bar 16 × 3 two above the main part's bottom, only
// when a colour is given; the arrow part's own hover and pressed fills, which leave the main part
// as it is.
TEST(SplitButton, TheColourBarAndTheArrowPartsOwnFills) {
    Frames f;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    std::optional<theme::Rgba> bar = theme::Rgba{0x12, 0x34, 0x56, 255};
    ImVec2 at;
    auto body = [&] {
        at = ImGui::GetCursorScreenPos();
        widgets::split(app, "fontcolor", "Font Color", "format.color", engine::Json::object(), false, bar, [] {});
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

// "Leave N points of space" between two items: the gap from the first item's bottom to the
// second's top is N plus the item spacing, for spaces larger and smaller than the spacing, and a
// space as the window's first item never moves it above its first line.
TEST(Space, TheGapBetweenTwoItemsIsThePointsPlusTheItemSpacing) {
    struct Case {
        float spacing, points;
    };
    const Case cases[] = {{4, 0}, {4, 2}, {4, 4}, {4, 6}, {4, 18}, {8, 6}, {8, 12}, {0, 10}};
    ToolkitContext toolkit;
    ImGui::GetStyle().WindowPadding = ImVec2(12, 12);
    for (const Case& c : cases) {
        ImGui::GetStyle().ItemSpacing = ImVec2(8, c.spacing);
        float first_bottom = 0, second_top = 0, lone_top = 0, start = 0;
        frame_in_window("spaced items", 300, 400, [&] {
            start = ImGui::GetCursorScreenPos().y;
            widgets::space(c.points);
            ImGui::Dummy(ImVec2(100, 20));
            lone_top = ImGui::GetItemRectMin().y;
            ImGui::Dummy(ImVec2(100, 20));
            first_bottom = ImGui::GetItemRectMax().y;
            widgets::space(c.points);
            ImGui::Dummy(ImVec2(100, 20));
            second_top = ImGui::GetItemRectMin().y;
        });
        EXPECT_FLOAT_EQ(second_top - first_bottom, c.points + c.spacing) << c.points << " with " << c.spacing;
        EXPECT_GE(lone_top, start) << c.points << " with " << c.spacing;
    }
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

// A part of fixed width makes a window that fits its content exactly that wide, whether the
// content is narrower or wider; inside it the room is that width and wrapped text wraps there.
TEST(FixedWidth, AWindowFittingItsContentIsAsWideAsThePartWhateverTheContent) {
    ToolkitContext toolkit;
    const std::string words = "one two three four five six seven eight nine ten eleven twelve thirteen";
    for (const float content : {100.0f, 900.0f}) {
        float room = 0, window = 0, text_right = 0, padding = 0;
        for (int frame = 0; frame < 4; ++frame)
            frame_with(false, [&] {
                ImGui::Begin("##fixed", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
                {
                    const widgets::FixedWidth part("##part", 300);
                    room = ImGui::GetContentRegionAvail().x;
                    ImGui::TextWrapped("%s", words.c_str());
                    text_right = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x;
                    ImGui::Dummy(ImVec2(content, 4));
                }
                window = ImGui::GetWindowSize().x;
                padding = ImGui::GetStyle().WindowPadding.x;
                ImGui::End();
            });
        EXPECT_FLOAT_EQ(room, 300) << content;
        EXPECT_FLOAT_EQ(window, 300 + 2 * padding) << content;
        EXPECT_LE(text_right, 300 + padding) << "the words wrap inside the part";
    }
}

// A row that wraps: items of 100 points (8 between them) side by side as long as they fit before
// the right edge of the content, taken to be at least `least` wide; the tops of the items.
TEST(WrapSameLine, KeepsAnItemOnTheLineWhileItFits) {
    struct Case {
        float window, least;
        std::vector<int> lines;  // the line of each of four items
    };
    const Case cases[] = {
        {1000, 0, {0, 0, 0, 0}},
        {340, 0, {0, 0, 0, 1}},  // 316 points hold three
        {240, 0, {0, 0, 1, 1}},  // 216 hold two
        {100, 0, {0, 1, 2, 3}},
        {100, 340, {0, 0, 0, 1}},  // a window narrower than the least room wraps at the least room
        {1000, 340, {0, 0, 0, 0}},
    };
    ToolkitContext toolkit;
    ImGui::GetStyle().ItemSpacing = ImVec2(8, 4);
    ImGui::GetStyle().WindowPadding = ImVec2(12, 12);
    for (const Case& c : cases) {
        std::vector<float> tops;
        for (int frame = 0; frame < 2; ++frame) {
            tops.clear();
            frame_in_window("wrapping row", c.window, 400, [&] {
                for (int i = 0; i < 4; ++i) {
                    if (i > 0) widgets::wrap_same_line(100, c.least);
                    ImGui::Dummy(ImVec2(100, 20));
                    tops.push_back(ImGui::GetItemRectMin().y);
                }
            });
        }
        std::vector<int> lines;
        for (const float top : tops) lines.push_back(static_cast<int>(std::lround((top - tops[0]) / 24)));
        EXPECT_EQ(lines, c.lines) << c.window << " wide, at least " << c.least;
    }
}

}  // namespace widget_kit_test
}  // namespace quirewell::interface
