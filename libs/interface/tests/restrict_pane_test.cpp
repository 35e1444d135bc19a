// The Restrict Editing pane without a window: the styles it lists and their order, the
// arguments its steps send to review.restrict and what they leave in the document, the
// "Everyone" exception, the editable places and the move to the next one, and the opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/restrict_pane.hpp"
#include "interface/dialogs/restrict_pane_internal.hpp"
#include "interface/panes/panes.hpp"
#include "toolkit_context.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_review::detail {
// The command's key of a kind of editing ("" out of range).
std::string_view mode_key(unsigned mode);
// The "Everyone" exception: whether it covers the whole selection, and whether it can be clicked.
bool everyone_ticked(const engine::Session& s);
bool everyone_enabled(const engine::Session& s);
void set_everyone(dialogs::DialogContext& ctx, RestrictPane& pane, bool add);
// The places this user may edit in a protected document: own permission ranges and fillable
// content controls.
std::size_t editable_places(const engine::Session& s);
// Selects the next editable region after the selection and hands the keyboard to the canvas;
// false when there is none.
bool find_next_region(dialogs::DialogContext& ctx);
// The kinds of editing and the English label of each ("" out of range).
const char* mode_label(unsigned mode);
// What the enforced face says for the protection's editing mode.
const char* enforced_label(std::string_view protection);
// A style the pane lists, and the styles it lists in their order.
struct ListedStyle {
    std::string id, name;
};
std::vector<ListedStyle> listed_styles(const doc::styles::StyleSheet& sheet);
// OK of the set-up password step.
bool start(dialogs::DialogContext& ctx, RestrictPane& pane);
}  // namespace quirewell::interface::dialogs_review::detail
namespace quirewell::interface::dialogs_review {
using detail::editable_places;
using detail::enforced_label;
using detail::everyone_enabled;
using detail::everyone_ticked;
using detail::find_next_region;
using detail::listed_styles;
using detail::ListedStyle;
using detail::mode_key;
using detail::mode_label;
using detail::set_everyone;
using detail::start;
}  // namespace quirewell::interface::dialogs_review

namespace quirewell::interface {
namespace {

using dialogs_review::RestrictPane;
using nlohmann::json;

ZuvaApp restrict_app(const char* text = "alpha beta gamma") {
    return ZuvaApp{std::make_unique<engine::Session>(doc::Document::from_text(text)), Services{}, nullptr};
}

// The shown pane of the application in its set-up face, the editing limited and the password
// step open.
RestrictPane& prompting_pane(ZuvaApp& app) {
    RestrictPane& pane = dialogs_review::state(app);
    pane.visible = true;
    pane.limit_editing = true;
    pane.prompting = true;
    return pane;
}

// One frame of the pane drawn in a window `width` points wide.
void pane_frame(ZuvaApp& app, float width = 400) {
    frame_with(false, [&] {
        ImGui::SetNextWindowSize(ImVec2(width, 900));
        ImGui::Begin("pane");
        dialogs_review::restrict_pane(app, theme::Tokens::get());
        ImGui::End();
    });
}

doc::styles::Style style(const char* id, const char* name,
                         doc::styles::StyleKind kind = doc::styles::StyleKind::paragraph, bool hidden = false) {
    doc::styles::Style st;
    st.id = id;
    st.name = name;
    st.kind = kind;
    st.hidden = hidden;
    return st;
}

std::vector<std::string> ids(const std::vector<dialogs_review::ListedStyle>& listed) {
    std::vector<std::string> out;
    for (const auto& st : listed) out.push_back(st.id + "=" + st.name);
    return out;
}

void select(ZuvaApp& app, std::size_t from, std::size_t to) {
    app.session->selection = engine::Selection{doc::Pos::body(0, from), doc::Pos::body(0, to)};
}

TEST(RestrictPane, ListsParagraphAndCharacterStylesByTheirLowerCasedNames) {
    doc::styles::StyleSheet sheet = doc::styles::StyleSheet::empty();
    auto& list = sheet.styles.mut();
    list.push_back(style("H1", "Heading 1"));
    list.push_back(style("BT", "body Text"));
    list.push_back(style("Cap", "Caption", doc::styles::StyleKind::character));
    list.push_back(style("Grid", "A Grid", doc::styles::StyleKind::table));
    list.push_back(style("Bullets", "A List", doc::styles::StyleKind::numbering));
    list.push_back(style("Secret", "A Hidden", doc::styles::StyleKind::paragraph, true));
    list.push_back(style("zed", ""));  // shown by its id
    list.push_back(style("E2", "ÉTÉ"));
    list.push_back(style("Up", "CAPTION"));  // the same key as Caption: the sheet's order stays
    EXPECT_EQ(
        ids(dialogs_review::listed_styles(sheet)),
        (std::vector<std::string>{"BT=body Text", "Cap=Caption", "Up=CAPTION", "H1=Heading 1", "zed=zed", "E2=ÉTÉ"}));
}

// The allowed-styles list shows each style's name through the interface's translations: in
// German a style named like a word of the catalogue reads as that word's translation.
TEST(RestrictPane, TheStyleListShowsEachNameTranslated) {
    struct Listening final : a11y::Outlet {
        bool listening() const override { return true; }
        void publish(std::shared_ptr<const a11y::Snapshot>) override {}
    };
    ToolkitContext toolkit;
    ZuvaApp app = restrict_app();
    auto& list = app.session->doc.styles.styles.mut();
    list.push_back(style("Remarks", "Comments"));
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<Listening>();
    i18n::CURRENT = *i18n::Lang::from_code("de");
    ASSERT_NE(i18n::t("Comments"), "Comments") << "the word has a translation";
    RestrictPane& pane = dialogs_review::state(app);
    pane.visible = true;
    pane.limit_formatting = true;
    pane.show_styles = true;
    std::vector<std::string> boxes;
    for (int i = 0; i < 2; ++i) {
        frame_with(false, [&] {
            ImGui::SetNextWindowSize(ImVec2(300, 900));
            ImGui::Begin("pane");
            dialogs_review::restrict_pane(app, theme::Tokens::get());
            ImGui::End();
        });
        boxes.clear();
        for (const auto& [id, node] : a11y::noted())
            if (node.role == a11y::Role::check_box) boxes.push_back(node.label.value_or(""));
        a11y::end_frame(app);
    }
    const std::string translated = i18n::t("Comments");
    i18n::CURRENT = i18n::english();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), translated), boxes.end()) << ::testing::PrintToString(boxes);
    for (const std::string& label : boxes) EXPECT_NE(label, "Comments");
}

// The password fields are 140 points wide however narrow the pane: they keep their width and the
// pane's own edge cuts off what does not fit.
TEST(RestrictPane, ThePasswordFieldsKeepTheirWidthInANarrowPane) {
    ToolkitContext toolkit;
    ZuvaApp app = restrict_app();
    prompting_pane(app);
    for (const float width : {400.0f, 200.0f}) {
        SCOPED_TRACE(width);
        for (int i = 0; i < 2; ++i) pane_frame(app, width);
        const json items = panes::memory(app.pane_memory).drawn["restrict_pane"]["items"];
        for (const char* field : {"password", "confirm"}) {
            const json rect = items[field]["rect"];
            ASSERT_TRUE(rect.is_array()) << field << " " << items.dump();
            EXPECT_FLOAT_EQ(rect[2].get<float>(), 140) << field;
        }
    }
}

TEST(RestrictPane, KindsOfEditingAndWhatTheEnforcedFaceSays) {
    EXPECT_EQ(dialogs_review::mode_key(0), "readOnly");
    EXPECT_EQ(dialogs_review::mode_key(1), "trackedChanges");
    EXPECT_EQ(dialogs_review::mode_key(2), "comments");
    EXPECT_EQ(dialogs_review::mode_key(3), "forms");
    EXPECT_EQ(dialogs_review::mode_key(4), "");
    EXPECT_STREQ(dialogs_review::mode_label(3), "Filling in forms");
    EXPECT_STREQ(dialogs_review::mode_label(4), "");
    EXPECT_STREQ(dialogs_review::enforced_label("forms"), "Only form fields can be filled in.");
    EXPECT_STREQ(dialogs_review::enforced_label("none"), "Only the allowed styles can be applied.");
    EXPECT_STREQ(dialogs_review::enforced_label("trackedChanges"), "Every change is recorded as a tracked change.");
}

TEST(RestrictPane, OpeningShowsThePaneAndNoDialogAndTheStateStaysWhenClosed) {
    ZuvaApp app = restrict_app();
    EXPECT_FALSE(dialogs_review::shown(app));
    EXPECT_FALSE(dialogs::open_named(app, "restrictEditing"));
    EXPECT_FALSE(app.dialog);
    EXPECT_TRUE(dialogs_review::shown(app));
    RestrictPane& pane = dialogs_review::state(app);
    pane.limit_editing = true;
    pane.mode = 2;
    pane.visible = false;  // the pane's close button
    EXPECT_FALSE(dialogs_review::shown(app));
    // The ribbon's button runs review.restrict without arguments, which asks for the pane.
    ASSERT_TRUE(app.run("review.restrict", json::object()));
    EXPECT_TRUE(dialogs_review::shown(app));
    EXPECT_TRUE(pane.limit_editing);
    EXPECT_EQ(pane.mode, 2u);
}

// What scripts read of the drawn pane: its switches, style list, mode, message and face, never a
// typed password.
TEST(RestrictPane, ScriptsSeeTheSwitchesAndNeverAPassword) {
    ToolkitContext toolkit;
    ZuvaApp app = restrict_app();
    RestrictPane& pane = prompting_pane(app);
    pane.mode = 2;
    pane.password.assign("secret");
    pane.confirm.assign("secrets");
    pane_frame(app);
    json seen = panes::memory(app.pane_memory).drawn["restrict_pane"];
    EXPECT_TRUE(seen["items"].contains("password")) << "the password step is drawn";
    EXPECT_EQ(seen.dump().find("secret"), std::string::npos) << seen.dump();
    seen.erase("items");
    seen.erase("styles");
    EXPECT_EQ(seen, (json{{"visible", true},
                          {"limitFormatting", false},
                          {"showStyles", false},
                          {"allowedStyles", pane.allowed_styles ? json(*pane.allowed_styles) : json(nullptr)},
                          {"limitEditing", true},
                          {"mode", 2},
                          {"prompting", true},
                          {"message", ""},
                          {"everyone", false},
                          {"face", "setup"}}));
    EXPECT_TRUE(pane.allowed_styles) << "filled in the set-up face's first frame";
}

TEST(RestrictPane, PasswordsThatDifferRunNothingAndEmptyTheConfirmation) {
    ZuvaApp app = restrict_app();
    RestrictPane pane;
    pane.limit_editing = true;
    pane.prompting = true;
    pane.password.assign("secret");
    pane.confirm.assign("secrets");
    EXPECT_FALSE(dialogs_review::start(app, pane));
    EXPECT_EQ(pane.message, "The passwords don't match.");
    EXPECT_EQ(pane.password.view(), "secret");
    EXPECT_TRUE(pane.confirm.empty());
    EXPECT_TRUE(pane.prompting);
    EXPECT_FALSE(app.session->doc.settings.protection);
}

TEST(RestrictPane, StartsWithoutAPasswordAndStopsAtOnce) {
    ZuvaApp app = restrict_app();
    RestrictPane pane;
    pane.limit_editing = true;
    pane.mode = 1;
    pane.prompting = true;
    pane.message = "an old failure";
    ASSERT_TRUE(dialogs_review::start(app, pane));
    EXPECT_FALSE(pane.prompting);
    EXPECT_EQ(pane.message, "");
    const doc::Settings& set = app.session->doc.settings;
    EXPECT_EQ(set.protection, "trackedChanges");
    EXPECT_FALSE(set.protectFormatting);
    EXPECT_TRUE(set.protectHash.empty());
    ASSERT_TRUE(dialogs_review::stop(app, pane));
    EXPECT_FALSE(app.session->doc.settings.protection);
}

TEST(RestrictPane, FormattingOnlyLocksTheStylesNotAllowed) {
    ZuvaApp app = restrict_app();
    const auto listed = dialogs_review::listed_styles(app.session->doc.styles);
    ASSERT_GE(listed.size(), 3u);
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> allowed;
        std::size_t locked;  // how many listed styles end locked
    };
    std::vector<std::string> all;
    for (const auto& st : listed) all.push_back(st.id);
    const std::vector<std::string> but_two(all.begin() + 2, all.end());
    const Case cases[] = {{"every style ticked", all, 0},
                          {"None", std::vector<std::string>{}, listed.size()},
                          {"the first two unticked", but_two, 2},
                          {"never filled", std::nullopt, listed.size()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(app.run("review.restrict", json{{"stop", true}}));
        RestrictPane pane;
        pane.limit_formatting = true;
        pane.allowed_styles = c.allowed;
        ASSERT_TRUE(dialogs_review::start(app, pane)) << pane.message;
        const doc::Settings& set = app.session->doc.settings;
        EXPECT_EQ(set.protection, "none");
        EXPECT_TRUE(set.protectFormatting);
        std::size_t locked = 0;
        for (const auto& st : listed) locked += app.session->doc.styles.get(st.id)->locked ? 1 : 0;
        EXPECT_EQ(locked, c.locked);
        if (c.locked == 2) {
            EXPECT_TRUE(app.session->doc.styles.get(all[0])->locked);
            EXPECT_TRUE(app.session->doc.styles.get(all[1])->locked);
        }
    }
}

TEST(RestrictPane, APasswordIsNeededToStopAndATypedOneIsWipedEveryTime) {
    ZuvaApp app = restrict_app();
    RestrictPane pane;
    pane.limit_editing = true;
    pane.password.assign("Tr0ub4dor");
    pane.confirm.assign("Tr0ub4dor");
    ASSERT_TRUE(dialogs_review::start(app, pane));
    EXPECT_TRUE(pane.password.empty());
    EXPECT_TRUE(pane.confirm.empty());
    EXPECT_FALSE(app.session->doc.settings.protectHash.empty());

    pane.prompting = true;
    pane.password.assign("wrong");
    EXPECT_FALSE(dialogs_review::stop(app, pane));
    EXPECT_EQ(pane.message, "bad parameters: the password is incorrect") << "the command's own text";
    EXPECT_TRUE(pane.prompting);
    EXPECT_TRUE(pane.password.empty());
    EXPECT_EQ(app.session->doc.settings.protection, "readOnly");

    pane.password.assign("Tr0ub4dor");
    ASSERT_TRUE(dialogs_review::stop(app, pane));
    EXPECT_FALSE(pane.prompting);
    EXPECT_EQ(pane.message, "");
    EXPECT_FALSE(app.session->doc.settings.protection);
}

TEST(RestrictPane, AnUnsupportedPasswordTypeIsSaidInASentence) {
    ZuvaApp app = restrict_app();
    doc::Settings& set = app.session->doc.settings;
    set.protection = "readOnly";
    set.protectHash = {{"w:algorithmName", "Whirlpool-9"}, {"w:hashValue", "AAAA"}};
    RestrictPane pane;
    pane.password.assign("x");
    EXPECT_FALSE(dialogs_review::stop(app, pane));
    EXPECT_EQ(pane.message, "This password type isn't supported.");
    EXPECT_EQ(app.session->doc.settings.protection, "readOnly");
}

TEST(RestrictPane, EveryoneCoversTheSelectionInsideAnExceptionAndFollowsTheDocument) {
    ZuvaApp app = restrict_app();
    RestrictPane pane;
    select(app, 2, 2);  // a caret, no exception
    EXPECT_FALSE(dialogs_review::everyone_ticked(*app.session));
    EXPECT_FALSE(dialogs_review::everyone_enabled(*app.session));
    select(app, 6, 10);  // "beta"
    EXPECT_TRUE(dialogs_review::everyone_enabled(*app.session));
    dialogs_review::set_everyone(app, pane, true);
    EXPECT_EQ(pane.message, "");
    ASSERT_EQ(app.session->doc.perm_ranges().size(), 1u);
    EXPECT_TRUE(dialogs_review::everyone_ticked(*app.session));
    const doc::PermRange range = app.session->doc.perm_ranges()[0];
    app.session->selection = engine::Selection::caret(range.start);
    EXPECT_TRUE(dialogs_review::everyone_ticked(*app.session));  // a caret inside: ticked, so enabled
    select(app, 0, 1);
    EXPECT_FALSE(dialogs_review::everyone_ticked(*app.session));

    // Protected: the exception is an editable place, and the next region is selected.
    ASSERT_TRUE(app.run("review.restrict", json{{"mode", "readOnly"}}));
    EXPECT_EQ(dialogs_review::editable_places(*app.session), 1u);
    app.canvas.focus_request = false;
    ASSERT_TRUE(dialogs_review::find_next_region(app));
    EXPECT_EQ(app.session->selection.ordered(), std::make_pair(range.start, range.end));
    EXPECT_TRUE(app.canvas.focus_request);
    // Exceptions cannot change while the protection is on: the failure is the pane's message.
    dialogs_review::set_everyone(app, pane, false);
    EXPECT_EQ(pane.message, "not available: stop protection before changing the exceptions");

    ASSERT_TRUE(app.run("review.restrict", json{{"stop", true}}));
    app.session->selection = engine::Selection::caret(range.start);
    pane.message.clear();
    dialogs_review::set_everyone(app, pane, false);
    EXPECT_EQ(pane.message, "");
    EXPECT_TRUE(app.session->doc.perm_ranges().empty());
    EXPECT_EQ(dialogs_review::editable_places(*app.session), 0u);
    EXPECT_FALSE(dialogs_review::find_next_region(app));
}

}  // namespace
}  // namespace quirewell::interface
