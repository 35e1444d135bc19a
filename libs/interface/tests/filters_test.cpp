// The text clean-up filters and the unsmoothed wheel amount.
#include <cmath>

#include <gtest/gtest.h>

#include "interface/widgets/scroll.hpp"
#include "interface/widgets/text_filters.hpp"

namespace quirewell::interface::scroll::detail {
// Declared here by hand because the scroll test below calls it directly; the namespace and
// signature must agree with the definition, or the test program will not link.
bool matches(const Mods& held, const Mods& pattern);
}  // namespace quirewell::interface::scroll::detail

namespace quirewell::interface {
namespace {

TEST(TextFilters, NewLabel) {
    // One character repeated makes the cut at 40 easy to see. Leading spaces are neither trimmed
    // nor free: ten of them leave room for only 30 letters.
    const std::string letters50(50, 'a');
    EXPECT_EQ(clean_new_label(letters50), std::string(40, 'a'));
    EXPECT_EQ(clean_new_label(std::string(10, ' ') + std::string(40, 'b')),
              std::string(10, ' ') + std::string(30, 'b'));
    // Quotes are dropped before the length is cut. Cutting first would keep the five quotes and 35
    // letters, and then leave 35 instead of 40.
    EXPECT_EQ(clean_new_label("\"\"\"\"\"" + std::string(45, 'c')), std::string(40, 'c'));
    // The tab, the line feed and U+0085 vanish without leaving a space in their place, so "Fig"
    // and "ure" join up. The ordinary space and the no-break space both stay.
    EXPECT_EQ(clean_new_label("Fig\ture\n A\u0085B\u00A0C\\"), "Figure AB\u00A0C");
    // A label can come out as nothing but a space: the quote, the backslash and the control
    // character go, and the rest is not trimmed.
    EXPECT_EQ(clean_new_label(" \"\\\x01"), " ");
}

TEST(TextFilters, MarkerText) {
    EXPECT_EQ(clean_marker_text("\uF0B7"), "\u2022");
    // U+E000 and U+F8FF are the two ends of the private use area, and each becomes a bullet on its
    // own. The spaces around them are kept.
    EXPECT_EQ(clean_marker_text(" \uE000x\uF8FF "), " \u2022x\u2022 ");
    // U+F900 is the first code point past that area, and U+F0000 belongs to a supplementary
    // private use plane; neither is replaced.
    EXPECT_EQ(clean_marker_text("\uF900\U000F0000"), "\uF900\U000F0000");
}

TEST(Scroll, UnsmoothedAmount) {
    using scroll::Phase;
    using scroll::WheelEvent;
    const scroll::Options options;  // zoom: Mod, sideways: Shift
    struct Case {
        std::vector<WheelEvent> events;
        float x, y;
    };
    Mods shift;
    shift.shift = true;
    Mods mod;
    mod.command = true;
    Mods ctrl;
    ctrl.ctrl = true;
    // Amounts are summed over the events after conversion with the 8 and 900 passed below: two
    // events of 3 lines give 2 * 3 * 8 = 48, and one page gives 900 on either axis. Shift moves -2
    // lines to x as -16. Wheel events held with command or ctrl add nothing, and neither do the
    // start and end phases. The event holding a NaN must be left out whole, since adding it would
    // turn the sum into NaN; only 2 and 7 remain.
    const Case cases[] = {
        {{}, 0, 0},
        {{{0, 3, WheelUnit::lines, Phase::moving, {}}, {0, 3, WheelUnit::lines, Phase::moving, {}}}, 0, 48},
        {{{0, 3, WheelUnit::lines, Phase::moving, mod}}, 0, 0},
        {{{0, 3, WheelUnit::lines, Phase::moving, ctrl}}, 0, 0},
        {{{0, -2, WheelUnit::lines, Phase::moving, shift}}, -16, 0},
        {{{1, 0, WheelUnit::pages, Phase::moving, {}}}, 900, 0},
        {{{0, 1, WheelUnit::pages, Phase::moving, {}}}, 0, 900},
        {{{0, 5, WheelUnit::points, Phase::start, {}}, {0, 5, WheelUnit::points, Phase::end, {}}}, 0, 0},
        {{{0, std::nanf(""), WheelUnit::points, Phase::moving, {}}, {2, 7, WheelUnit::points, Phase::moving, {}}},
         2,
         7},
    };
    for (const auto& c : cases) {
        auto [x, y] = scroll::unsmoothed_scroll(c.events, 8, 900, options);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
    // An empty pattern does not mean "whatever is held": with shift down it must not match.
    EXPECT_FALSE(scroll::detail::matches(shift, Mods{}));
}

}  // namespace
}  // namespace quirewell::interface

#include <cmath>

#include "interface/chrome/icons.hpp"
#include "interface/chrome/icons_internal.hpp"

namespace quirewell::interface {
namespace {

TEST(Icons, FallbackInitialAndLibraryLayout) {
    EXPECT_EQ(icons::detail::fallback_initial("xyz"), "X");
    EXPECT_EQ(icons::detail::fallback_initial("\u00E9t\u00E9"), "\u00E9");
    EXPECT_EQ(icons::detail::fallback_initial(""), "");
    EXPECT_FALSE(icons::detail::known("Bold"));
    EXPECT_TRUE(icons::detail::known("bold"));

    // The scale is the shorter side over the 24-unit box, so 48 by 48 gives 2 and 48 by 24 gives
    // 1.
    auto square = icons::detail::library_layout("arrow-right", 0, 0, 48, 48);
    ASSERT_TRUE(square);
    EXPECT_FLOAT_EQ(square->scale, 2);
    // Has to stop the test when it fails, because the first piece is indexed further down.
    ASSERT_FALSE(square->pieces.empty());
    auto wide = icons::detail::library_layout("arrow-right", 0, 0, 48, 24);
    ASSERT_TRUE(wide);
    EXPECT_FLOAT_EQ(wide->scale, 1);
    // The box is centred: a point at box x maps to 24 + (x - 12) across a 48-wide rectangle.
    const auto [bx, by] = square->pieces[0].points[0];
    const auto [wx, wy] = wide->pieces[0].points[0];
    // The square layout starts at 0 with scale 2, so bx / 2 recovers the box coordinate. A point
    // at box x 18 is at 36 in the square and at 24 + (18 - 12) = 30 in the wide rectangle.
    EXPECT_FLOAT_EQ(wx, 24 + (bx / 2 - 12));
    // The height of 24 is filled exactly at scale 1, so y has no centring offset.
    EXPECT_FLOAT_EQ(wy, by / 2);
    EXPECT_FALSE(icons::detail::library_layout("Arrow-Right", 0, 0, 48, 48));
    EXPECT_FALSE(icons::detail::library_layout("arrow_right", 0, 0, 48, 48));
    // A NaN side does not spread into the scale; the width alone decides it, 48 / 24 = 2.
    EXPECT_FLOAT_EQ(icons::detail::library_layout("arrow-right", 0, 0, 48, std::nanf(""))->scale, 2);
}

}  // namespace
}  // namespace quirewell::interface

#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/file_view/backstage_filters.hpp"
#include "interface/file_view/backstage_internal.hpp"

namespace quirewell::interface {
namespace {

TEST(TemplateFilter, MatchesKeyAndTitles) {
    auto keys = [&](std::string_view q) {
        std::vector<std::string> out;
        for (const auto& [title, key] : backstage::matching_templates(q, backstage::templates())) out.push_back(key);
        return out;
    };
    // The interface language is global state, so the test sets it rather than relying on what ran
    // before.
    i18n::CURRENT = i18n::effective("en");
    EXPECT_EQ(keys(""), (std::vector<std::string>{"blank", "sample", "letter", "resume", "report"}));
    EXPECT_EQ(keys("re"), (std::vector<std::string>{"resume", "report"})) << "R\u00E9sum\u00E9 through its key";
    EXPECT_EQ(keys("letter"), std::vector<std::string>{"letter"});
    EXPECT_EQ(keys("res"), std::vector<std::string>{"resume"});
    // The key "resume" has no accent, so this match can only come through the title, whose capital
    // R is lower-cased first.
    EXPECT_EQ(keys("r\u00E9s"), std::vector<std::string>{"resume"});
    // The key "blank" does not contain "doc"; the title is what matches.
    EXPECT_EQ(keys("doc"), std::vector<std::string>{"blank"});
    EXPECT_TRUE(keys("zzz").empty());
    // The entries given are the ones filtered, in their order.
    const std::vector<backstage::TemplateEntry> given{{"Zebra notes", "zebra"}, {"Report", "report"}, {"Zoo", "z"}};
    std::vector<std::string> found;
    for (const auto& [title, key] : backstage::matching_templates("z", given)) found.push_back(key);
    EXPECT_EQ(found, (std::vector<std::string>{"zebra", "z"}));
}

// With a translated interface the translated titles match too, lower-cased in full Unicode; the
// English titles and the keys still match.
TEST(TemplateFilter, TranslatedTitlesMatchBesideTheEnglishOnes) {
    auto keys = [&](std::string_view q) {
        std::vector<std::string> out;
        for (const auto& [title, key] : backstage::matching_templates(q, backstage::templates())) out.push_back(key);
        return out;
    };
    i18n::CURRENT = i18n::effective("ru");
    using Keys = std::vector<std::string>;
    EXPECT_EQ(keys("\u0440\u0435\u0437\u044E"), Keys{"resume"}) << "\u0420\u0435\u0437\u044E\u043C\u0435 lower-cased";
    EXPECT_EQ(keys("\u043F\u0438\u0441\u044C"), Keys{"letter"});
    EXPECT_EQ(keys("\u0434\u043E\u043A\u0443\u043C"), Keys{"blank"});
    EXPECT_EQ(keys("lett"), Keys{"letter"}) << "the English title still matches";
    EXPECT_EQ(keys("blank"), Keys{"blank"});
    // The key "blank" has no "e", so that entry is found through a title, while "sample" shows
    // that a match need not be at the start.
    EXPECT_EQ(keys("e"), (Keys{"blank", "sample", "letter", "resume", "report"})) << "in the table's order";
    EXPECT_TRUE(keys("\u0437\u0437\u0437").empty());
    // Puts the global language back for the tests that follow. The same lambda then finds nothing
    // for the Russian text, so the language is taken at each call and not stored.
    i18n::CURRENT = i18n::effective("en");
    EXPECT_TRUE(keys("\u0440\u0435\u0437\u044E").empty()) << "an English interface has no Russian titles";
}

}  // namespace
}  // namespace quirewell::interface

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/dialogs/recipient_filter.hpp"
#include "interface/dialogs/recipient_filter_steps.hpp"

namespace quirewell::interface {
namespace {

using nlohmann::json;

TEST(RecipientFilter, ReadFromTheMergeStateAndSentAsArguments) {
    engine::cmd::mailings::MergeState merge;
    merge.fields = {" City ", "", "Name"};
    // Names are trimmed and blank ones left out, so the offered list can be shorter than the
    // session's and its positions do not line up with the record columns.
    EXPECT_EQ(dialogs::offered_fields(merge.fields), (std::vector<std::string>{"City", "Name"}));
    EXPECT_FALSE(dialogs::RecipientFilter::from_session(merge).open);
    merge.sort.push_back({"Name", true});
    // Mind the member order: the session's rule is field, value, or-flag, operator, while the
    // form's row is field, operator, value, or-flag.
    merge.rules.push_back({"City", "x", false, engine::cmd::mailings::FilterOp::notBlank});
    merge.rules.push_back({"Name", "An", true, engine::cmd::mailings::FilterOp::contains});
    dialogs::RecipientFilter form = dialogs::RecipientFilter::from_session(merge);
    EXPECT_TRUE(form.open);
    ASSERT_EQ(form.rules.size(), 2u);
    EXPECT_EQ(form.rules[0].op, engine::cmd::mailings::FilterOp::notBlank);
    EXPECT_FALSE(form.rules[0].or_);
    EXPECT_TRUE(form.rules[1].or_);
    EXPECT_EQ(form.sort[0], (std::pair<std::string, bool>{"Name", true}));
    EXPECT_EQ(form.sort[1].first, "");
    // A condition left without a field is not sent; blank comparisons still send their value;
    // the first rule says "and"; filled slots go in slot order.
    form.rules.insert(form.rules.begin() + 1, dialogs::FilterRow{});
    // Slot 0 loses its field but keeps its descending flag, and slot 2 is filled. Only the slot
    // with a field is sent, so the list has the single key City and nothing for the gaps.
    form.sort[0] = {"", true};
    form.sort[2] = {"City", false};
    EXPECT_EQ(form.params(), json::parse(R"({
        "rules": [{"field": "City", "op": "notBlank", "value": "x", "join": "and"},
                  {"field": "Name", "op": "contains", "value": "An", "join": "or"}],
        "sort": [{"field": "City", "descending": false}]})"));
    EXPECT_TRUE(dialogs::names_a_field(form));
    dialogs::RecipientFilter empty;
    empty.rules.push_back({});
    EXPECT_FALSE(dialogs::names_a_field(empty)) << "a condition at (none) does not make the filter active";
    // Unlike params(), this dump hides nothing: the row without a field and all three sort slots
    // appear, and the join is a plain boolean.
    EXPECT_EQ(dialogs::filter_json(empty), json::parse(R"({"open": false,
        "rules": [{"field": "", "op": "equal", "value": "", "or": false}],
        "sort": [["", false], ["", false], ["", false]]})"));
}

TEST(RecipientFilter, ASessionWithMoreThanThreeSortKeysShowsAndSendsTheFirstThree) {
    engine::cmd::mailings::MergeState merge;
    for (const char* f : {"A", "B", "C", "D", "E"}) merge.sort.push_back({f, false});
    const dialogs::RecipientFilter form = dialogs::RecipientFilter::from_session(merge);
    EXPECT_TRUE(form.open);
    EXPECT_EQ(form.sort[2].first, "C");
    EXPECT_EQ(form.params()["sort"], json::parse(R"([{"field": "A", "descending": false},
        {"field": "B", "descending": false}, {"field": "C", "descending": false}])"));
}

// What the form sends is what the filter command reads: the condition and the key take effect.
TEST(RecipientFilter, TheFilterCommandTakesTheSentConditionsAndKeys) {
    engine::Session session(doc::Document::from_text("x"));
    session.merge.fields = {"City", "Name"};
    // Each record's values stand in the order of the fields. `all` holds every record, and
    // `records` those left after filtering and sorting.
    session.merge.all = {{"Oslo", "An"}, {"Rome", "Bo"}, {"Rome", "Cy"}};
    session.merge.records = session.merge.all;
    dialogs::RecipientFilter form;
    form.rules.push_back({"City", engine::cmd::mailings::FilterOp::equal, "Rome", false});
    form.sort[0] = {"Name", true};
    ASSERT_TRUE(session.run("mailings.filterRecipients", form.params()));
    ASSERT_EQ(session.merge.rules.size(), 1u);
    // The rule keeps the two Rome records and drops Oslo; sorting by Name descending then puts Cy
    // before Bo.
    EXPECT_EQ(session.merge.records, (std::vector<std::vector<std::string>>{{"Rome", "Cy"}, {"Rome", "Bo"}}));
}

TEST(RecipientFilter, AnEmptyValueIsSentAndAnEmptyFormSendsEmptyLists) {
    dialogs::RecipientFilter form;
    EXPECT_EQ(form.params(), json::parse(R"({"rules": [], "sort": []})"));
    // An empty value is a real comparison as long as the row names a field, so the rule is kept.
    form.rules.push_back({"City", engine::cmd::mailings::FilterOp::equal, "", false});
    const auto [rules, keys] = dialogs::merge_forms(form);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].value, "");
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(form.params()["rules"].size(), 1u);
}

}  // namespace
}  // namespace quirewell::interface

#include <imgui.h>

#include "interface/chrome/theme.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

// Whether a point lies in one of the solid triangles (all three corners opaque) drawn so far.
bool painted_at(const ImDrawList& dl, ImVec2 p) {
    // Cross product whose sign tells on which side of the line from a to b the point c lies; zero
    // means on the line.
    auto side = [](ImVec2 a, ImVec2 b, ImVec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    for (int i = 0; i + 2 < dl.IdxBuffer.Size; i += 3) {
        const ImDrawVert& a = dl.VtxBuffer[dl.IdxBuffer[i]];
        const ImDrawVert& b = dl.VtxBuffer[dl.IdxBuffer[i + 1]];
        const ImDrawVert& c = dl.VtxBuffer[dl.IdxBuffer[i + 2]];
        // Dear ImGui's anti-aliased edges fade out to transparent vertices. Counting those
        // triangles would report points just outside the shape as painted.
        if ((a.col >> IM_COL32_A_SHIFT & 0xFF) == 0 || (b.col >> IM_COL32_A_SHIFT & 0xFF) == 0 ||
            (c.col >> IM_COL32_A_SHIFT & 0xFF) == 0)
            continue;
        const float d1 = side(a.pos, b.pos, p), d2 = side(b.pos, c.pos, p), d3 = side(c.pos, a.pos, p);
        // Triangles may wind either way, so all signs non-negative or all non-positive both mean
        // inside. Points on an edge count as painted.
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
    }
    return false;
}

// A filled piece with inner corners (the lightning bolt's zigzag) is painted as its own outline
// encloses it: the notches beside its inner corners stay empty.
TEST(Icons, AFilledLibraryPieceWithInnerCornersKeepsItsNotches) {
    ToolkitContext toolkit;
    frame_with(false, [] {
        ImGui::Begin("icons");
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Comparing index counts proves that the icon added triangles; otherwise the unpainted
        // cases could pass on an empty drawing.
        const int before = dl->IdxBuffer.Size;
        // 10 points a unit: box point (x, y) lands at (10x, 10y).
        icons::library(dl, icons::IconRect{0, 0, 240, 240}, "lightning", theme::Rgba{0, 0, 0, 255});
        ASSERT_GT(dl->IdxBuffer.Size, before);
        struct Case {
            float x, y;
            bool painted;
        };
        const Case cases[] = {
            {12, 6, true},    // the upper limb
            {9, 12, true},    // its left point
            {11, 16, true},   // the lower limb
            {15, 11, true},   // the right point
            {14, 5, false},   // beside the upper limb's straight right side, above the right point
            {9, 17, false},   // left of the lower limb, below the left point
            {16, 14, false},  // below the right point's lower edge
        };
        // Cases are in box units and scaled here, so (12, 6) is tested at (120, 60); a failure
        // prints the box units.
        for (const Case& c : cases)
            EXPECT_EQ(painted_at(*dl, ImVec2(c.x * 10, c.y * 10)), c.painted) << c.x << ", " << c.y;
        ImGui::End();
    });
}

}  // namespace
}  // namespace quirewell::interface
