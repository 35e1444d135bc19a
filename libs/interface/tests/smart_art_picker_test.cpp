// The Insert SmartArt page without a window: the layouts each category shows, the selection a
// category click moves, the form as scripts see it, the tile labels' line breaks, the
// sketch colours of each scheme and the sketches painted into rectangles of any size.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/insert_smart_art.hpp"
#include "interface/dialogs/insert_smart_art_internal.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::dialogs_smart_art::detail {
// A tile's label: one line when it fits `width` or has no space, else two lines split at the
// space that makes the wider line narrowest (the first of equals).
std::vector<std::string> label_lines(std::string_view label, float width,
                                     const std::function<float(std::string_view)>& measure);
// The colour of a sketch's slot 0 to 4 under the scheme: the accent's palette entry (3 + n for
// Accent n; 4 + slot for Colorful), RGB 156082 when the palette has none.
doc::props::Rgb slot_color(SmartArtColors scheme, const std::vector<doc::props::Rgb>& palette, int slot);
}  // namespace quirewell::interface::dialogs_smart_art::detail
namespace quirewell::interface::dialogs_smart_art {
using detail::label_lines;
using detail::slot_color;
}  // namespace quirewell::interface::dialogs_smart_art

namespace quirewell::interface {
namespace {

using dialogs_smart_art::SmartArtColors;
using dialogs_smart_art::SmartArtForm;
using dialogs_smart_art::SmartArtLayout;
using nlohmann::json;

std::vector<std::string> ids(const std::vector<SmartArtLayout>& layouts) {
    std::vector<std::string> out;
    for (SmartArtLayout l : layouts) out.emplace_back(dialogs_smart_art::layout_text(l).id);
    return out;
}

TEST(SmartArtPicker, EachCategoryShowsItsLayoutsInLayoutOrder) {
    SmartArtForm f;
    EXPECT_EQ(ids(f.shown()), (std::vector<std::string>{"basicList", "process", "cycle", "hierarchy", "pyramid",
                                                        "radial", "matrix", "venn"}));
    f.category = "Relationship";
    EXPECT_EQ(ids(f.shown()), (std::vector<std::string>{"radial", "venn"}));
    f.category = "relationship";  // compared exactly
    EXPECT_TRUE(f.shown().empty());
    for (const char* category : dialogs_smart_art::kCategories) {
        f.category = category;
        EXPECT_FALSE(f.shown().empty()) << category;
    }
}

// A click on a category shows that category; a selected layout it does not show gives way to
// the first one it shows, one it shows stays selected.
TEST(SmartArtPicker, ACategoryClickSelectsItsFirstLayoutWhenTheSelectionIsNotShown) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("x")), Services{}, nullptr};
    DialogClicks clicks(app);
    clicks.open("insertSmartArt");
    clicks.click("smartArt.category.Relationship");
    EXPECT_EQ(clicks.form(),
              (json{{"dialog", "insert"}, {"form", "smartArt"}, {"category", "Relationship"}, {"layout", "radial"}}));
    clicks.click("smartArt.venn");
    EXPECT_EQ(clicks.form()["layout"], "venn");
    clicks.click("smartArt.category.All");
    EXPECT_EQ(clicks.form()["layout"], "venn") << "All shows every layout: the selection stays";
    clicks.click("smartArt.category.Relationship");
    EXPECT_EQ(clicks.form()["layout"], "venn") << "a layout the category shows stays selected";
    clicks.click("smartArt.category.Cycle");
    EXPECT_EQ(clicks.form()["category"], "Cycle");
    EXPECT_EQ(clicks.form()["layout"], "cycle");
    clicks.click("smartArt.category.Relationship");
    EXPECT_EQ(clicks.form()["layout"], "radial");
    clicks.click("confirm");
    EXPECT_FALSE(app.dialog);
    const auto* p = app.session->doc.body[0]->para();
    ASSERT_TRUE(p);
    bool radial = false;
    for (const auto& o : p->objects)
        if (const auto* g = o.as<doc::para::obj::Graphic>(); g && g->graphic->smartArt)
            radial = (*g->graphic->smartArt)->layout == doc::smart_art::SmartArtLayout::radial;
    EXPECT_TRUE(radial) << "OK inserts the selected layout";
}

// An insertion the document refuses keeps the dialog open with its selection, even when Cancel
// (here Escape) fired in the same frame; one that succeeds closes it.
TEST(SmartArtPicker, ARefusedInsertionKeepsTheDialogOpenWhateverElseFired) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("x")), Services{}, nullptr};
    ASSERT_TRUE(app.session->run("review.restrict", json{{"mode", "readOnly"}}));
    DialogClicks clicks(app);
    clicks.open("insertSmartArt");
    clicks.click("smartArt.cycle");
    clicks.click("confirm", true);  // OK and Escape in one frame
    ASSERT_TRUE(app.dialog) << "a refused insertion leaves the dialog open";
    EXPECT_EQ(clicks.form()["layout"], "cycle");
    clicks.click("confirm");
    EXPECT_TRUE(app.dialog);
    ASSERT_TRUE(app.session->run("review.restrict", json{{"stop", true}}));
    clicks.click("confirm");
    EXPECT_FALSE(app.dialog) << "the insertion ran and closed the dialog";
}

TEST(SmartArtPicker, TheInsertFamilyOpensThePage) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("x")), Services{}, nullptr};
    ASSERT_TRUE(dialogs::open_named(app, "insertSmartArt"));
    EXPECT_EQ(app.dialog->to_json(),
              (json{{"dialog", "insert"}, {"form", "smartArt"}, {"category", "All"}, {"layout", "basicList"}}));
}

TEST(SmartArtPicker, LabelsBreakAtTheSpaceThatBalancesTheLines) {
    const auto width = [](std::string_view s) { return static_cast<float>(s.size()); };  // one point a byte
    struct Case {
        const char* label;
        float room;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Basic List", 10, {"Basic List"}},          // fits
        {"Hierarchy", 3, {"Hierarchy"}},             // no space: one line however narrow
        {"Basic Process", 8, {"Basic", "Process"}},  // the only space
        {"a bb ccc dddd", 8, {"a bb", "ccc dddd"}},  // 8 at the second and third space: the first
        {"aa bb cc dd", 6, {"aa bb", "cc dd"}},      // balanced in the middle
        {"ab cd ef", 5, {"ab", "cd ef"}},            // 5 and 5: the first of equals
    };
    for (const Case& c : cases) EXPECT_EQ(dialogs_smart_art::label_lines(c.label, c.room, width), c.lines) << c.label;
}

// The wider lines are ordered as IEEE totalOrder orders floats: a width that is not a number
// sorts above every other (or below, negative), and -0 below +0.
TEST(SmartArtPicker, LabelWidthsCompareInTheTotalOrderOfFloats) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* label;
        std::vector<std::pair<std::string_view, float>> widths;  // a line's width; the rest 100
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aa bb cc", {{"aa", nan}}, {"aa bb", "cc"}},                                          // NaN loses to a number
        {"aa bb cc", {{"aa", -nan}, {"bb cc", 1}, {"aa bb", 1}, {"cc", 1}}, {"aa", "bb cc"}},  // -NaN wins
        {"aa bb cc", {{"aa", 0.0f}, {"bb cc", 0.0f}, {"aa bb", -0.0f}, {"cc", -0.0f}}, {"aa bb", "cc"}},
    };
    for (const Case& c : cases) {
        const auto width = [&](std::string_view s) {
            for (const auto& [line, w] : c.widths)
                if (s == line) return w;
            return s == c.label ? 1000.0f : 100.0f;
        };
        EXPECT_EQ(dialogs_smart_art::label_lines(c.label, 10, width), c.lines) << c.label;
    }
}

TEST(SmartArtPicker, SlotColoursFollowTheSchemeAndFallBack) {
    using doc::props::Rgb;
    const Rgb fallback{0x15, 0x60, 0x82};
    std::vector<Rgb> palette;
    for (std::uint8_t i = 0; i < 10; ++i) palette.push_back(Rgb{i, i, i});
    EXPECT_EQ(dialogs_smart_art::slot_color(SmartArtColors::accent1, palette, 3), (Rgb{4, 4, 4}));
    EXPECT_EQ(dialogs_smart_art::slot_color(SmartArtColors::accent6, palette, 0), (Rgb{9, 9, 9}));
    EXPECT_EQ(dialogs_smart_art::slot_color(SmartArtColors::colorful, palette, 4), (Rgb{8, 8, 8}));
    EXPECT_EQ(dialogs_smart_art::slot_color(SmartArtColors::accent1, {}, 0), fallback);
    const std::vector<Rgb> six(palette.begin(), palette.begin() + 6);
    EXPECT_EQ(dialogs_smart_art::slot_color(SmartArtColors::colorful, six, 1), (Rgb{5, 5, 5}));
    EXPECT_EQ(dialogs_smart_art::slot_color(SmartArtColors::colorful, six, 2), fallback);
    EXPECT_EQ(dialogs_smart_art::colors_label(SmartArtColors::accent1), "Accent 1");
    EXPECT_EQ(dialogs_smart_art::colors_label(SmartArtColors::accent6), "Accent 6");
    EXPECT_EQ(dialogs_smart_art::colors_label(SmartArtColors::colorful), "Colorful");
}

TEST(SmartArtPicker, SketchesPaintInsideTheirRectangleAndSurviveAnEmptyOne) {
    ToolkitContext toolkit;
    ImGui::NewFrame();
    ImGui::Begin("sketches");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (const auto& l : dialogs_smart_art::kLayouts) {
        SCOPED_TRACE(std::string(l.id));
        const int before = dl->VtxBuffer.Size;
        dialogs_smart_art::preview(dl, 100, 100, 300, 200, l.layout, SmartArtColors::colorful, {}, IM_COL32_BLACK);
        ASSERT_GT(dl->VtxBuffer.Size, before);
        // The inner square of R = 84 centred on (200, 150): nothing strays past the margin of 8.
        for (int i = before; i < dl->VtxBuffer.Size; ++i) {
            const ImVec2 p = dl->VtxBuffer[i].pos;
            EXPECT_GE(p.x, 157.0f);
            EXPECT_LE(p.x, 243.0f);
            EXPECT_GE(p.y, 107.0f);
            EXPECT_LE(p.y, 193.0f);
        }
        dialogs_smart_art::preview(dl, 50, 50, 50, 50, l.layout, SmartArtColors::accent1, {}, IM_COL32_BLACK);
    }
    ImGui::End();
    ImGui::EndFrame();
}

}  // namespace
}  // namespace quirewell::interface
