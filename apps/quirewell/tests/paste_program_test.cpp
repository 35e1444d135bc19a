// The real program under a display: a range holding a table copied and pasted into a table cell
// and into a paragraph, the nested table drawn inside the cell, tables pasted into ever deeper
// cells keeping every word counted and saved, and copied footnotes owning their text boxes.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clipboard_turn.hpp"
#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "saved_docx.hpp"
#include "screenshot.hpp"

namespace paste_program_test {

using namespace quirewell::testing;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

Json pos(std::vector<int> path, int off) { return Json{{"story", "body"}, {"path", path}, {"off", off}}; }

// "Alpha before", a table of two rows and two columns holding A1, B1 / A2, B2, an empty
// paragraph and "Omega after".
void two_by_two(Program& p) {
    call_ok(p, "document.setText", {{"text", "Alpha before\nOmega after"}});
    call_ok(p, "caret.set", {{"pos", pos({0}, 12)}});
    call_ok(p, "insert.table", {{"rows", 2}, {"cols", 2}});
    const char* texts[2][2] = {{"A1", "B1"}, {"A2", "B2"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            call_ok(p, "caret.set", {{"pos", pos({1, r, c, 0}, 0)}});
            call_ok(p, "text.insert", {{"text", texts[r][c]}});
        }
}

// Copies the range and pastes it at `at`; gives the selection the paste left.
Json copy_and_paste(Program& p, const Json& from, const Json& to, const Json& at) {
    ClipboardTurn turn;
    call_ok(p, "select.range", {{"anchor", from}, {"focus", to}});
    call_ok(p, "edit.copy");
    call_ok(p, "caret.set", {{"pos", at}});
    return call_ok(p, "edit.paste");
}

// The drawn table at the path, as the interface's inspection lists it (null when not drawn).
Json drawn_table(Program& p, const std::vector<int>& path) {
    call_ok(p, "ui.screenshot");  // a frame drawn after the edit
    const Json ui = call_ok(p, "ui.inspect");
    for (const Json& t : ui["tables"])
        if (t["path"] == Json(path)) return t;
    return nullptr;
}

TEST(PasteProgram, ARangeWithATableIntoACellAndIntoAParagraph) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    two_by_two(p);

    // Into the last cell, after its first character: the cell holds the head, the table, the
    // empty paragraph and the end of the range followed by the rest of the cell.
    Json sel = copy_and_paste(p, pos({0}, 6), pos({3}, 5), pos({1, 1, 1, 0}, 1));
    EXPECT_EQ(sel["focus"], pos({1, 1, 1, 3}, 5)) << "the caret after the pasted content";
    Json blocks = call_ok(p, "document.inspect")["blocks"];
    ASSERT_EQ(blocks.size(), 4u) << blocks.dump();
    EXPECT_EQ(blocks[1]["cells"][1][1], "Bbefore\n\nOmega2");
    const Json outer = drawn_table(p, {1});
    const Json inner = drawn_table(p, {1, 1, 1, 1});
    ASSERT_TRUE(outer.is_object() && inner.is_object()) << "both tables drawn";
    ASSERT_EQ(inner["borders"].size(), 3u) << inner.dump();
    ASSERT_EQ(inner["rows"].size(), 2u) << inner.dump();
    // The pasted table sits inside the last cell of the outer table, in its second row.
    EXPECT_GE(inner["borders"][0].get<float>(), outer["borders"][1].get<float>());
    EXPECT_LE(inner["borders"][2].get<float>(), outer["borders"][2].get<float>());
    EXPECT_GE(inner["rows"][0][0].get<float>(), outer["rows"][1][0].get<float>());
    EXPECT_LE(inner["rows"][1][1].get<float>(), outer["rows"][1][1].get<float>());
    // Its border lines show in the window: dark down the middle border between its rows.
    const fs::path shot = fs::temp_directory_path() / ("qw-paste-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    const auto pic = read_png(shot);
    fs::remove(shot);
    ASSERT_TRUE(pic);
    const int x = static_cast<int>(std::round(inner["borders"][1].get<float>()));
    const int y0 = static_cast<int>(inner["rows"][0][0].get<float>()) + 3;
    const int y1 = static_cast<int>(inner["rows"][1][1].get<float>()) - 3;
    int lined = 0;
    for (int y = y0; y < y1; ++y) lined += pic->ink(x - 1, y, 500) || pic->ink(x, y, 500) || pic->ink(x + 1, y, 500);
    EXPECT_GE(lined, (y1 - y0) * 9 / 10) << "the nested table's middle border at x " << x;

    // Into a paragraph after the table, after its third character (the copy now holds the
    // table with its nested one).
    sel = copy_and_paste(p, pos({0}, 6), pos({3}, 5), pos({3}, 3));
    EXPECT_EQ(sel["focus"], pos({6}, 5));
    blocks = call_ok(p, "document.inspect")["blocks"];
    ASSERT_EQ(blocks.size(), 7u) << blocks.dump();
    EXPECT_EQ(blocks[3]["text"], "Omebefore");
    EXPECT_EQ(blocks[4]["type"], "table");
    EXPECT_EQ(blocks[4]["cells"], Json::parse(R"([["A1","B1"],["A2","Bbefore\n\nOmega2"]])"));
    EXPECT_EQ(blocks[5]["text"], "");
    EXPECT_EQ(blocks[6]["text"], "Omegaga after");
    EXPECT_TRUE(drawn_table(p, {4}).is_object());
    EXPECT_TRUE(drawn_table(p, {4, 1, 1, 1}).is_object());
}

// Copying the table around the innermost cell and pasting it there doubles the nesting each
// time; past sixteen levels the deepest tables come in as their paragraphs, so that every word
// is still counted and saved.
TEST(PasteProgram, TablesPastedIntoDeeperAndDeeperCellsKeepEveryWord) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    call_ok(p, "document.setText", {{"text", "Alpha before\nOmega after"}});
    call_ok(p, "caret.set", {{"pos", pos({0}, 12)}});
    call_ok(p, "insert.table", {{"rows", 1}, {"cols", 2}});
    call_ok(p, "caret.set", {{"pos", pos({1, 0, 0, 0}, 0)}});
    call_ok(p, "text.insert", {{"text", "L1"}});
    call_ok(p, "caret.set", {{"pos", pos({1, 0, 1, 0}, 0)}});
    call_ok(p, "text.insert", {{"text", "R1"}});
    // The right cell of the innermost table: the pasted table is block 1 of the cell, and each
    // of its levels adds its own right cell.
    std::vector<int> inner{1, 0, 1, 0};
    for (int levels = 1; levels < 32; levels *= 2) {
        copy_and_paste(p, pos({0}, 12), pos({2}, 0), pos(inner, 2));
        inner.pop_back();
        for (int l = 0; l < levels; ++l) inner.insert(inner.end(), {1, 0, 1});
        inner.push_back(0);
    }
    // Thirty-two levels of L1 and R1 between the two paragraphs.
    EXPECT_EQ(call_ok(p, "document.inspect")["words"], 4 + 2 * 32);
    const fs::path dir = fs::temp_directory_path() / ("qw-paste-deep-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Json saved = saved_and_read(p, dir,
                                      "ts = [t.text for t in d.element.body.iter(qn('w:t'))]\n"
                                      "print(json.dumps([ts.count('L1'), ts.count('R1')]))\n");
    EXPECT_EQ(saved, Json::parse("[32, 32]"));
    fs::remove_all(dir);
}

// The parts of one kind, as the document's summary lists them: id and text.
std::vector<std::pair<int, std::string>> parts_of(Program& p, const std::string& kind) {
    std::vector<std::pair<int, std::string>> out;
    const Json doc = call_ok(p, "document.inspect");
    for (const Json& part : doc["parts"])
        if (part["kind"] == kind) out.emplace_back(part["id"].get<int>(), part["text"].get<std::string>());
    return out;
}

// A footnote holding a text box, copied with its mark and pasted twice: each copy has a note and
// a box of its own, and typing into one box leaves the other two as they were (all three notes
// showed the one box before).
TEST(PasteProgram, ACopiedFootnoteBringsATextBoxOfItsOwn) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    call_ok(p, "document.setText", {{"text", "alpha"}});
    call_ok(p, "caret.set", {{"pos", pos({0}, 5)}});
    call_ok(p, "references.footnote", {{"text", "note"}});
    call_ok(p, "insert.textBox", {{"text", "boxed"}});
    {
        ClipboardTurn turn;
        call_ok(p, "select.range", {{"anchor", pos({0}, 0)}, {"focus", pos({0}, 8)}});
        call_ok(p, "edit.copy");
        call_ok(p, "caret.set", {{"pos", pos({0}, 8)}});
        for (int paste = 0; paste < 2; ++paste) {
            call_ok(p, "text.newParagraph");
            call_ok(p, "edit.paste");
        }
    }
    EXPECT_EQ(parts_of(p, "footnote").size(), 3u);
    auto boxes = parts_of(p, "textBox");
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& [id, text] : boxes) EXPECT_EQ(text, "boxed") << id;
    const int edited = boxes.back().first;
    call_ok(p, "caret.set", {{"pos", {{"story", {{"part", edited}}}, {"path", {0}}, {"off", 0}}}});
    call_ok(p, "text.insert", {{"text", "123 "}});
    boxes = parts_of(p, "textBox");
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& [id, text] : boxes) EXPECT_EQ(text, id == edited ? "123 boxed" : "boxed") << id;
}

// Insert Table in a cell sixteen tables deep puts in the new table's paragraphs, and what is
// typed there is counted and saved (a seventeenth level was neither).
TEST(PasteProgram, InsertTableInACellSixteenDeepKeepsWhatIsTypedThere) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    call_ok(p, "document.setText", {{"text", "top"}});
    for (int level = 0; level < 16; ++level)
        EXPECT_TRUE(call_ok(p, "insert.table", {{"rows", 1}, {"cols", 1}})["table"].is_array());
    EXPECT_TRUE(call_ok(p, "insert.table", {{"rows", 1}, {"cols", 2}})["table"].is_null());
    call_ok(p, "text.insert", {{"text", "deepest"}});
    EXPECT_EQ(call_ok(p, "document.inspect")["words"], 2);
    const fs::path dir = fs::temp_directory_path() / ("qw-table-deep-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Json saved = saved_and_read(p, dir,
                                      "ts = [t.text for t in d.element.body.iter(qn('w:t'))]\n"
                                      "tbls = len(list(d.element.body.iter(qn('w:tbl'))))\n"
                                      "print(json.dumps([ts.count('deepest'), tbls]))\n");
    EXPECT_EQ(saved, Json::parse("[1, 16]"));
    fs::remove_all(dir);
}

// A paste given its text puts in that text, though the session holds an earlier formatted copy
// (which goes out as text alone: only a copy holding an equation also goes out as HTML); given
// the text of that copy it brings the copy's formatting. Pasted text that begins like a list
// pattern stays as it is through Enter.
TEST(PasteProgram, APasteGivenItsTextPutsInThatText) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ClipboardTurn turn;
    call_ok(p, "document.setText", {{"text", "ab cd"}});
    call_ok(p, "select.range", {{"anchor", pos({0}, 0)}, {"focus", pos({0}, 2)}});
    call_ok(p, "format.bold", {{"value", true}});
    EXPECT_EQ(call_ok(p, "edit.copy").dump(), R"({"text":"ab"})") << "a copy without an equation goes out as text";
    call_ok(p, "caret.set", {{"pos", pos({0}, 5)}});
    call_ok(p, "edit.paste", {{"text", " hello world"}});
    Json blocks = call_ok(p, "document.inspect")["blocks"];
    ASSERT_EQ(blocks.size(), 1u) << blocks.dump();
    EXPECT_EQ(blocks[0]["text"], "ab cd hello world");
    call_ok(p, "edit.paste", {{"text", "ab"}});
    blocks = call_ok(p, "document.inspect")["blocks"];
    EXPECT_EQ(blocks[0]["text"], "ab cd hello worldab");
    EXPECT_EQ(blocks[0]["runs"].back()["props"]["bold"], true) << blocks[0].dump();

    for (const char* text : {"- 5 degrees at night", "I. M. Pei designed it."}) {
        call_ok(p, "document.setText", {{"text", ""}});
        call_ok(p, "edit.paste", {{"text", text}});
        ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
        ASSERT_TRUE(until([&] { return call_ok(p, "document.inspect")["blocks"].size() == 2; })) << text;
        blocks = call_ok(p, "document.inspect")["blocks"];
        EXPECT_EQ(blocks[0]["text"], text);
        EXPECT_FALSE(blocks[0].contains("list")) << blocks[0].dump();
    }
}

}  // namespace paste_program_test
