// Track Changes Options, Language and the customisation dialogs in the one dialog slot: what
// opens them, their kind names and the JSON scripts read.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "dialog_frames.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/app.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/customize_dialogs.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/track_options.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace dialogs_ribbon::detail {
// The enclosing namespaces and the parameter types have to match the definition: a mismatch still
// compiles here and only shows as an unresolved symbol when the test program is linked.
std::string label_of(const dialogs::DialogContext& ctx, std::string_view id);
}  // namespace dialogs_ribbon::detail
namespace migrated_dialogs_test {

using nlohmann::json;

// Holds one app over a one-paragraph document and no toolkit context, so it serves tests that only
// open dialogs and read their JSON. A test that also draws declares Frames before its Shell, which
// makes the context outlive the app.
struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};

    // Opens a dialog by name and returns its JSON. Since it returns a value it cannot use ASSERT:
    // a failed open is recorded as a failure and the test goes on, and an empty slot gives a null
    // json instead of a dereference.
    json opened(const std::string& name) {
        const auto kind = dialogs::open_named(app, name);
        EXPECT_TRUE(kind) << name;
        return app.dialog ? app.dialog->to_json() : json();
    }
};

// Three names are kept apart here: the one passed in, the kind the slot answers and the tag in the
// JSON. They may differ, as "customizeQuickAccess" answers "customizeRibbon", and "language"
// carries the tag "layout" of its family.
TEST(MovedDialogs, KindNamesAndTags) {
    struct Case {
        const char* name;
        const char* kind_name;  // what the slot answers
        const char* tag;
    };
    const Case cases[] = {
        {"trackChangesOptions", "trackChangesOptions", "trackOptions"},
        {"language", "language", "layout"},
        {"customizeKeyboard", "customizeKeyboard", "customizeKeyboard"},
        {"customizeRibbon", "customizeRibbon", "customizeRibbon"},
        {"customizeQuickAccess", "customizeRibbon", "customizeRibbon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Shell for each case starts with an empty slot, so a dialog left by the case before
        // cannot satisfy the checks.
        Shell s;
        EXPECT_EQ(dialogs::open_named(s.app, c.name), std::optional<std::string>(c.kind_name));
        ASSERT_TRUE(s.app.dialog);
        EXPECT_EQ(s.app.dialog->to_json()["dialog"], c.tag);
        EXPECT_TRUE(s.app.modal_open());
    }
}

TEST(MovedDialogs, TrackOptionsFormIsBoxed) {
    Shell s;
    // Given arguments, the command sets the options and needs no dialog. It runs before the dialog
    // is opened, so the values below show that the form is filled from the session.
    ASSERT_TRUE(s.app.session->run("review.trackingOptions", json{{"insertColor", "#c00000"}, {"ink", false}}));
    const json d = s.opened("trackChangesOptions");
    // The two entries are the "dialog" tag and the "form" object. The check is fatal because d is
    // const, and operator[] on a const json requires the key to exist.
    ASSERT_EQ(d.size(), 2u) << d.dump();
    const json& form = d["form"];
    EXPECT_EQ(form.size(), 13u) << form.dump();
    // The colour went in as "#c00000" and is read back without the hash and in capitals.
    EXPECT_EQ(form["insertColor"], "C00000");
    EXPECT_EQ(form["ink"], false);
    // A colour that was not set is written as an empty string, neither null nor left out.
    EXPECT_EQ(form["deleteColor"], "");
}

TEST(MovedDialogs, LanguageFormSitsBesideTheFamilyTag) {
    Shell s;
    // Here "form" holds the form's name and the fields lie flat beside it, unlike the track
    // options, whose "form" is an object. Comparing the whole object makes an extra key fail as
    // well as a missing one.
    EXPECT_EQ(
        s.opened("language"),
        (json{{"dialog", "layout"}, {"form", "language"}, {"lang", "en-US"}, {"noProof", false}, {"detect", true}}));
}

TEST(MovedDialogs, RibbonFormOnEitherPage) {
    Shell s;
    const json ribbon = s.opened("customizeRibbon")["form"];
    EXPECT_EQ(ribbon["page"], "ribbon");
    EXPECT_EQ(ribbon["selected"], (json{{"tab", "File"}, {"group", nullptr}, {"command", nullptr}}));
    EXPECT_EQ(ribbon["qatSelected"], "");
    EXPECT_EQ(ribbon["renaming"], nullptr);
    EXPECT_EQ(ribbon["confirmReset"], false);
    EXPECT_EQ(ribbon["message"], "");
    EXPECT_FALSE(ribbon["category"].get<std::string>().empty());
    EXPECT_FALSE(ribbon["command"].get<std::string>().empty());
    // The eight keys are exactly the ones read above, so a key added to the form's JSON fails here
    // until this test knows it.
    EXPECT_EQ(ribbon.size(), 8u) << ribbon.dump();
    EXPECT_FALSE(ribbon.contains("toolbarSelected"));

    // The ribbon dialog is still open in this Shell, so this also shows that opening by name
    // replaces what the slot holds.
    const json qat = s.opened("customizeQuickAccess")["form"];
    EXPECT_EQ(qat["page"], "quickAccess");
    // The menu items open it in place of the open dialog.
    dialogs_ribbon::open(s.app, dialogs_ribbon::Page::ribbon);
    // Both the slot and the form inside it are tested before the next line dereferences them.
    ASSERT_TRUE(s.app.dialog && s.app.dialog->get<dialogs_ribbon::RibbonForm>());
    EXPECT_EQ(s.app.dialog->get<dialogs_ribbon::RibbonForm>()->page, dialogs_ribbon::Page::ribbon);
}

TEST(MovedDialogs, CommandsWithoutArgumentsOpenThem) {
    struct Case {
        const char* command;
        json args;
        const char* tag;
        int page;  // the ribbon form's page, or -1
    };
    // The ribbon command without a page opens page 0, the ribbon; "qat" and "quickAccess" are two
    // spellings of page 1. The other commands have no page to check and carry -1.
    const Case cases[] = {
        {"review.trackingOptions", json::object(), "trackOptions", -1},
        {"review.language", json::object(), "layout", -1},
        {"tools.customizeKeyboard", json::object(), "customizeKeyboard", -1},
        {"tools.customizeRibbon", json::object(), "customizeRibbon", 0},
        {"tools.customizeRibbon", json{{"page", "qat"}}, "customizeRibbon", 1},
        {"tools.customizeRibbon", json{{"page", "quickAccess"}}, "customizeRibbon", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        Shell s;
        // The command goes through the app's run and not the session's, since the dialog slot
        // belongs to the app.
        ASSERT_TRUE(s.app.run(c.command, c.args));
        ASSERT_TRUE(s.app.dialog);
        EXPECT_EQ(s.app.dialog->to_json()["dialog"], c.tag);
        if (c.page >= 0) {
            ASSERT_TRUE(s.app.dialog->get<dialogs_ribbon::RibbonForm>());
            EXPECT_EQ(s.app.dialog->get<dialogs_ribbon::RibbonForm>()->page,
                      c.page == 1 ? dialogs_ribbon::Page::quickAccess : dialogs_ribbon::Page::ribbon);
        }
        s.app.close_dialogs();
        EXPECT_FALSE(s.app.dialog);
    }
}

// Frames of the dialog window without a display: Enter confirms, Escape cancels.
struct Frames {
    ToolkitContext toolkit;
    // The default key, ImGuiKey_COUNT, equals neither Enter nor Escape, so a call without a key
    // draws a frame with both released.
    void operator()(ZuvaApp& app, ImGuiKey key = ImGuiKey_COUNT) {
        ImGuiIO& io = ImGui::GetIO();
        // ImGui asserts a positive time step from the second frame on.
        io.DeltaTime = 1.0f / 60;
        // Both keys are written on each call, so a key held in one frame is up again in the next
        // call without one. ImGui takes the change from up to down as the press, so Enter passed
        // twice running would be one press held, not two.
        for (ImGuiKey k : {ImGuiKey_Enter, ImGuiKey_Escape}) io.KeysDown[io.KeyMap[k]] = k == key;
        ImGui::NewFrame();
        dialogs::show(app);
        ImGui::Render();
    }
};

// A colour field of the dialog whose text names no colour shows what the marks are drawn in then:
// the insertion and deletion fields the three stripes of each author's colour, the changed-lines
// field the grey the bars take.
TEST(MovedDialogs, TrackOptionsColourFieldsShowTheColourOfTheirDefault) {
    Frames frame;
    Shell s;
    (void)s.opened("trackChangesOptions");
    frame(s.app);
    // ImGui keeps a window that sizes itself hidden in its first frame while it measures the
    // contents, so the colours are looked for after a second one.
    frame(s.app);
    // Counts the vertices of exactly this colour in the last rendered frame. The draw data stays
    // valid only until the next NewFrame, so this has to be called before another frame is begun.
    auto vertices_of = [](ImU32 colour) {
        int n = 0;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) n += v.col == colour;
        return n;
    };
    // A plain filled rectangle has four vertices, so 2 * 4 = 8 means one stripe of this colour in
    // each of the two author fields and none elsewhere in the frame.
    EXPECT_EQ(vertices_of(IM_COL32(0xB0, 0x1E, 0x8F, 255)), 2 * 4) << "the author fields show their stripes";
    EXPECT_GT(vertices_of(IM_COL32(0x50, 0x50, 0x50, 255)), 0) << "the changed-lines field shows the bars' grey";
}

TEST(MovedDialogs, TrackOptionsOkSendsTheEditedFormAndEscapeDropsIt) {
    Frames frame;
    Shell s;
    (void)s.opened("trackChangesOptions");
    frame(s.app);
    // The edit is written straight into the form held by the slot, so the test does not depend on
    // where the checkbox is drawn.
    s.app.dialog->get<dialogs_lists::TrackForm>()->ink = false;
    frame(s.app, ImGuiKey_Escape);
    EXPECT_FALSE(s.app.dialog);
    EXPECT_TRUE(s.app.session->prefs.markup.ink) << "Escape applies nothing";

    (void)s.opened("trackChangesOptions");
    frame(s.app);
    // The first edit went with the dialog that Escape dropped, so it is made again on the newly
    // opened form.
    s.app.dialog->get<dialogs_lists::TrackForm>()->ink = false;
    frame(s.app, ImGuiKey_Enter);
    EXPECT_FALSE(s.app.dialog);
    EXPECT_FALSE(s.app.session->prefs.markup.ink) << "Enter confirms";
}

TEST(MovedDialogs, ARefusedLanguageStaysOpenWithTheChoiceAndSaysWhy) {
    Frames frame;
    Shell s;
    (void)s.opened("language");
    frame(s.app);
    // The slot holds the layout family, and that holds one of several forms; std::get throws if
    // the form in it is not the language one.
    std::get<dialogs_layout::LanguageForm>(s.app.dialog->get<dialogs::LayoutDialog>()->form).lang = "no tag";
    // The click is handed the drawing step, not a finished frame, so the helper can draw the
    // dialog itself while it presses the button.
    click_with([&] { dialogs::show(s.app); }, "confirm");
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->to_json()["lang"], "no tag");
    ASSERT_TRUE(s.app.status_message);
    EXPECT_NE(s.app.status_message->find("language tag"), std::string::npos) << *s.app.status_message;
    // A language it knows closes the dialog.
    std::get<dialogs_layout::LanguageForm>(s.app.dialog->get<dialogs::LayoutDialog>()->form).lang = "pl-PL";
    click_with([&] { dialogs::show(s.app); }, "confirm");
    EXPECT_FALSE(s.app.dialog);
}

// The page-layout and review dialogs confirm by their OK button alone: Enter, pressed while
// typing in one of their fields, neither applies the form nor closes the dialog.
TEST(MovedDialogs, EnterConfirmsNeitherThePageLayoutNorTheReviewDialogs) {
    Frames frame;
    struct Case {
        const char* name;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer. Each must name the form its own dialog holds.
        void (*edit)(dialogs::Dialog&);
    };
    const Case cases[] = {
        {"lineNumbers",
         [](dialogs::Dialog& d) {
             std::get<dialogs_layout::LineNumbersForm>(d.get<dialogs::LayoutDialog>()->form).on = true;
         }},
        {"hyphenation",
         [](dialogs::Dialog& d) {
             std::get<dialogs_layout::HyphenationForm>(d.get<dialogs::LayoutDialog>()->form).auto_ = true;
         }},
        {"language",
         [](dialogs::Dialog& d) {
             std::get<dialogs_layout::LanguageForm>(d.get<dialogs::LayoutDialog>()->form).lang = "fr-FR";
         }},
        {"compare",
         [](dialogs::Dialog& d) {
             std::get<dialogs_review::CompareForm>(d.get<dialogs::ReviewDialog>()->form).revised = "/nowhere/x.docx";
         }},
        {"combine",
         [](dialogs::Dialog& d) {
             std::get<dialogs_review::CompareForm>(d.get<dialogs::ReviewDialog>()->form).revised = "/nowhere/x.docx";
         }},
        {"autoCorrect",
         [](dialogs::Dialog& d) {
             (*std::get<dialogs::Box<dialogs_review::AutoCorrectForm>>(d.get<dialogs::ReviewDialog>()->form))
                 .options.capDays = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell s;
        (void)s.opened(c.name);
        ASSERT_TRUE(s.app.dialog);
        c.edit(*s.app.dialog);
        for (int i = 0; i < 3; ++i) frame(s.app);
        // The snapshot is taken after three frames, so whatever drawing itself settles in the form
        // is already in it and any later difference comes from Enter.
        const json before = s.app.dialog->to_json();
        // The document is copied, not referenced; a reference would compare the session's document
        // with itself.
        const doc::Document document = s.app.session->doc;
        // This preference is not part of the document, so the comparison of documents would miss
        // an AutoCorrect form that was applied.
        const bool caps = s.app.session->prefs.autocorrect.capDays;
        frame(s.app, ImGuiKey_Enter);
        // One more frame with Enter released catches an effect that would only show a frame after
        // the press.
        frame(s.app);
        ASSERT_TRUE(s.app.dialog) << "Enter does not confirm";
        EXPECT_EQ(s.app.dialog->to_json(), before) << "nothing ran";
        EXPECT_TRUE(s.app.session->doc == document);
        EXPECT_EQ(s.app.session->prefs.autocorrect.capDays, caps);
        // Its OK button does.
        click_with([&] { dialogs::show(s.app); }, "confirm");
        // Whether the dialog closes depends on the command's outcome, so either a closed dialog or
        // a changed JSON counts as proof that OK did something.
        EXPECT_TRUE(!s.app.dialog || s.app.dialog->to_json() != before) << "OK runs the command";
    }
}

TEST(MovedDialogs, TheCustomisationDialogsStayUntilClosed) {
    Frames frame;
    for (const char* name : {"customizeRibbon", "customizeQuickAccess", "customizeKeyboard"}) {
        SCOPED_TRACE(name);
        Shell s;
        (void)s.opened(name);
        frame(s.app);
        frame(s.app, ImGuiKey_Enter);
        EXPECT_TRUE(s.app.dialog) << "there is nothing to confirm";
    }
    Shell s;
    (void)s.opened("customizeRibbon");
    frame(s.app);
    frame(s.app, ImGuiKey_Escape);
    EXPECT_FALSE(s.app.dialog);
}

// An uncustomised ribbon's form starts on "File", the first of the built-in tabs; the tree has no
// File row, so the first frame moves the selection to its first row, Home.
TEST(MovedDialogs, AnUncustomisedRibbonsFormStartsOnFile) {
    Frames frame;
    Shell s;
    // The form is read without opening a dialog or drawing, which separates the starting selection
    // from what the first frame does to it.
    const dialogs_ribbon::RibbonForm form = dialogs_ribbon::RibbonForm::read(s.app, dialogs_ribbon::Page::ribbon);
    EXPECT_EQ(form.selected.tab, "File");
    EXPECT_FALSE(form.selected.group);
    EXPECT_FALSE(form.selected.command);
    EXPECT_EQ(s.opened("customizeRibbon")["form"]["selected"]["tab"], "File");
    frame(s.app);
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->to_json()["form"]["selected"]["tab"], "Home");
}

// Putting the toolbar back selects the first tab of the ribbon as the tree lists it, Home on an
// uncustomised ribbon, though the toolbar page draws no tree.
TEST(MovedDialogs, AToolbarResetSelectsTheFirstTabOfTheTree) {
    Shell s;
    // A value in qat makes the toolbar a customised one, so the reset has something to remove; the
    // last check expects the optional to be empty again.
    s.app.session->ribbon.qat = std::vector<std::string>{"edit.undo"};
    DialogClicks clicks(s.app);
    clicks.open("customizeQuickAccess");
    // No tab has this name, so a selection of Home at the end cannot be one that was merely left
    // alone.
    s.app.dialog->get<dialogs_ribbon::RibbonForm>()->selected = {"Nowhere", std::nullopt, std::nullopt};
    clicks.click("Reset\u2026");
    // The first click only raises the question; the reset itself waits for "Yes".
    ASSERT_EQ(clicks.form()["form"]["confirmReset"], true);
    clicks.click("Yes");
    const json form = clicks.form()["form"];
    EXPECT_EQ(form["confirmReset"], false);
    EXPECT_EQ(form["page"], "quickAccess");
    EXPECT_EQ(form["selected"], (json{{"tab", "Home"}, {"group", nullptr}, {"command", nullptr}}));
    EXPECT_FALSE(s.app.session->ribbon.qat);
}

// A refused change's text stands under the page in the warning colour (the theme's orange), not
// in the error red.
TEST(MovedDialogs, ARibbonRefusalIsShownInTheWarningColour) {
    Shell s;
    DialogClicks clicks(s.app);
    clicks.open("customizeRibbon");
    const auto drawn_in = [](ImU32 colour) {
        for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            // A window that was not drawn in this frame can still hold the vertices of an earlier
            // one, so inactive windows are skipped.
            if (!w->Active) continue;
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == colour) return true;
        }
        return false;
    };
    const theme::Tokens& t = theme::Tokens::get();
    // Without this check, something else drawn in orange would let the later expectation pass with
    // no message shown.
    ASSERT_FALSE(drawn_in(t.orange.packed())) << "nothing is orange without a message";
    s.app.dialog->get<dialogs_ribbon::RibbonForm>()->message = "refused";
    // Setting the message changes no vertices by itself; the dialog has to be drawn again before
    // the colours are searched.
    clicks.settle();
    EXPECT_TRUE(drawn_in(t.orange.packed()));
    EXPECT_FALSE(drawn_in(t.red.packed()));
}

TEST(MovedDialogs, RibbonChangesKeepTheirRefusalAsTheMessage) {
    Shell s;
    dialogs_ribbon::RibbonForm form = dialogs_ribbon::RibbonForm::read(s.app, dialogs_ribbon::Page::ribbon);
    // A refused change returns an empty result and leaves its reason in the form that was passed
    // in, here naming the tab it could not find.
    EXPECT_FALSE(dialogs_ribbon::change(s.app, form, json{{"hide", "Nowhere"}}));
    EXPECT_NE(form.message.find("Nowhere"), std::string::npos) << form.message;
    const auto r = dialogs_ribbon::change(s.app, form, json{{"newTab", {{"after", "Home"}}}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["tab"], "New Tab");
    // The successful change has cleared the text that the refusal before it left in the same form.
    EXPECT_EQ(form.message, "");
    // An id that belongs to no command comes back unchanged as its own label.
    EXPECT_EQ(dialogs_ribbon::detail::label_of(s.app, "no.such"), "no.such");
    // The new tab has customised the ribbon by now, so the expected name is taken from the
    // session's own list of tabs and not written out as "File".
    EXPECT_EQ(dialogs_ribbon::RibbonForm::read(s.app, dialogs_ribbon::Page::ribbon).selected.tab,
              s.app.session->ribbon.effective_tabs().front().name);
}

}  // namespace migrated_dialogs_test
}  // namespace quirewell::interface
