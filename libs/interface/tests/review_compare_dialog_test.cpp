// The Compare and Combine dialogs: the arguments the form builds, how it opens, a file picked for
// either slot, and OK run down to the tracked changes in the document or kept open with the
// command's reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "dialog_frames.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/layout_numbers.hpp"
#include "interface/dialogs/restrict_pane.hpp"
#include "interface/dialogs/restrict_pane_internal.hpp"
#include "interface/dialogs/review_compare.hpp"
#include "interface/dialogs/review_compare_internal.hpp"
#include "toolkit_context.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_review::detail {
// The number of changes a comparison reports: its "changes" when that is a whole number of at
// least 0, else 0.
std::uint64_t compared_changes(const nlohmann::json& result);
}  // namespace quirewell::interface::dialogs_review::detail
namespace quirewell::interface::dialogs_review {
using detail::compared_changes;
}  // namespace quirewell::interface::dialogs_review

namespace quirewell::interface {
namespace {

using dialogs_review::CompareForm;
using nlohmann::json;
namespace fs = std::filesystem;

// A paragraph with its tracked marks: deleted runs as [-…], inserted ones as [+…].
std::string compare_marked(const doc::para::Paragraph& p) {
    // The text of a paragraph holds deleted and inserted words side by side, so the result shows
    // both. With runs of 10, 6, 4 and 3 characters over "The quick brown red fox", the second
    // deleted and the third inserted, it reads "The quick [-brown ][+red ]fox".
    std::string out;
    // Runs carry only a length, so this running offset is the one link between a run and its text.
    // It has to advance for each run, marked or not, or every later piece is cut from the wrong
    // place.
    std::size_t at = 0;
    for (const auto& run : p.runs) {
        const std::string piece = p.text.substr(at, run.len);
        at += run.len;
        // The deletion mark is tested first, so a run that carries both marks is shown as deleted
        // only.
        out += run.props->del ? "[-" + piece + "]" : run.props->ins ? "[+" + piece + "]" : piece;
    }
    return out;
}

ZuvaApp compare_app(const char* text, Services hooks = {}) {
    auto session = std::make_unique<engine::Session>(doc::Document::from_text(text));
    // The dialog takes its initial author from the session; the defaults checked below expect this
    // very name.
    session->author = "Reviewer";
    return ZuvaApp{std::move(session), std::move(hooks), nullptr};
}

// A file dialog that is never answered: enough for the dialog to know one can be asked.
Services compare_hooks() {
    Services h;
    h.file_dialog = [](const file_dialogs::FileDialogRequest&) {
        return std::make_shared<file_dialogs::AnswerChannel>();
    };
    return h;
}

// A scratch directory that lives as long as the object. The process id in its name keeps test
// processes running side by side apart, but two objects in one process would share the directory,
// and the first one destroyed would remove the other's files.
struct CompareFiles {
    fs::path dir = fs::temp_directory_path() / ("qw-compare-dialog-" + std::to_string(::getpid()));
    CompareFiles() { fs::create_directories(dir); }
    ~CompareFiles() { fs::remove_all(dir); }
    std::string write(const char* name, const char* text) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the path returned next already leads to the complete text.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

TEST(CompareForm, ArgumentsWaitForThePathsAndCarryEverySetting) {
    CompareForm f;
    f.author = "  Ann  ";
    EXPECT_EQ(f.params(), std::nullopt) << "no revised document yet";
    f.revised = "   ";
    EXPECT_EQ(f.params(), std::nullopt) << "a blank path is none";
    f.revised = "  /docs/revised.docx ";
    // The settings are addressed by position. Index 3 comes out as "caseChanges" in the arguments
    // below, so reordering the array without the names would switch off a different setting.
    f.settings[3] = false;
    const json args = *f.params();
    // The whole object is compared, so an extra key fails as well as a missing one. That is how
    // the absence of "original" is checked while this document is the original.
    EXPECT_EQ(args, (json{{"path", "/docs/revised.docx"},
                          {"author", "Ann"},
                          {"level", "zuva"},
                          {"showIn", "new"},
                          {"moves", true},
                          {"comments", true},
                          {"formatting", true},
                          {"caseChanges", false},
                          {"whiteSpace", true},
                          {"tables", true},
                          {"headersFooters", true},
                          {"footnotes", true},
                          {"textBoxes", true},
                          {"fields", true}}))
        << "the settings go whether or not they are shown, and no original for this document";
    EXPECT_EQ(f.revised, "  /docs/revised.docx ") << "the form keeps what was typed";

    // From here two paths are required. The revised path is still filled in from above, so the
    // missing arguments can only come from the blank original.
    f.originalCurrent = false;
    f.original = " ";
    EXPECT_EQ(f.params(), std::nullopt) << "another file without a path";
    f.original = " /docs/original.docx";
    f.characterLevel = true;
    f.showIn = "revised";
    const json other = *f.params();
    EXPECT_EQ(other["original"], "/docs/original.docx");
    EXPECT_EQ(other["level"], "character");
    EXPECT_EQ(other["showIn"], "revised");
}

TEST(CompareForm, TheChangesReportedAreAWholeNumberOrNone) {
    // The count is unsigned, so -2 taken over unchecked would become 18446744073709551614. A
    // fraction is not rounded and the text "4" is not parsed; both give 0. The last two cases have
    // no "changes" to read, one of them not even being an object.
    const std::pair<json, std::uint64_t> cases[] = {
        {json{{"changes", 3}}, 3},   {json{{"changes", 0}}, 0}, {json{{"changes", -2}}, 0}, {json{{"changes", 2.5}}, 0},
        {json{{"changes", "4"}}, 0}, {json::object(), 0},       {json(nullptr), 0},
    };
    for (const auto& [result, changes] : cases)
        EXPECT_EQ(dialogs_review::compared_changes(result), changes) << result.dump();
}

TEST(CompareDialog, OpensAsCompareOrCombineWithTheDefaults) {
    ZuvaApp app = compare_app("text");
    ASSERT_EQ(dialogs::open_named(app, "compare"), "compare");
    const json seen = app.dialog->to_json();
    EXPECT_EQ(seen, (json{{"dialog", "review"},
                          {"form", "compare"},
                          {"combine", false},
                          {"originalCurrent", true},
                          {"original", ""},
                          {"revised", ""},
                          {"author", "Reviewer"},
                          {"more", false},
                          {"settings", json::array({true, true, true, true, true, true, true, true, true, true})},
                          {"characterLevel", false},
                          {"showIn", "new"},
                          {"message", ""}}));
    // Opening by name replaces the dialog that is already open. Both commands share one form, so
    // "form" stays "compare" and only the "combine" flag tells them apart.
    ASSERT_EQ(dialogs::open_named(app, "combine"), "combine");
    EXPECT_EQ(app.dialog->to_json()["form"], "compare");
    EXPECT_EQ(app.dialog->to_json()["combine"], true);
    EXPECT_EQ(app.dialog->title(), "Combine Documents");
    // std::get throws when the variant holds another form, so the alternative is asserted before
    // the form is read.
    ASSERT_TRUE(std::holds_alternative<dialogs_review::CompareForm>(app.dialog->get<dialogs::ReviewDialog>()->form));
    EXPECT_TRUE(std::get<dialogs_review::CompareForm>(app.dialog->get<dialogs::ReviewDialog>()->form).combine)
        << "the form itself combines";

    // An unknown name does more than return nothing: the combine dialog opened above is gone
    // afterwards, as the next line checks.
    EXPECT_EQ(dialogs::open_named(app, "Compare"), std::nullopt) << "names match exactly";
    EXPECT_FALSE(app.dialog);
    // The same empty result has a second meaning here. The name is known, but it leads to a side
    // pane, so there is no dialog name to return.
    EXPECT_EQ(dialogs::open_named(app, "restrictEditing"), std::nullopt);
    EXPECT_TRUE(dialogs_review::shown(app)) << "the side pane instead of a dialog";
}

TEST(CompareDialog, APickedFileGoesIntoItsSlotOfTheOpenDialog) {
    ZuvaApp app = compare_app("text", compare_hooks());
    ASSERT_TRUE(dialogs::open_named(app, "compare"));
    // The flag selects the slot: true fills the revised document, false the original. Only the
    // pick for the original also changes originalCurrent.
    EXPECT_EQ(dialogs_review::compare_file_picked(app, true, "/r.docx"), (json{{"picked", "/r.docx"}}));
    EXPECT_EQ(dialogs_review::compare_file_picked(app, false, "/o.docx"), (json{{"picked", "/o.docx"}}));
    json seen = app.dialog->to_json();
    EXPECT_EQ(seen["revised"], "/r.docx");
    EXPECT_EQ(seen["original"], "/o.docx");
    EXPECT_EQ(seen["originalCurrent"], false) << "a file picked for the original replaces this document";

    // The system dialog's answer comes on its channel; the pick lands once it is polled.
    auto channel = std::make_shared<file_dialogs::AnswerChannel>();
    // The test and the hook share one channel, so the test can answer in place of the system
    // dialog after the question has been asked.
    app.services.file_dialog = [channel](const file_dialogs::FileDialogRequest&) { return channel; };
    // The slot travels with the request as CompareFile{true}. The answer carries nothing but a
    // path, so the slot has to be fixed when the question is asked.
    const auto asked = app.ask_file(file_dialogs::Open{"document"}, file_dialogs::after::CompareFile{true});
    EXPECT_TRUE(std::holds_alternative<file_dialogs::asked::Waiting>(asked));
    // Sending only places the answer in the channel; the form receives the path through
    // poll_file_dialog() below.
    channel->send(file_dialogs::Answer{std::optional<std::string>("/later.docx")});
    ASSERT_TRUE(app.poll_file_dialog());
    EXPECT_EQ(app.dialog->to_json()["revised"], "/later.docx");

    // Another dialog open by then keeps its form; cancelling changes nothing.
    ASSERT_TRUE(dialogs::open_named(app, "tabs"));
    // The pick is still reported as made, although no compare form is there to take it. Callers
    // cannot tell from this result whether a slot was filled.
    EXPECT_EQ(dialogs_review::compare_file_picked(app, true, "/r.docx"), (json{{"picked", "/r.docx"}}));
    EXPECT_EQ(app.dialog->to_json()["dialog"], "tabs");
    // Opening the dialog again starts a fresh form, so the empty revised path checked below is the
    // default and "/later.docx" is gone.
    ASSERT_TRUE(dialogs::open_named(app, "compare"));
    // An empty optional stands for a cancelled file dialog and takes the same route through
    // finish_pick as a real answer.
    EXPECT_EQ(app.finish_pick(file_dialogs::after::CompareFile{true}, std::nullopt), (json{{"cancelled", true}}));
    EXPECT_EQ(app.dialog->to_json()["revised"], "");
}

TEST(CompareDialog, WithoutAFileDialogThePathsAreDisabledAndOkWaits) {
    ToolkitContext toolkit;
    ZuvaApp app = compare_app("text");
    ASSERT_TRUE(dialogs::open_named(app, "compare"));
    // The first argument says whether Enter is pressed during the frame. The form has to be drawn
    // once before drawn_items() has any controls to report.
    frame_with(false, [&] { dialogs::show(app); });
    json items = dialogs::drawn_items();
    for (const char* key : {"compare.original", "compare.originalBrowse", "compare.revised", "compare.revisedBrowse"})
        EXPECT_EQ(items[key]["enabled"], false) << key;
    // OK depends on the revised path, which is still blank, whereas the author field needs no file
    // and stays usable.
    EXPECT_EQ(items["confirm"]["enabled"], false);
    EXPECT_EQ(items["compare.author"]["enabled"], true);
    EXPECT_FALSE(items.contains("compare.moves")) << "the settings wait for More >>";

    ZuvaApp with = compare_app("text", compare_hooks());
    ASSERT_TRUE(dialogs::open_named(with, "compare"));
    // Setting the flag directly stands in for a click on More >>. It must happen before the frame
    // is drawn, because the settings are listed only once they have been drawn.
    std::get<dialogs_review::CompareForm>(with.dialog->get<dialogs::ReviewDialog>()->form).more = true;
    frame_with(false, [&] { dialogs::show(with); });
    items = dialogs::drawn_items();
    EXPECT_EQ(items["compare.revised"]["enabled"], true);
    EXPECT_EQ(items["compare.revisedBrowse"]["enabled"], true);
    EXPECT_EQ(items["confirm"]["enabled"], false) << "still no revised document";
    for (const char* key : {"compare.moves", "compare.fields", "compare.characterLevel", "compare.showIn.original"})
        EXPECT_TRUE(items.contains(key)) << key;
}

TEST(CompareDialog, APickerThatAnswersAtOnceEnablesThePathsAndFillsTheSlot) {
    Services hooks;
    // The hook below captures this string by reference. Being declared before the app, it outlives
    // the app that holds the hook.
    std::string asked;
    // This hook returns the path from the call itself, with no channel and no polling. It is the
    // only one set here, so it alone must be enough to enable the path fields.
    hooks.pick_open = [&](const std::string& purpose) -> std::optional<std::string> {
        asked = purpose;
        return "/picked/revised.docx";
    };
    ZuvaApp app = compare_app("text", std::move(hooks));
    DialogClicks clicks(app);
    clicks.open("compare");
    for (const char* key : {"compare.original", "compare.originalBrowse", "compare.revised", "compare.revisedBrowse"})
        EXPECT_EQ(clicks.item(key)["enabled"], true) << key;
    clicks.click("compare.revisedBrowse");
    EXPECT_EQ(asked, "document");
    EXPECT_EQ(clicks.form()["revised"], "/picked/revised.docx");
    // Picking the revised document leaves the choice of the original alone, so this document is
    // still compared.
    EXPECT_EQ(clicks.form()["originalCurrent"], true);
    EXPECT_EQ(clicks.item("confirm")["enabled"], true);
}

// "Show changes at:" and "Show changes in:" are the two columns of one grid row: each its heading,
// then its radio buttons one under the other; the second column right of the first.
TEST(CompareDialog, TheShowChoicesAreTwoColumnsOfRadioButtons) {
    ZuvaApp app = compare_app("text", compare_hooks());
    DialogClicks clicks(app);
    clicks.open("compare");
    // The radio buttons measured below belong to the part that More >> unfolds; without this click
    // they would have no rectangles.
    clicks.click("compare.more");
    ASSERT_EQ(clicks.form()["more"], true);
    // Gives x, y, width and height, in that order. A missing rectangle is reported with EXPECT,
    // since ASSERT cannot be used in a lambda that returns a value; the zeros then let the
    // remaining checks run.
    auto rect = [&](const char* key) {
        const json r = clicks.item(key)["rect"];
        EXPECT_TRUE(r.is_array()) << key;
        return r.is_array()
                   ? std::array<float, 4>{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}
                   : std::array<float, 4>{};
    };
    const auto word = rect("compare.zuvaLevel"), character = rect("compare.characterLevel");
    EXPECT_FLOAT_EQ(word[0], character[0]) << "one column";
    // The lower button must start at or below the bottom of the upper one, with one pixel of
    // tolerance: for a top of 100 and a height of 20, the next top has to be greater than 119.
    EXPECT_GT(character[1], word[1] + word[3] - 1) << "one under the other";
    const auto original = rect("compare.showIn.original"), revised = rect("compare.showIn.revised"),
               fresh = rect("compare.showIn.new");
    EXPECT_FLOAT_EQ(original[0], revised[0]);
    EXPECT_FLOAT_EQ(original[0], fresh[0]);
    EXPECT_GT(revised[1], original[1] + original[3] - 1);
    EXPECT_GT(fresh[1], revised[1] + revised[3] - 1);
    EXPECT_GT(original[0], word[0] + word[2]) << "the second column, right of the first";
    EXPECT_FLOAT_EQ(original[1], word[1]) << "both columns start under their headings at one height";
    // Measured from top edge to top edge. With the last setting at 200 the first radio button must
    // lie below 220, which leaves room for the heading between them.
    EXPECT_GT(word[1], rect("compare.fields")[1] + 20) << "a heading above the radio buttons";
    clicks.click("compare.showIn.revised");
    EXPECT_EQ(clicks.form()["showIn"], "revised");
    clicks.click("compare.characterLevel");
    EXPECT_EQ(clicks.form()["characterLevel"], true);
}

// The original document's second choice is a radio button with no label of its own, the path
// field right beside it on its row (the field's hint reads "Another file"); a screen reader
// hears the radio button by that name. Choosing it makes the typed path the original.
TEST(CompareDialog, TheOtherFileIsABareRadioButtonBesideItsField) {
    // An outlet that claims a listener and drops what is published. The test reads the nodes
    // itself through a11y::noted(), so nothing has to be delivered.
    struct Listening final : a11y::Outlet {
        bool listening() const override { return true; }
        void publish(std::shared_ptr<const a11y::Snapshot>) override {}
    };
    ToolkitContext toolkit;
    ZuvaApp app = compare_app("text", compare_hooks());
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<Listening>();
    ASSERT_TRUE(dialogs::open_named(app, "compare"));
    std::vector<std::pair<a11y::Role, std::string>> noted;
    // The list is emptied on each pass, so only the nodes of the second frame are checked. They
    // are copied before end_frame() closes the frame's accessibility data.
    for (int i = 0; i < 2; ++i) {
        frame_with(false, [&] { dialogs::show(app); });
        noted.clear();
        // A node without a label is kept as an empty string, so an unnamed radio button would
        // still take its place in the list and fail the comparison by name.
        for (const auto& [id, node] : a11y::noted()) noted.emplace_back(node.role, node.label.value_or(""));
        a11y::end_frame(app);
    }
    std::vector<std::string> radios, entries;
    for (const auto& [role, label] : noted) {
        if (role == a11y::Role::radio_button) radios.push_back(label);
        if (role == a11y::Role::entry) entries.push_back(label);
    }
    // The entries are read by index next, so the test has to stop here if there are fewer than
    // two. The order is that of the noted nodes, with the two choices for the original coming
    // first.
    ASSERT_GE(radios.size(), 2u);
    EXPECT_EQ(radios[0], "This document");
    EXPECT_EQ(radios[1], "Another file");
    ASSERT_FALSE(entries.empty());

    const json items = dialogs::drawn_items();
    const json radio = items["compare.anotherFile"]["rect"], field = items["compare.original"]["rect"];
    ASSERT_TRUE(radio.is_array() && field.is_array()) << items.dump();
    EXPECT_LT(radio[2].get<float>(), 30) << "the round button alone, no label";
    // The gap runs from the radio button's right edge to the field's left edge: a button at 10
    // with width 20 and a field at 35 leave 5.
    EXPECT_LT(field[0].get<float>() - (radio[0].get<float>() + radio[2].get<float>()), 12)
        << "the field stands right beside it";
    EXPECT_LT(std::abs(field[1].get<float>() - radio[1].get<float>()), 4) << "on the radio button's row";
}

// The bottom row: Cancel at the right edge, OK to its left. A click on the disabled OK does
// nothing; Escape cancels without the pointer over Cancel, and nothing is compared.
TEST(CompareDialog, OkWaitsDisabledAndEscapeCancels) {
    ZuvaApp app = compare_app("text", compare_hooks());
    DialogClicks clicks(app);
    clicks.open("combine");
    const json ok = clicks.item("confirm"), cancel = clicks.item("cancel");
    ASSERT_TRUE(ok.is_object() && cancel.is_object()) << dialogs::drawn_items().dump();
    EXPECT_EQ(ok["enabled"], false);
    // OK's right edge may pass Cancel's left edge by less than half a pixel, which allows for
    // rounding of the positions.
    EXPECT_LT(ok["rect"][0].get<float>() + ok["rect"][2].get<float>(), cancel["rect"][0].get<float>() + 0.5f)
        << "OK stands left of Cancel";
    clicks.click("confirm");
    ASSERT_TRUE(app.dialog) << "a disabled OK closes nothing";
    EXPECT_EQ(clicks.form()["combine"], true);
    // The edit generation is noted before the key press; an unchanged value afterwards shows that
    // cancelling did not edit the document.
    const uint64_t generation = app.session->edit_generation;
    // The pointer is placed outside the window, so it cannot be a click on Cancel that closes the
    // dialog.
    clicks.frame(ImVec2(-100, -100), false, true);
    clicks.settle();
    EXPECT_FALSE(app.dialog) << "Escape cancels";
    EXPECT_EQ(app.session->edit_generation, generation);

    // Cancel, clicked, closes it too.
    clicks.open("compare");
    clicks.click("cancel");
    EXPECT_FALSE(app.dialog);
}

TEST(CompareDialog, OkMarksTheDifferencesAsTrackedChangesAndSaysHowMany) {
    ToolkitContext toolkit;
    CompareFiles files;
    const std::string revised = files.write("revised.txt", "The quick red fox\nSecond line");
    ZuvaApp app = compare_app("The quick brown fox\nSecond line", compare_hooks());
    ASSERT_TRUE(dialogs::open_named(app, "compare"));
    // This reference points into the open dialog. A successful OK destroys the form with the
    // dialog, so it must not be used after the click below.
    CompareForm& f = std::get<dialogs_review::CompareForm>(app.dialog->get<dialogs::ReviewDialog>()->form);
    f.revised = revised;
    f.author = " Ode ";
    // The default "new" would put the result in a new document. With "original" the marks land in
    // the open one, which is read back below.
    f.showIn = "original";
    click_with([&] { dialogs::show(app); }, "confirm");
    ASSERT_FALSE(app.dialog) << "a comparison that went through closes the dialog";
    const doc::Document& d = app.session->doc;
    ASSERT_EQ(d.body.size(), 2u);
    // The shared words stay as plain runs, and the changed word appears twice, the deleted form
    // before the inserted one.
    EXPECT_EQ(compare_marked(*d.body[0]->para()), "The quick [-brown ][+red ]fox");
    EXPECT_EQ(compare_marked(*d.body[1]->para()), "Second line");
    ASSERT_FALSE(d.revisions.empty());
    EXPECT_EQ(d.revisions.back().author, "Ode") << "labelled with the trimmed name";
    // Replacing "brown" with "red" leaves a deletion and an insertion in the text but counts as
    // one change, hence the singular.
    EXPECT_EQ(app.status_message, "Compared: 1 change");
}

// A comparison whose result goes to a new document waits for the question about the unsaved
// changes: nothing has been compared yet, so no count of changes may be reported.
TEST(CompareDialog, AComparisonWaitingForTheUnsavedChangesQuestionReportsNoCount) {
    ToolkitContext toolkit;
    CompareFiles files;
    const std::string revised = files.write("revised.txt", "The quick red fox");
    ZuvaApp app = compare_app("The quick brown fox", compare_hooks());
    // The question needs both conditions: unsaved changes, and a result that goes to a new
    // document, which is the default asserted below.
    app.session->dirty = true;
    ASSERT_TRUE(dialogs::open_named(app, "compare"));
    CompareForm& f = std::get<dialogs_review::CompareForm>(app.dialog->get<dialogs::ReviewDialog>()->form);
    f.revised = revised;
    ASSERT_EQ(f.showIn, "new");
    const uint64_t generation = app.session->edit_generation;
    click_with([&] { dialogs::show(app); }, "confirm");
    EXPECT_TRUE(app.modal_open()) << "the unsaved changes are asked about first";
    EXPECT_EQ(app.session->edit_generation, generation) << "nothing compared yet";
    // Other status messages are allowed, only a count is not. The streamed text is evaluated only
    // when the check fails, and then the message is known to exist.
    EXPECT_FALSE(app.status_message && app.status_message->starts_with("Compared")) << *app.status_message;
}

TEST(CompareDialog, ARefusedComparisonStaysOpenWithTheReasonAndCombineRunsItsCommand) {
    ToolkitContext toolkit;
    CompareFiles files;
    ZuvaApp app = compare_app("Shared text", compare_hooks());
    ASSERT_TRUE(dialogs::open_named(app, "combine"));
    CompareForm& f = std::get<dialogs_review::CompareForm>(app.dialog->get<dialogs::ReviewDialog>()->form);
    // The path is not blank, so OK is enabled and the refusal comes from the command itself when
    // it looks for the file.
    f.revised = (files.dir / "missing.docx").string();
    click_with([&] { dialogs::show(app); }, "confirm");
    ASSERT_TRUE(app.dialog) << "the refusal keeps the dialog open";
    const json seen = app.dialog->to_json();
    EXPECT_FALSE(seen["message"].get<std::string>().empty()) << seen.dump();
    EXPECT_EQ(compare_marked(*app.session->doc.body[0]->para()), "Shared text");

    // The form is fetched from the dialog again instead of reusing the reference taken before the
    // click. The same dialog, still set to combine, then runs a second time with a file that
    // exists.
    std::get<dialogs_review::CompareForm>(app.dialog->get<dialogs::ReviewDialog>()->form).revised =
        files.write("other.txt", "Shared words");
    click_with([&] { dialogs::show(app); }, "confirm");
    EXPECT_FALSE(app.dialog);
    // The session has no unsaved changes, so the default "new" raises no question and the marked
    // result is in the session straight away.
    EXPECT_EQ(compare_marked(*app.session->doc.body[0]->para()), "Shared [-text][+words]");
}

// The closing rows of the page-layout and review dialogs: Escape cancels even while the
// confirming button is disabled, Enter confirms neither, and a disabled button's place is kept.
TEST(DialogButtonRows, EscapeCancelsAlwaysAndEnterConfirmsNothing) {
    ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("x")), Services{}, nullptr);
    using Row = std::function<std::pair<bool, bool>(bool)>;
    const std::pair<const char*, Row> rows[] = {
        {"page layout", [&](bool on) { return dialogs_layout::buttons(app, "New Document", on); }},
        {"review", [&](bool on) { return dialogs_review::buttons(app, on); }},
    };
    ImGuiIO& io = ImGui::GetIO();
    for (const auto& [name, row] : rows)
        for (const bool enabled : {true, false}) {
            std::pair<bool, bool> got;
            ImVec2 confirm;
            auto draw = [&] {
                // A fixed position and size keep the row's coordinates comparable from one frame
                // to the next.
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(400, 200));
                ImGui::Begin("row");
                got = row(enabled);
                // ImGui reports the rectangle of the last submitted item, so this must follow the
                // row directly; a widget drawn in between would be measured instead.
                confirm = ImGui::GetItemRectMin();
                ImGui::End();
            };
            // A frame without keys comes first and gives the reference position that the later
            // frames are held against.
            frame_with(false, draw);
            const ImVec2 place = confirm;
            frame_with(true, draw);
            EXPECT_FALSE(got.first || got.second) << name << ": Enter";
            // The key is held for exactly one frame. Left down, it would reach the next
            // combination, whose Enter frame expects neither flag to be set.
            io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
            frame_with(false, draw);
            io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
            EXPECT_TRUE(got.second) << name << ": Escape, enabled " << enabled;
            EXPECT_FALSE(got.first) << name;
            EXPECT_EQ(confirm.x, place.x) << name;
            if (!enabled) {
                // Another frame with no key pressed shows that the position also holds once the
                // key is released, not only in the frame that cancelled.
                frame_with(false, draw);
                EXPECT_EQ(confirm.x, place.x) << name << ": the disabled button keeps its place";
            }
        }
}

}  // namespace
}  // namespace quirewell::interface
