// The Borders and Shading dialog without a window: how border sets read into line settings, what
// the presets and side switches do when clicked, the commands OK sends for what changed (and
// nothing when nothing did), one undo for the whole dialog, and the preview's side picking and
// strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "a11y_listening.hpp"
#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/borders.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/previews/border_preview.hpp"
#include "interface/previews/border_preview_internal.hpp"

namespace quirewell::interface {
namespace dialogs_para::detail {
// Declared by hand so the tests below can call it directly; the namespace and parameter type have
// to match the definition, or the test program does not link.
Json line_json(const LineForm& f);
}  // namespace dialogs_para::detail
namespace {

using dialogs_para::BordersForm;
using dialogs_para::LineForm;
using dialogs_para::Setting;
using doc::props::Border;
using doc::props::Borders;
using doc::props::BorderStyle;
using nlohmann::json;
namespace preview = dialogs_para;

// Each call builds a new session over its own document, so borders, shading and undo steps made in
// one app do not show in another.
ZuvaApp borders_app() {
    return ZuvaApp{std::make_unique<engine::Session>(doc::Document::from_text("one\ntwo")), Services{}, nullptr};
}

// The colour is left at its default, which LineForm reads back as an empty string.
Border line(float width, BorderStyle style = BorderStyle::single) {
    Border b;
    b.style = style;
    b.width = width;
    return b;
}

// The arguments run top, bottom, left, right, the same order as the first four entries of a form's
// sides. So four(1, 2, 1, 2) has a thin top and left and a thick bottom and right. Between stays
// unset.
Borders four(float top, float bottom, float left, float right) {
    Borders b;
    b.top = line(top);
    b.bottom = line(bottom);
    b.left = line(left);
    b.right = line(right);
    return b;
}

// A preset as its button sets it: the four outer sides on, between off.
void preset(LineForm& f, Setting s) {
    f.setting = s;
    // The positions stand for top, bottom, left, right and between, here and in the JSON the
    // dialog reports. The setting and the sides are two separate fields, so a test that changes
    // one has to keep the other in step.
    f.sides = {true, true, true, true, false};
}

// Order and duplicates are kept, so comparing the result checks which commands are sent, how many,
// and in what order.
std::vector<std::string> ids(const std::vector<std::pair<std::string, json>>& commands) {
    std::vector<std::string> out;
    for (const auto& [id, args] : commands) out.push_back(id);
    return out;
}

// Reading works backwards from stored borders to a preset. Four equal outer sides make a box; top
// and left at half the width of bottom and right make a shadow; the reverse makes 3D. Other
// mixtures are custom.
TEST(BordersLineForm, ReadsPresetsFromTheSidesWidths) {
    struct Case {
        const char* what;
        std::optional<Borders> borders;
        Setting setting;
        float width;
        std::array<bool, 5> sides;
    };
    Borders top_only;
    top_only.top = line(2);
    Borders with_between = four(1, 1, 1, 1);
    with_between.between = line(1);
    // Two ways for a side to be present and still count as off: style none with a real width, and
    // a real style with width 0. With no side left on, the width falls back to 0.5.
    Borders hidden;
    hidden.top = line(1, BorderStyle::none);
    hidden.left = line(0);
    const Case cases[] = {
        {"no borders", std::nullopt, Setting::none, 0.5f, {}},
        {"equal outer sides", four(1.5f, 1.5f, 1.5f, 1.5f), Setting::box, 1.5f, {true, true, true, true, false}},
        {"thin top and left", four(1, 2, 1, 2), Setting::shadow, 1, {true, true, true, true, false}},
        {"thin bottom and right", four(2, 1, 2, 1), Setting::threeD, 1, {true, true, true, true, false}},
        {"uneven", four(1, 2, 3, 2), Setting::custom, 1, {true, true, true, true, false}},
        {"top only", top_only, Setting::custom, 2, {true, false, false, false, false}},
        {"with between", with_between, Setting::custom, 1, {true, true, true, true, true}},
        {"no style or no width", hidden, Setting::none, 0.5f, {}},
    };
    // For shadow and 3D the width read is the thinner one: four(2, 1, 2, 1) gives 1, so widening
    // it again on sending restores the 2. A custom set takes its width from the first side on, as
    // with 1 from the uneven top.
    for (const Case& c : cases) {
        const LineForm f = LineForm::read(c.borders);
        EXPECT_EQ(f.setting, c.setting) << c.what;
        EXPECT_EQ(f.width, c.width) << c.what;
        EXPECT_EQ(f.sides, c.sides) << c.what;
        EXPECT_EQ(f.style, BorderStyle::single) << c.what;
        EXPECT_EQ(f.color, "") << c.what;
    }
    // Only the top side is dotted and red, so this shows that style and colour come from the first
    // side, not from a majority. Each colour part takes two uppercase hex digits, zeros included:
    // C0, 00, 0A.
    Borders red = four(1, 1, 1, 1);
    red.top->style = BorderStyle::dotted;
    red.top->color = doc::props::Rgb{0xC0, 0, 0x0A};
    const LineForm f = LineForm::read(red);
    EXPECT_EQ(f.style, BorderStyle::dotted);
    EXPECT_EQ(f.color, "C0000A");
}

// The presets and the side switches of the Borders page, clicked in the dialog: each click's
// setting and sides as scripts read them.
TEST(BordersDialog, PresetsAndSideSwitchesFollowEachOther) {
    ZuvaApp app = borders_app();
    DialogClicks clicks(app);
    clicks.open("borders");
    using Sides = std::vector<bool>;
    struct Step {
        const char* click;
        const char* setting;
        Sides sides;
    };
    // The steps share one dialog and each starts from the state the last one left, so their order
    // matters. The last click falls at (90, 60) in the preview: 6 from the paragraph box's bottom
    // edge at 66, but 16 from its middle line at 44, so the bottom side is switched off.
    const Step steps[] = {
        {"setting.custom", "custom", {true, true, true, true, false}},  // custom from no side
        {"setting.none", "none", {false, false, false, false, false}},
        {"side.between", "custom", {false, false, false, false, true}},
        {"setting.custom", "custom", {false, false, false, false, true}},  // custom keeps the sides
        {"side.between", "none", {false, false, false, false, false}},     // the last side off
        {"side.left", "custom", {false, false, true, false, false}},
        {"setting.box", "box", {true, true, true, true, false}},
        {"side.between", "custom", {true, true, true, true, true}},
        {"side.between", "custom", {true, true, true, true, false}},  // custom, even with the four outer sides on
        {"setting.shadow", "shadow", {true, true, true, true, false}},
        {"preview", "custom", {true, false, true, true, false}},  // the box's centre is nearest the bottom side
    };
    for (const Step& s : steps) {
        clicks.click(s.click);
        const json para = clicks.form()["form"]["para"];
        EXPECT_EQ(para["setting"], s.setting) << s.click;
        EXPECT_EQ(para["sides"].get<Sides>(), s.sides) << s.click;
    }
}

// The reverse of reading: one width in the form becomes a width for each side, doubled on bottom
// and right for a shadow and on top and left for 3D, then kept within 0.25 to 6.
TEST(BordersLineForm, SidesArgumentWidensShadowAnd3DSides) {
    LineForm f;
    f.width = 1.5f;
    f.setting = Setting::shadow;
    f.sides = {true, true, true, true, false};
    json sides = f.sides_param();
    // The whole object is compared, so this also shows that an empty colour adds no color member.
    EXPECT_EQ(sides["top"], (json{{"style", "single"}, {"width", 1.5}}));
    EXPECT_EQ(sides["left"]["width"], 1.5);
    EXPECT_EQ(sides["bottom"]["width"], 3.0);
    EXPECT_EQ(sides["right"]["width"], 3.0);
    EXPECT_FALSE(sides.contains("between"));
    f.width = 4.5f;
    EXPECT_EQ(f.sides_param()["bottom"]["width"], 6.0) << "doubled, then kept to 6";
    f.setting = Setting::threeD;
    sides = f.sides_param();
    EXPECT_EQ(sides["top"]["width"], 6.0);
    EXPECT_EQ(sides["bottom"]["width"], 4.5);

    // Custom widens no side, which leaves the limits to be seen alone: 0.1 is raised to 0.25 and,
    // further down, 9 is lowered to 6. The colour text is passed on as typed, spaces and #
    // included, once it reads as a colour.
    f.setting = Setting::custom;
    f.width = 0.1f;
    f.style = BorderStyle::dotDash;
    f.color = " #00ff80 ";
    EXPECT_EQ(f.sides_param()["top"], (json{{"style", "dotDash"}, {"width", 0.25}, {"color", " #00ff80 "}}));
    f.width = 9;
    f.color = "automatic";
    EXPECT_EQ(f.sides_param()["top"], (json{{"style", "dotDash"}, {"width", 6.0}})) << "no colour member";
    f.style = BorderStyle::none;
    // A side that is on but has no style is still sent, with the style written as "nil"; sides
    // that are off are left out altogether.
    EXPECT_EQ(f.sides_param()["top"]["style"], "nil");
    f.setting = Setting::none;
    f.sides = {};
    // With no side on, the argument is an empty object, not null.
    EXPECT_EQ(f.sides_param(), json::object());
}

TEST(BordersForm, ReadsTheCaretParagraphAndSectionAndSendsNothingUnchanged) {
    ZuvaApp app = borders_app();
    // These three commands give the caret's paragraph and section something to read, each with a
    // different width or colour, so a value read from the wrong place would show.
    ASSERT_TRUE(app.session->run("para.borders", json{{"kind", "outside"}, {"width", 1.5}, {"color", "1F4E79"}}));
    ASSERT_TRUE(app.session->run("para.shading", json{{"color", "ffeeaa"}}));
    ASSERT_TRUE(app.session->run("design.pageBorders", json{{"kind", "box"}, {"width", 3}}));
    BordersForm f = *BordersForm::read(app, 7);
    EXPECT_EQ(f.tab, 2) << "a page above 2 is the Shading page";
    EXPECT_EQ(f.para.setting, Setting::box);
    EXPECT_EQ(f.para.width, 1.5f);
    EXPECT_EQ(f.para.color, "1F4E79");
    EXPECT_EQ(f.page.setting, Setting::box);
    EXPECT_EQ(f.page.width, 3.0f);
    EXPECT_EQ(f.fill, "FFEEAA");
    EXPECT_TRUE(f.wholeDoc);
    EXPECT_FALSE(f.toText);
    // Changes are found by comparing the form with the copy kept when it was read. The fill was
    // given as ffeeaa and reads as FFEEAA, and that difference in case must not count as a change.
    EXPECT_TRUE(f.commands().empty());
    f.tab = 0;
    EXPECT_TRUE(f.commands().empty()) << "the page shown is no change";

    const json seen = dialogs::json(f);
    EXPECT_EQ(seen["para"], (json{{"setting", "box"},
                                  {"style", "single"},
                                  {"color", "1F4E79"},
                                  {"width", 1.5},
                                  {"sides", {true, true, true, true, false}}}));
    EXPECT_EQ(seen["fill"], "FFEEAA");
    EXPECT_EQ(seen["wholeDoc"], true);
    EXPECT_EQ(seen["fillToText"], false);

    // The name pageBorders opens the same dialog as borders, only with the Page Border page (tab
    // 1) in front.
    ASSERT_TRUE(dialogs::open_named(app, "pageBorders"));
    const json opened = app.dialog->to_json();
    EXPECT_EQ(opened["dialog"], "borders");
    EXPECT_EQ(opened["form"]["tab"], 1);
    EXPECT_EQ(app.dialog->title(), "Borders and Shading");
}

TEST(BordersForm, APlainParagraphReadsEmptyAndAnOddWidthIsKept) {
    ZuvaApp app = borders_app();
    BordersForm f = *BordersForm::read(app, 0);
    EXPECT_EQ(f.para.setting, Setting::none);
    EXPECT_EQ(f.para.width, 0.5f);
    EXPECT_EQ(dialogs::json(f)["fill"], "");
    Borders odd;
    odd.bottom = line(0.4f);
    // 0.4f is not exactly 0.4 as a double, so the expected value is widened from the float.
    // Rounding the width, or snapping it to a list of choices, would fail here.
    EXPECT_EQ(dialogs_para::detail::line_json(LineForm::read(odd))["width"], static_cast<double>(0.4f))
        << "written unchanged";
}

TEST(BordersForm, SendsOneCommandPerChangedPageInOrder) {
    ZuvaApp app = borders_app();
    // An untouched copy of the form as read. Each case below starts from it again, so changes from
    // one case do not leak into the next.
    const BordersForm read = *BordersForm::read(app, 0);

    BordersForm f = read;
    preset(f.page, Setting::box);
    auto sent = f.commands();
    ASSERT_EQ(ids(sent), (std::vector<std::string>{"design.pageBorders"}));
    EXPECT_EQ(sent[0].second["applyTo"], "document");
    // Top, bottom, left and right; between is off and so is absent.
    EXPECT_EQ(sent[0].second["sides"].size(), 4u);
    f.wholeDoc = false;
    EXPECT_EQ(f.commands()[0].second["applyTo"], "section");

    f = read;
    f.fill = "";
    // The fill is as empty as it was read, so changing where it applies is the only change, and
    // that alone is enough to send a command. An empty fill is sent as a null colour.
    f.fillToText = true;
    sent = f.commands();
    ASSERT_EQ(ids(sent), (std::vector<std::string>{"format.shading"}));
    EXPECT_EQ(sent[0].second, (json{{"color", nullptr}}));

    // All three pages changed at once: the order is paragraph borders, page borders, shading,
    // whatever order the fields were set in. The fill is sent in uppercase.
    f = read;
    preset(f.para, Setting::box);
    preset(f.page, Setting::box);
    f.fill = "abcdef";
    sent = f.commands();
    EXPECT_EQ(ids(sent), (std::vector<std::string>{"para.borders", "design.pageBorders", "para.shading"}));
    EXPECT_EQ(sent[2].second, (json{{"color", "ABCDEF"}}));

    // Around the text: one border from the first outer side on, in the order top, left, bottom, right.
    f = read;
    f.toText = true;
    // Bottom and left are on. Bottom comes first in the array, but the text border looks at left
    // before bottom, so it takes the left side's 1 and not the 2 that the shadow gives the bottom.
    f.para.sides = {false, true, true, false, false};
    f.para.setting = Setting::shadow;
    f.para.width = 1;
    // Text that is not a colour becomes null here, where the sides argument simply leaves the
    // member out.
    f.para.color = "nope";
    sent = f.commands();
    ASSERT_EQ(ids(sent), (std::vector<std::string>{"format.set"}));
    const json border = sent[0].second["props"]["border"];
    EXPECT_EQ(border["style"], "single");
    EXPECT_EQ(border["width"], 1.0) << "the left side's width, not the doubled bottom's";
    EXPECT_EQ(border["color"], nullptr);
    EXPECT_EQ(border["space"], 0.0);
    f.para.sides = {false, false, false, false, true};
    const json none = f.commands()[0].second["props"]["border"];
    EXPECT_EQ(none["style"], "none") << "between alone gives the text no border";
    EXPECT_EQ(none["width"], 0.0);

    // A form built by hand has no copy of what was read to compare with, so it sends nothing even
    // though a border is set.
    BordersForm unread;
    preset(unread.para, Setting::box);
    EXPECT_TRUE(unread.commands().empty()) << "without the form as read";
}

TEST(BordersForm, OkAppliesEveryPageAsOneUndoStep) {
    ZuvaApp app = borders_app();
    BordersForm f = *BordersForm::read(app, 2);
    preset(f.para, Setting::shadow);
    f.para.width = 1.5f;
    f.para.style = BorderStyle::double_;
    preset(f.page, Setting::box);
    f.page.color = "FF0000";
    f.fill = "D9E2F3";
    // Counted before apply so that the three commands can be shown to add a single step between
    // them.
    const std::size_t steps = app.session->undo_stack.size();
    f.apply(app);
    EXPECT_EQ(app.session->undo_stack.size(), steps + 1);
    // The joining flag has to be off again afterwards, or the next edit would be merged into the
    // dialog's undo step.
    EXPECT_FALSE(app.session->join_previous);
    const engine::Session& s = *app.session;
    const doc::props::ParaProps& props = s.doc.para(doc::StoryRef::Body(), doc::Path{{0}})->props.get();
    ASSERT_TRUE(props.borders && props.borders->bottom && props.borders->top);
    EXPECT_EQ(props.borders->top->width, 1.5f);
    EXPECT_EQ(props.borders->bottom->width, 3.0f);
    EXPECT_EQ(props.borders->bottom->style, BorderStyle::double_);
    EXPECT_EQ(props.shading, (doc::props::Rgb{0xD9, 0xE2, 0xF3}));
    // The form applies page borders to the whole document unless told otherwise, so every section
    // is checked, not just the caret's.
    for (const auto& [end, sect] : s.doc.sections()) {
        ASSERT_TRUE(sect->pageBorders);
        EXPECT_EQ(sect->pageBorders->left->color, (doc::props::Rgb{0xFF, 0, 0}));
    }
    // A round trip: stored widths of 1.5 at the top and 3 at the bottom read back as a shadow of
    // width 1.5.
    const BordersForm again = *BordersForm::read(app, 0);
    EXPECT_EQ(again.para.setting, Setting::shadow);
    EXPECT_EQ(again.para.width, 1.5f);

    ASSERT_TRUE(app.session->run("edit.undo", json::object()));
    const BordersForm undone = *BordersForm::read(app, 0);
    EXPECT_EQ(undone.para.setting, Setting::none);
    EXPECT_EQ(undone.page.setting, Setting::none);
    EXPECT_EQ(undone.fill, "");
}

// A refused first command leaves no step of its own: the page border that follows is then a step
// of its own too, and one undo takes back the dialog's change and never the edit typed before it.
TEST(BordersForm, ARefusedFirstCommandDoesNotJoinTheEditBeforeTheDialog) {
    ZuvaApp app = borders_app();
    ASSERT_TRUE(app.session->run("text.insert", json{{"text", "typed "}}));
    BordersForm f = *BordersForm::read(app, 0);
    preset(f.para, Setting::box);
    f.toText = true;
    f.para.width = std::numeric_limits<float>::quiet_NaN();  // a text border without a width
    preset(f.page, Setting::box);
    const auto commands = f.commands();
    ASSERT_EQ(ids(commands), (std::vector<std::string>{"format.set", "design.pageBorders"}));
    // The refusal is tried on a second app, so the session under test keeps its undo steps as they
    // were before apply.
    ZuvaApp other = borders_app();
    ASSERT_FALSE(other.session->run(commands[0].first, commands[0].second)) << "the first command is refused";
    f.apply(app);
    ASSERT_TRUE(app.session->run("edit.undo", json::object()));
    EXPECT_EQ(BordersForm::read(app, 1)->page.setting, Setting::none) << "the page border is undone";
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with "typed ".
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), true).rfind("typed ", 0), 0u)
        << "the typed text stays";
}

// The three pages are chosen from a row of selectable buttons, the page shown drawn selected.
TEST(BordersDialog, ThePagesAreARowOfSelectableButtons) {
    ZuvaApp app = borders_app();
    DialogClicks clicks(app);
    clicks.open("pageBorders");
    listen_as_screen_reader(app);
    // (name, selected) of the page selector's entries, as a screen reader finds them.
    const auto pages = [&] {
        std::vector<std::pair<std::string, bool>> out;
        // Two frames are drawn and the list is cleared in each, so only what the second frame
        // noted is returned. The notes are read before end_frame closes the frame.
        for (int i = 0; i < 2; ++i) {
            clicks.frame();
            out.clear();
            for (const auto& [id, node] : a11y::noted()) {
                const std::string name = node.label.value_or("");
                if (node.role == a11y::Role::list_item &&
                    (name == "Borders" || name == "Page Border" || name == "Shading"))
                    out.emplace_back(name, node.selected);
            }
            a11y::end_frame(app);
        }
        return out;
    };
    using Pages = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(pages(), (Pages{{"Borders", false}, {"Page Border", true}, {"Shading", false}}));
    clicks.click("page2");
    EXPECT_EQ(clicks.form()["form"]["tab"], 2);
    EXPECT_EQ(pages(), (Pages{{"Borders", false}, {"Page Border", false}, {"Shading", true}}));
    // The second entry of a rect is its y, so equal values put the first and last page buttons at
    // the same height.
    const json a = clicks.item("page0")["rect"], b = clicks.item("page2")["rect"];
    ASSERT_TRUE(a.is_array() && b.is_array());
    EXPECT_EQ(a[1], b[1]) << "one row";
}

// First the box each target draws in the preview, then the side a point picks. The paragraph box
// spans y 22 to 66 with its between line at 44, the numbers the cases below rely on.
TEST(BordersPreview, PicksTheNearestSideWithin14Points) {
    const quirewell::geom::Rect r{0, 0, preview::kPreviewWidth, preview::kPreviewHeight};
    const auto para = preview::target_box(r, preview::PreviewTarget::paragraph);
    EXPECT_EQ(para, (quirewell::geom::Rect{22, 22, 136, 44}));
    const auto text = preview::target_box(r, preview::PreviewTarget::text);
    EXPECT_FLOAT_EQ(text.w, 0.62f * 136);
    EXPECT_EQ(text.h, 14);
    const auto page = preview::target_box(r, preview::PreviewTarget::page);
    EXPECT_EQ(page, (quirewell::geom::Rect{10, 10, 160, 100}));

    struct Case {
        preview::PreviewTarget target;
        float x, y;
        std::optional<std::size_t> side;
    };
    using T = preview::PreviewTarget;
    // The limit is exclusive: 79.9 lies 13.9 below the bottom edge at 66 and picks it, while 80
    // lies exactly 14 below and picks nothing. Ties go to the lower index, so the corner gives
    // top. Only the paragraph offers between here: the middle of the text box gives top, and the
    // middle of the page is 50 from its nearest edges.
    const Case cases[] = {
        {T::paragraph, 90, 44, 4},             // the middle: between
        {T::paragraph, 90, 20, 0},             // just above the top
        {T::paragraph, 90, 70, 1},             // just below the bottom
        {T::paragraph, 22, 40, 2},             // on the left edge, nearer it than the middle line
        {T::paragraph, 22, 22, 0},             // the corner: top before left
        {T::paragraph, 90, 79.9f, 1},          // just under 14 points below
        {T::paragraph, 90, 80, std::nullopt},  // 14 points: out
        {T::text, 60, 29, 0},                  // the middle of a text box: top and bottom tie, top wins
        {T::page, 90, 60, std::nullopt},       // the middle of the page: no between side
    };
    for (const Case& c : cases) {
        const auto box = preview::target_box(r, c.target);
        EXPECT_EQ(preview::pick_side(box, c.target, {c.x, c.y}), c.side) << c.x << "," << c.y;
    }
}

TEST(BordersPreview, EachStyleDrawsItsPattern) {
    // A horizontal side 40 long, so a stroke's length is just the difference in x between its
    // ends.
    const preview::Segment top{{0, 0}, {40, 0}};
    struct Case {
        BorderStyle style;
        std::size_t strokes;
        float first_length;
        float width;
    };
    // All styles are drawn at width 2. Double and triple split into strokes of width 1, thick
    // grows to 3, and the patterned styles become several short strokes. The 0 given as the wave's
    // length is not compared.
    const Case cases[] = {
        {BorderStyle::none, 0, 0, 0},     {BorderStyle::single, 1, 40, 2}, {BorderStyle::thick, 1, 40, 3},
        {BorderStyle::double_, 2, 40, 1}, {BorderStyle::triple, 3, 40, 1}, {BorderStyle::dotted, 8, 2, 2},
        {BorderStyle::dashed, 4, 8, 2},   {BorderStyle::dotDash, 5, 8, 2}, {BorderStyle::wave, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const auto strokes = preview::side_strokes(top, c.style, 2);
        ASSERT_EQ(strokes.size(), c.strokes) << static_cast<int>(c.style);
        // Style none gives no strokes, so there is no first one to look at.
        if (strokes.empty()) continue;
        EXPECT_EQ(strokes[0].width, c.width) << static_cast<int>(c.style);
        if (c.style == BorderStyle::wave) {
            // One zigzag segment for every 4 of length: 40 / 4 = 10 segments, which need 11
            // points.
            EXPECT_EQ(strokes[0].points.size(), 11u);
            continue;
        }
        const auto& p = strokes[0].points;
        EXPECT_FLOAT_EQ(p.back().x - p.front().x, c.first_length) << static_cast<int>(c.style);
    }
    const auto triple = preview::side_strokes(top, BorderStyle::triple, 2);
    EXPECT_FLOAT_EQ(triple[0].points[0].y, 3) << "offsets along the normal";
    EXPECT_FLOAT_EQ(triple[2].points[0].y, -3);
    // Widths are scaled by 1.2 and then held between 1 and 6: 0.25 would give 0.3 and is raised to
    // 1, 3 gives 3.6, and 6 would give 7.2 and is lowered to 6. NaN falls back to the minimum, so
    // a stroke still has a usable width.
    EXPECT_EQ(preview::stroke_width(0.25f), 1);
    EXPECT_FLOAT_EQ(preview::stroke_width(3), 3.6f);
    EXPECT_EQ(preview::stroke_width(6), 6);
    EXPECT_EQ(preview::stroke_width(std::numeric_limits<float>::quiet_NaN()), 1);
}

}  // namespace
}  // namespace quirewell::interface
