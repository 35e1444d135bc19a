// The real program under a display: a dialog reads the settings it shows without changing the
// document. Every dialog opens on a clean document holding what the dialogs look at (a table, a
// field, a content control, a chart) and closes on Escape; the document is still clean and its
// undo history still empty.
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "window_shots.hpp"

namespace dialog_reading_program_test {

using namespace quirewell::testing;

// Builds a position in the body story. The block index comes first in the path and the inner
// indices follow, so at(3, {0, 0, 0}, 0) gives path [3, 0, 0, 0], and an empty `inner` gives a
// path of one element, such as [1].
Json at(uint32_t block, std::vector<uint32_t> inner, uint64_t off) {
    Json path = Json::array({block});
    for (uint32_t i : inner) path.push_back(i);
    return Json{{"story", "body"}, {"path", path}, {"off", off}};
}

// Works in two stages: it builds a document, saves it and opens it again to get a clean starting
// point, then takes each case through select, open, check, Escape and check again. One program
// serves all the cases, so each must leave the document as it found it.
TEST(DialogReadingProgram, OpeningAndEscapingEveryDialogLeavesTheDocumentClean) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("qw-dialog-reading-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "Reading.docx";

    // Paragraph 1 holds a field and a content control, paragraph 2 a chart, and a table follows.
    ASSERT_EQ(run(p, "document.setText", {{"text", "Heading\nBody text here\nAfter\nEnd"}})["ok"], true);
    // These steps depend on their order: each position is counted in the document as the earlier
    // steps left it, and the cases below point at the same places.
    ASSERT_EQ(run(p, "caret.set", {{"pos", at(1, {}, 0)}})["ok"], true);
    ASSERT_EQ(run(p, "insert.pageField")["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(1, {}, 8)}, {"focus", at(1, {}, 12)}})["ok"], true);
    ASSERT_EQ(run(p, "developer.richText", {{"title", "Box"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", at(2, {}, 0)}})["ok"], true);
    ASSERT_EQ(run(p, "insert.chart", {{"type", "column"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", at(3, {}, 0)}})["ok"], true);
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 2}})["ok"], true);
    // The loop looks for this number format when it reaches noteOptions, which shows that the
    // dialog read the document's own setting.
    ASSERT_EQ(run(p, "references.noteOptions", {{"kind", "footnote"}, {"numFmt", "lowerRoman"}})["ok"], true);
    // The table went in before "End".
    ASSERT_EQ(run(p, "caret.set", {{"pos", at(3, {0, 0, 0}, 0)}})["ok"], true);
    // Confirms that the table became block 3, since the `table` selection below uses this same
    // path.
    ASSERT_EQ(run(p, "document.selection")["result"]["focus"]["path"], (Json::array({3, 0, 0, 0})));
    ASSERT_EQ(p.call("file.saveAs", {{"path", file.string()}})["ok"], true);
    // The setup's own edits would count as undo steps. Opening the saved file starts from a clean
    // document at depth 0, which the checks below confirm before any dialog opens.
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    frames(p, 2);
    // Kept for the comparison after the loop.
    const Json story = run(p, "document.text")["result"];
    ASSERT_EQ(inspect_now(p)["dirty"], false);
    // Asks the program afresh at every call, so it can be used before, during and after a case.
    const auto depth = [&p] { return run(p, "edit.undoHistory")["result"]["depth"]; };
    ASSERT_EQ(depth(), 0);

    struct Case {
        const char* name;
        // Anchor first, then focus; a caret is the same position given twice.
        std::pair<Json, Json> where;  // the selection before it opens
    };
    const auto caret = [](const Json& pos) { return std::pair<Json, Json>{pos, pos}; };
    // Offset 10 lies within the range 8 to 12 that was made into the content control.
    const auto body = caret(at(0, {}, 3)), field = caret(at(1, {}, 1)), control = caret(at(1, {}, 10));
    // A range rather than a caret, starting at offset 0, where the chart was inserted.
    const std::pair<Json, Json> chart{at(2, {}, 0), at(2, {}, 3)};
    const auto table = caret(at(3, {0, 0, 0}, 0));
    const Case cases[] = {
        // By name, through the table the program opens them with.
        {"font", body},
        {"paragraph", body},
        {"asianTypography", body},
        {"tabs", body},
        {"borders", body},
        {"pageBorders", body},
        {"shading", body},
        {"find", body},
        {"replace", body},
        {"goto", body},
        {"insertTable", body},
        {"pageSetup", body},
        {"link", body},
        {"bookmark", body},
        {"zuvaCount", body},
        {"zoom", body},
        {"watermark", body},
        {"phonetic", body},
        {"newStyle", body},
        {"manageStyles", body},
        {"newTableStyle", body},
        {"modifyTableStyle", table},
        {"commands", body},
        {"icons", body},
        {"pasteSpecial", body},
        {"about", body},
        {"contributors", body},
        {"models", body},
        {"recipientList", body},
        {"newRecipientList", body},
        {"insertMergeField", body},
        {"fieldCode", body},
        {"editFieldCode", field},
        {"findRecipient", body},
        {"ruleIf", body},
        {"ruleSkipIf", body},
        {"matchFields", body},
        {"checkErrors", body},
        {"tableProperties", table},
        {"encryptPassword", body},
        {"defineList", body},
        {"trackChangesOptions", body},
        {"customizeKeyboard", body},
        {"customizeRibbon", body},
        {"customizeQuickAccess", body},
        {"controlProperties", control},
        {"enclose", body},
        {"noteOptions", body},
        {"templates", body},
        {"organizer", body},
        {"renameDocument", body},
        // The families.
        {"columns", body},
        {"symbol", body},
        {"specialCharacters", body},
        {"field", body},
        {"insertSmartArt", body},
        {"insertChart", body},
        {"changeChartType", chart},
        {"chartData", chart},
        {"caption", body},
        {"index", body},
        {"markEntry", body},
        {"toc", body},
        {"crossReference", body},
        {"sourceManager", body},
        {"createSource", body},
        {"lineNumbers", body},
        {"hyphenation", body},
        {"manualHyphenation", body},
        {"language", body},
        {"envelopes", body},
        {"labels", body},
        {"compare", body},
        {"combine", body},
        {"autoCorrect", body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(p, "select.range", {{"anchor", c.where.first}, {"focus", c.where.second}})["ok"], true);
        const Json opened = p.call("ui.dialog", {{"name", c.name}});
        // A null here would mean that no dialog opened, and the clean checks below would then
        // prove nothing.
        EXPECT_TRUE(opened["result"].is_object() && opened["result"]["dialog"].is_string()) << opened.dump();
        Json ui = inspect_now(p);
        EXPECT_TRUE(ui["dialog"].is_object()) << "it shows: " << ui["dialog"].dump();
        // Wrapped in a string_view so that the characters are compared, not the pointers.
        if (std::string_view(c.name) == "noteOptions") {
            EXPECT_EQ(ui["dialog"]["form"]["fmt"][0], "lowerRoman") << "it shows the document's settings";
        }
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        ui = inspect_now(p);
        EXPECT_EQ(ui["dialog"], nullptr);
        // EXPECT rather than ASSERT, so that a failure is reported under the dialog's name and the
        // loop goes on to the remaining cases.
        EXPECT_EQ(ui["dirty"], false);
        EXPECT_EQ(depth(), 0);
        // Whatever one left is taken back, so that the next dialog opens on a clean document too.
        if (ui["dirty"] != false || depth() != 0) {
            while (depth() != 0) ASSERT_EQ(run(p, "edit.undo")["ok"], true);
            // Undoing brings the depth to 0, and saving then clears the unsaved state for the next
            // case.
            ASSERT_EQ(p.call("file.save")["ok"], true);
        }
    }
    // Compares the text itself, apart from the dirty flag and the undo depth, after all the
    // dialogs have run.
    EXPECT_EQ(run(p, "document.text")["result"], story);

    // With an error code passed in, a failed removal does not throw and so does not fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace dialog_reading_program_test
