// The Caption dialog's form without a window: the label it opens on, the labels it offers, the
// arguments it sends, how the caption will start, and the labels the user adds and deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/refs_caption.hpp"
#include "interface/dialogs/refs_pieces.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_refs::detail {
// The drop-down's caption: the translated label of the first option whose value is `value`;
// empty when none is.
std::string choice_caption(std::string_view value, Choices choices);
}  // namespace quirewell::interface::dialogs_refs::detail
namespace quirewell::interface::dialogs_refs {
using detail::choice_caption;
}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface {
namespace {

using dialogs_refs::CaptionForm;
using nlohmann::json;

// The caption form of whichever caption page is open.
CaptionForm& caption_of(ZuvaApp& app) {
    return std::visit(
        [](auto& page) -> CaptionForm& {
            if constexpr (requires { page.form; })
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(page.form)>, CaptionForm>) return page.form;
            throw std::logic_error("no caption page is open");
        },
        app.dialog->get<dialogs::RefsDialog>()->page);
}

// Types a label on the New Label page, opened from the caption page, and confirms it.
void add_label(DialogClicks& clicks, ZuvaApp& app, const std::string& typed) {
    clicks.click("caption.newLabel");
    ASSERT_EQ(clicks.form()["refs"], "newLabel");
    caption_of(app).newLabel = typed;
    clicks.click("confirm");
    ASSERT_EQ(clicks.form()["refs"], "caption");
}

// A screen reader that listens, so that the boxes' closed faces are noted.
struct CaptionListening final : a11y::Outlet {
    bool listening() const override { return true; }
    void publish(std::shared_ptr<const a11y::Snapshot>) override {}
};

// The closed faces of the open numbering page's three boxes (format, chapter level, separator)
// for a chapter level, as a screen reader reads them.
std::function<std::vector<std::string>(int)> numbering_faces(ZuvaApp& app, DialogClicks& clicks) {
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<CaptionListening>();
    return [&app, &clicks](int level) {
        caption_of(app).chapterLevel = static_cast<std::uint8_t>(level);
        std::vector<std::string> faces;
        for (int i = 0; i < 2; ++i) {
            clicks.frame();
            faces.clear();
            for (const auto& [id, node] : a11y::noted())
                if (node.role == a11y::Role::combo_box) faces.push_back(node.value.value_or("?"));
            a11y::end_frame(app);
        }
        return faces;
    };
}

ZuvaApp caption_app() {
    return ZuvaApp{std::make_unique<engine::Session>(doc::Document::from_text("before")), Services{}, nullptr};
}

// The caption dialog opened on its numbering page, with the faces of its boxes to read.
struct NumberingPage {
    ZuvaApp app = caption_app();
    DialogClicks clicks{app};
    std::function<std::vector<std::string>(int)> faces;
    NumberingPage() {
        clicks.open("caption");
        clicks.click("caption.numbering");
        EXPECT_EQ(clicks.form()["refs"], "captionNumbering");
        faces = numbering_faces(app, clicks);
    }
};

TEST(CaptionForm, OpensOnTableInsideATableAndOffersTheUsersLabels) {
    ZuvaApp app = caption_app();
    app.ui.captionLabels = {"Chart", "Figure", "Chart", "Plate"};
    CaptionForm f = CaptionForm::read(app);
    EXPECT_EQ(f.label, "Figure");
    EXPECT_EQ(f.labels, (std::vector<std::string>{"Equation", "Figure", "Table", "Chart", "Plate"}));

    ASSERT_TRUE(app.session->run("insert.table", json{{"rows", 2}, {"cols", 2}}));
    const doc::Pos in_cell = app.session->selection.focus;
    ASSERT_GE(in_cell.path.size(), 4u) << "the caret goes into the first cell";
    EXPECT_EQ(CaptionForm::read(app).label, "Table");
    app.session->selection = engine::Selection::caret(doc::Pos::body(0, 0));
    EXPECT_EQ(CaptionForm::read(app).label, "Figure");

    ASSERT_TRUE(dialogs::open_named(app, "caption"));
    const json seen = app.dialog->to_json();
    EXPECT_EQ(seen["dialog"], "refs");
    EXPECT_EQ(seen["refs"], "caption");
    EXPECT_EQ(seen["label"], "Figure");
    EXPECT_EQ(seen["position"], "below");
    EXPECT_EQ(seen["chapterLevel"], 1);
}

// "Chapters begin at:" offers the nine heading levels in order, labelled through the catalogue
// (as a screen reader reads the closed box for each level).
TEST(CaptionForm, ChapterLevelChoicesAreTheNineHeadings) {
    NumberingPage page;
    const auto& faces = page.faces;
    const auto level_face = [&](int n) {
        const std::vector<std::string> shown = faces(n);
        return shown.size() == 3 ? shown[1] : std::string("?");
    };
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(level_face(n), "Heading " + std::to_string(n)) << n;
    i18n::CURRENT = *i18n::Lang::from_code("fr");
    const std::string first = level_face(1), last = level_face(9);
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(first, "Titre 1");
    EXPECT_EQ(last, "Titre 9");
}

TEST(CaptionForm, ParamsAndPreview) {
    CaptionForm f;
    f.text = "  A map  ";
    EXPECT_EQ(f.params(), (json{{"label", "Figure"},
                                {"text", "A map"},
                                {"position", "below"},
                                {"excludeLabel", false},
                                {"format", "ARABIC"}}));
    EXPECT_EQ(f.preview(), "Figure 1");
    f.chapter = true;
    f.chapterLevel = 2;
    f.separator = "\xE2\x80\x94";
    f.format = "roman";
    EXPECT_EQ(f.params()["chapter"], 2);
    EXPECT_EQ(f.params()["separator"], "\xE2\x80\x94");
    EXPECT_EQ(f.preview(), "Figure 1\xE2\x80\x94i");
    f.excludeLabel = true;
    f.chapter = false;
    for (const auto& [format, number] : std::vector<std::pair<std::string, std::string>>{
             {"ARABIC", "1"}, {"alphabetic", "a"}, {"ALPHABETIC", "A"}, {"roman", "i"}, {"ROMAN", "I"}, {"odd", "1"}}) {
        f.format = format;
        EXPECT_EQ(f.preview(), number) << format;
    }
}

TEST(CaptionForm, NewLabelsAreCleanedStoredOnceAndDeletable) {
    // What the New Label page keeps of a typed label.
    {
        ZuvaApp app = caption_app();
        DialogClicks clicks(app);
        clicks.open("caption");
        const std::pair<std::string, std::string> typed[] = {
            {"  Pl\"at\\e\x01  ", "Plate"},
            {std::string(50, 'x'), std::string(40, 'x')},
            {"\xC3\xA9" + std::string(45, 'y'), "\xC3\xA9" + std::string(39, 'y')},
        };
        for (const auto& [text, kept] : typed) {
            add_label(clicks, app, text);
            EXPECT_EQ(caption_of(app).label, kept) << text;
        }
    }

    ZuvaApp app = caption_app();
    DialogClicks clicks(app);
    clicks.open("caption");
    add_label(clicks, app, "  Plate ");
    EXPECT_EQ(caption_of(app).label, "Plate");
    EXPECT_EQ(app.ui.captionLabels, (std::vector<std::string>{"Plate"}));
    add_label(clicks, app, "  Plate ");  // the same again: selected, not added twice
    EXPECT_EQ(std::count(caption_of(app).labels.begin(), caption_of(app).labels.end(), "Plate"), 1);
    EXPECT_EQ(app.ui.captionLabels.size(), 1u);

    add_label(clicks, app, "Table");  // built in: selected, never stored
    EXPECT_EQ(caption_of(app).label, "Table");
    EXPECT_EQ(app.ui.captionLabels, (std::vector<std::string>{"Plate"}));
    add_label(clicks, app, " \"\" ");  // nothing left: nothing changes
    EXPECT_EQ(caption_of(app).label, "Table");

    EXPECT_EQ(clicks.item("caption.deleteLabel")["enabled"], false);
    clicks.click("caption.deleteLabel");  // a built-in label stays
    EXPECT_EQ(caption_of(app).label, "Table");
    caption_of(app).label = "Plate";
    clicks.frame();
    clicks.click("caption.deleteLabel");
    EXPECT_EQ(caption_of(app).label, "Figure");
    EXPECT_TRUE(app.ui.captionLabels.empty());
    EXPECT_EQ(std::count(caption_of(app).labels.begin(), caption_of(app).labels.end(), "Plate"), 0);
    EXPECT_EQ(CaptionForm::read(app).labels.size(), 3u);
}

TEST(CaptionForm, DeleteLabelSparesOnlyTheExactBuiltInNamesAndRemovesEveryCopy) {
    ZuvaApp app = caption_app();
    app.ui.captionLabels = {"figure", "Plate", "figure"};
    DialogClicks clicks(app);
    clicks.open("caption");
    const std::pair<const char*, bool> labels[] = {{"Figure", false}, {"Table", false}, {"Equation", false},
                                                   {"figure", true},  {"TABLE", true},  {"Equation ", true},
                                                   {"", true}};
    for (const auto& [label, deletable] : labels) {
        caption_of(app).label = label;
        clicks.frame();
        EXPECT_EQ(clicks.item("caption.deleteLabel")["enabled"], deletable) << label;
    }
    caption_of(app).label = "figure";
    clicks.frame();
    clicks.click("caption.deleteLabel");
    const CaptionForm& f = caption_of(app);
    EXPECT_EQ(app.ui.captionLabels, (std::vector<std::string>{"Plate"})) << "both copies go";
    EXPECT_EQ(std::count(f.labels.begin(), f.labels.end(), "figure"), 0);
    EXPECT_EQ(std::count(f.labels.begin(), f.labels.end(), "Figure"), 1) << "the built-in label differs in case";
    EXPECT_EQ(f.label, "Figure");
}

TEST(CaptionForm, TheNumberingPageWritesTheFormAloneForScripts) {
    dialogs::RefsDialog d{
        dialogs::RefsDialog::CaptionNumbering{CaptionForm{}, dialogs::Box<CaptionForm>(CaptionForm{})}};
    const json seen = dialogs::json(d);
    EXPECT_EQ(seen["refs"], "captionNumbering");
    EXPECT_EQ(seen["form"]["format"], "ARABIC");
    EXPECT_EQ(seen.size(), 2u);
}

// The New Label page opens with an empty field every time, whatever was typed there before and
// whether it was added or cancelled; Cancel leaves the caption page's label as it was.
TEST(CaptionDialog, TheNewLabelPageOpensEmptyEveryTime) {
    ZuvaApp app = caption_app();
    DialogClicks clicks(app);
    clicks.open("caption");
    auto caption = [&]() -> CaptionForm& { return caption_of(app); };

    clicks.click("caption.newLabel");
    ASSERT_EQ(clicks.form()["refs"], "newLabel");
    EXPECT_EQ(clicks.form()["newLabel"], "");
    caption().newLabel = "Plate";
    clicks.click("confirm");
    ASSERT_EQ(clicks.form()["refs"], "caption");
    EXPECT_EQ(clicks.form()["label"], "Plate");

    for (const char* typed : {"Chart", ""}) {
        clicks.click("caption.newLabel");
        ASSERT_EQ(clicks.form()["refs"], "newLabel");
        EXPECT_EQ(clicks.form()["newLabel"], "") << "after " << typed;
        EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the field takes the keyboard";
        caption().newLabel = typed;
        clicks.click("cancel");
        ASSERT_EQ(clicks.form()["refs"], "caption");
        EXPECT_EQ(clicks.form()["label"], "Plate");
    }
    EXPECT_EQ(app.ui.captionLabels, (std::vector<std::string>{"Plate"})) << "Cancel adds nothing";
}

// "Chapters begin at:" shows the heading of the form's level, and nothing for a level outside
// the nine it offers (as a screen reader reads the closed boxes of the numbering page).
TEST(CaptionDialog, ChaptersBeginAtShowsNothingForALevelItDoesNotOffer) {
    NumberingPage page;
    const auto& faces = page.faces;
    const std::string format = "1, 2, 3, \u2026", separator = "- (hyphen)";
    EXPECT_EQ(faces(3), (std::vector<std::string>{format, "Heading 3", separator}));
    EXPECT_EQ(faces(9), (std::vector<std::string>{format, "Heading 9", separator}));
    for (int outside : {0, 10, 12})
        EXPECT_EQ(faces(outside), (std::vector<std::string>{format, "", separator})) << outside;
}

// The caption text row and the label button row wrap: side by side in a wide window, each
// control that no longer fits at the start of a line of its own where the rows are wider than the
// dialog's least width (here in text three times the size).
TEST(CaptionDialog, TheTextRowAndTheLabelButtonsWrapWhereTheyDoNotFit) {
    ZuvaApp app = caption_app();
    ToolkitContext toolkit;
    CaptionForm f;
    f.label = "Plate";
    f.labels = {"Figure", "Plate"};
    struct Case {
        float width, scale;
        bool wraps;
    };
    for (const Case c : {Case{1200, 1, false}, Case{200, 3, true}}) {
        float left = 0;
        for (int i = 0; i < 2; ++i)
            frame_in_window("caption", c.width, 900, [&] {
                ImGui::SetWindowFontScale(c.scale);
                left = ImGui::GetCursorScreenPos().x;
                (void)dialogs_refs::caption_ui(app, f);
            });
        const json items = dialogs::drawn_items();
        const json text = items["caption.text"]["rect"], add = items["caption.newLabel"]["rect"];
        ASSERT_TRUE(text.is_array() && add.is_array()) << items.dump();
        EXPECT_EQ(text[0].get<float>() == left, c.wraps) << "the text field at " << c.width;
        for (const char* key : {"caption.deleteLabel", "caption.numbering"}) {
            const json r = items[key]["rect"];
            ASSERT_TRUE(r.is_array()) << key << " in " << items.dump();
            EXPECT_EQ(r[0].get<float>() == left, c.wraps) << key << " at " << c.width;
            EXPECT_EQ(r[1].get<float>() > add[1].get<float>(), c.wraps) << key << " at " << c.width;
        }
    }
}

// The numbering page's grids are the toolkit tables "cap_num" and "cap_chap".
TEST(CaptionDialog, TheNumberingPageDrawsItsTwoGrids) {
    ZuvaApp app = caption_app();
    ToolkitContext toolkit;
    CaptionForm f;
    f.chapter = true;
    std::vector<std::string> found;
    frame_with(false, [&] {
        ImGui::Begin("numbering");
        (void)dialogs_refs::numbering_ui(app, f);
        for (const char* id : {"cap_num", "cap_chap", "cap_chapter"})
            if (ImGui::TableFindByID(ImGui::GetID(id))) found.emplace_back(id);
        ImGui::End();
    });
    EXPECT_EQ(found, (std::vector<std::string>{"cap_num", "cap_chap"}));
}

TEST(ReferenceChoice, TheCaptionIsTheFirstOptionOfTheValue) {
    using dialogs_refs::choice_caption;
    constexpr std::pair<const char*, const char*> options[] = {
        {"above", "Above selected item"}, {"below", "Below selected item"}, {"above", "Above"}};
    EXPECT_EQ(choice_caption("above", options), "Above selected item") << "the first of two matches";
    EXPECT_EQ(choice_caption("below", options), "Below selected item");
    EXPECT_EQ(choice_caption("left", options), "");
    EXPECT_EQ(choice_caption("", options), "");
    EXPECT_EQ(choice_caption("above", {}), "");
}

}  // namespace
}  // namespace quirewell::interface
