// The real program under a display, driven by clicks and key presses as a person drives it: where
// typed text goes. Tab in a table moves between cells whichever tab the ribbon shows; after a
// click on a ribbon tab or a button, the table grid or File › New the pages hold the keyboard
// with the caret in view; Escape from a header or a note takes the caret back to where it was in
// the body; a new comment's card takes the typing and Enter finishes it. One test walks a whole
// sequence of these and checks the document afterwards.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace keyboard_program_test {

using namespace quirewell::testing;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

void click_at(Program& p, float x, float y, int count = 1) {
    Json args{{"x", x}, {"y", y}};
    if (count > 1) args["count"] = count;
    call_ok(p, "ui.click", args);
    frames(p);
}

void click_rect(Program& p, const Json& r) {
    ASSERT_TRUE(r.is_array()) << "no such rectangle";
    click_at(p, r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
}

void press(Program& p, const std::string& key, Json mods = Json::object()) {
    mods["key"] = key;
    call_ok(p, "ui.key", mods);
    frames(p);
}

// A click on the ribbon tab of that name.
void click_tab(Program& p, const std::string& tab) {
    const Json r = inspect_after_frame(p)["ribbon"]["tabRects"][tab];
    ASSERT_TRUE(r.is_array()) << tab << " is not shown";
    click_rect(p, r);
    if (tab != "File") {
        EXPECT_EQ(inspect_after_frame(p)["ribbon"]["tab"], tab);
    }
}

// A click on the ribbon control that runs `id` on the tab shown.
void click_control(Program& p, const std::string& id) {
    const Json ribbon = inspect_after_frame(p)["ribbon"];
    std::string seen;
    for (const Json& c : ribbon["controls"]) seen += c["id"].get<std::string>() + " ";
    for (const Json& c : ribbon["controls"])
        if (c["id"] == id) {
            click_rect(p, c["rect"]);
            return;
        }
    ADD_FAILURE() << "no control " << id << " in " << ribbon["tab"] << ": " << seen;
}

// Insert › Table, then the grid's cell of `rows` by `cols`.
void table_from_grid(Program& p, int rows, int cols) {
    click_tab(p, "Insert");
    click_control(p, "insert.table");
    const Json menu = inspect_after_frame(p)["menu"];
    ASSERT_TRUE(menu.is_object()) << "the table menu opens";
    Json grid;
    for (const Json& i : menu["items"])
        if (i["kind"] == "grid") grid = i;
    ASSERT_TRUE(grid.is_object()) << menu.dump();
    const float step = grid["cell"].get<float>() + grid["gap"].get<float>();
    const float x = grid["rect"][0].get<float>() + (cols - 1) * step + grid["cell"].get<float>() / 2;
    const float y = grid["rect"][1].get<float>() + (rows - 1) * step + grid["cell"].get<float>() / 2;
    call_ok(p, "ui.move", {{"x", x}, {"y", y}});
    frames(p);
    click_at(p, x, y);
}

// File › Home › Blank document. The File view's Home page shows the template tiles in a row
// from its top left: the blank one first, 150 by 194 points.
void new_blank_document(Program& p) {
    click_tab(p, "File");
    ASSERT_EQ(inspect_after_frame(p)["ui"]["backstage"], true);
    click_at(p, 240 + 75, 76 + 100);
    ASSERT_EQ(inspect_after_frame(p)["ui"]["backstage"], false) << "the tile made a document";
}

std::string body_text(Program& p) { return call_ok(p, "document.text")["text"].get<std::string>(); }

Json selection(Program& p) { return call_ok(p, "document.selection"); }

Json body_pos(int block, int off) { return Json{{"story", "body"}, {"path", {block}}, {"off", off}}; }

// The caret is shown inside the page area, and the pages hold the keyboard.
void expect_caret_in_view(Program& p, const std::string& after) {
    const Json ui = inspect_after_frame(p);
    EXPECT_EQ(ui["keyboard"], "pages") << after;
    const Json caret = ui["caret"], area = ui["canvasRect"];
    ASSERT_TRUE(caret.is_object()) << after << ": no caret";
    EXPECT_GE(caret["y"].get<float>(), area[1].get<float>()) << after;
    EXPECT_LE(caret["y"].get<float>() + caret["h"].get<float>(), area[1].get<float>() + area[3].get<float>()) << after;
}

// Tab moves to the next cell, Shift+Tab back, whichever tab the ribbon shows (the Home tab draws
// the font name box, which the toolkit's own Tab would give the keyboard to); at the last cell Tab
// adds a row, and Ctrl+Tab, which the key map does not know, types nothing in the cell.
TEST(KeyboardProgram, TabMovesBetweenCellsOnEveryRibbonTab) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    for (const char* tab : {"Home", "Insert", "Table Layout"}) {
        SCOPED_TRACE(tab);
        call_ok(p, "document.setText", {{"text", "After"}});
        call_ok(p, "caret.set", {{"pos", body_pos(0, 0)}});
        call_ok(p, "insert.table", {{"rows", 1}, {"cols", 2}});
        click_tab(p, tab);
        type_text(p, "one");
        press(p, "Tab");
        type_text(p, "30");
        press(p, "Tab", {{"shift", true}});
        type_text(p, "<");
        press(p, "Tab", {{"ctrl", true}});
        type_text(p, ">");
        EXPECT_EQ(inspect_after_frame(p)["keyboard"], "pages");
        press(p, "Tab");
        press(p, "Tab");
        type_text(p, "new row");
        const Json doc = call_ok(p, "document.inspect");
        ASSERT_EQ(doc["blocks"][0]["type"], "table");
        EXPECT_EQ(doc["blocks"][0]["rows"], 2) << "Tab at the last cell adds a row";
        EXPECT_EQ(body_text(p), "<>one\t30\nnew row\t\nAfter");
    }
}

// Text typed right after a click on the table grid goes into the table's first cell.
TEST(KeyboardProgram, TypingAfterTheTableGridGoesIntoTheFirstCell) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    call_ok(p, "document.setText", {{"text", "Intro"}});
    call_ok(p, "caret.set", {{"pos", body_pos(0, 5)}});
    table_from_grid(p, 2, 2);
    expect_caret_in_view(p, "the table grid");
    type_text(p, "Cell");
    EXPECT_EQ(body_text(p), "Intro\nCell\t\n\t\n");
}

// After a click on a ribbon tab, on a button that opens nothing, and on File › New › Blank
// document (over a long document scrolled to its end, through the unsaved-changes prompt), the
// pages hold the keyboard and the caret is in view: the new document at the top of its page.
TEST(KeyboardProgram, RibbonClicksAndANewDocumentLeaveTheKeyboardOnThePages) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    frames(p);
    std::string text;
    for (int i = 0; i < 80; ++i) text += "Line " + std::to_string(i) + "\n";
    call_ok(p, "document.setText", {{"text", text + "End"}});
    press(p, "End", {{"ctrl", true}});
    click_tab(p, "Review");
    expect_caret_in_view(p, "a click on a tab");
    type_text(p, "A");
    click_tab(p, "Home");
    click_control(p, "format.bold");
    expect_caret_in_view(p, "a click on Bold");
    type_text(p, "B");
    EXPECT_EQ(body_text(p), text + "EndAB");

    new_blank_document(p);
    Json ui = inspect_after_frame(p);
    ASSERT_TRUE(ui["dialog"].is_object()) << "the unsaved changes are asked about";
    EXPECT_EQ(ui["dialog"]["then"], "file.new");
    // The prompt's row of buttons at its bottom right: Save, Don't Save, Cancel; Don't Save's
    // middle is 104 points left of the prompt's right edge and 15 above its bottom.
    const Json box = ui["dialogRect"];
    ASSERT_TRUE(box.is_array());
    click_at(p, box[0].get<float>() + box[2].get<float>() - 104, box[1].get<float>() + box[3].get<float>() - 15);
    ui = inspect_after_frame(p);
    ASSERT_TRUE(ui["dialog"].is_null());
    EXPECT_EQ(ui["scroll"], Json::array({0.0, 0.0})) << "the new document shows from its top";
    expect_caret_in_view(p, "File › New");
    type_text(p, "Fresh");
    EXPECT_EQ(body_text(p), "Fresh");
}

// Escape from a header, and from a footnote, leaves them for the start of the body.
TEST(KeyboardProgram, EscapeFromAHeaderOrANoteLeavesForTheStartOfTheBody) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    call_ok(p, "document.setText", {{"text", "First line\nSecond line here"}});
    call_ok(p, "caret.set", {{"pos", body_pos(1, 6)}});
    const Json page = inspect_after_frame(p)["pages"][0];
    // Half-way down the top margin (an inch of a page 11 inches high).
    click_at(p, page[0].get<float>() + page[2].get<float>() / 2, page[1].get<float>() + page[3].get<float>() / 22, 2);
    ASSERT_NE(selection(p)["focus"]["story"], "body") << "the header is being edited";
    type_text(p, "Head");
    press(p, "Escape");
    EXPECT_EQ(selection(p)["focus"], body_pos(0, 0));
    type_text(p, "X");
    EXPECT_EQ(body_text(p), "XFirst line\nSecond line here");
    call_ok(p, "caret.set", {{"pos", body_pos(1, 6)}});

    click_tab(p, "References");
    click_control(p, "references.footnote");
    ASSERT_NE(selection(p)["focus"]["story"], "body") << "the note is being edited";
    type_text(p, "Note");
    press(p, "Escape");
    EXPECT_EQ(selection(p)["focus"], body_pos(0, 0));
    type_text(p, "Y");
    EXPECT_EQ(body_text(p), "YXFirst line\nSecond line here");
}

// New Comment gives the keyboard to the new comment's card: what is typed is the comment's text,
// and the commented word stays. Enter breaks its line; a click in the document lets go of the
// card and the keys go to the document again.
TEST(KeyboardProgram, ANewCommentsCardTakesTheTyping) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    call_ok(p, "document.setText", {{"text", "Check the depot figures."}});
    call_ok(p, "select.range", {{"anchor", body_pos(0, 10)}, {"focus", body_pos(0, 15)}});
    click_tab(p, "Review");
    click_control(p, "review.newComment");
    EXPECT_EQ(inspect_after_frame(p)["keyboard"], "field");
    type_text(p, "Which depot?");
    press(p, "Enter");
    type_text(p, "North");
    EXPECT_EQ(inspect_after_frame(p)["keyboard"], "field") << "Enter keeps the card";
    const Json page = inspect_after_frame(p)["pages"][0];
    ASSERT_EQ(p.call("ui.click", {{"x", page[0].get<double>() + page[2].get<double>() / 3},
                                  {"y", page[1].get<double>() + page[3].get<double>() / 2}})["ok"],
              true);
    EXPECT_EQ(inspect_after_frame(p)["keyboard"], "pages") << "the click gives the keys to the document";
    const Json comments = call_ok(p, "review.comments");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]["text"], "Which depot?\nNorth");
    const std::string text = body_text(p);
    EXPECT_EQ(text, "Check the depot figures.") << "the word stays";
}

// A person's sequence: a new document, a line, a table from the grid, a cell each side of Tab, a
// footnote of two paragraphs, Escape back to the table, and a comment typed into its card.
TEST(KeyboardProgram, APersonsSequenceFromNewDocumentToComment) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    frames(p);
    new_blank_document(p);
    expect_caret_in_view(p, "the new document");
    type_text(p, "Trip report");
    table_from_grid(p, 2, 2);
    type_text(p, "Day");
    press(p, "Tab");
    type_text(p, "Miles");
    click_tab(p, "References");
    click_control(p, "references.footnote");
    type_text(p, "Counted by hand.");
    press(p, "Enter");
    type_text(p, "Rounded up.");
    press(p, "Escape");
    expect_caret_in_view(p, "Escape from the note");
    click_tab(p, "Review");
    click_control(p, "review.newComment");
    type_text(p, "Check the miles");

    EXPECT_EQ(body_text(p), "Trip report\nDay\tMiles\n\t\n");
    const Json doc = call_ok(p, "document.inspect");
    ASSERT_GE(doc["blocks"].size(), 2u);
    EXPECT_EQ(doc["blocks"][0]["type"], "paragraph");
    EXPECT_EQ(doc["blocks"][1]["type"], "table");
    EXPECT_EQ(doc["blocks"][1]["rows"], 2);
    EXPECT_EQ(doc["blocks"][1]["cols"], 2);
    const Json notes = call_ok(p, "references.notes");
    ASSERT_EQ(notes.size(), 1u) << notes.dump();
    EXPECT_EQ(notes[0]["kind"], "footnote");
    EXPECT_NE(notes[0]["text"].get<std::string>().find("Counted by hand.\nRounded up."), std::string::npos)
        << notes.dump();
    // The comment's card still has the keyboard: its text is the draft until it lets go.
    const Json page = inspect_after_frame(p)["pages"][0];
    ASSERT_EQ(p.call("ui.click", {{"x", page[0].get<double>() + page[2].get<double>() / 3},
                                  {"y", page[1].get<double>() + page[3].get<double>() / 2}})["ok"],
              true);
    frames(p);
    const Json comments = call_ok(p, "review.comments");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]["text"], "Check the miles");
    EXPECT_EQ(comments[0]["anchor"]["story"], "body");
}

}  // namespace keyboard_program_test
