// The real program under a display: a footnote inserted with its key chord, the note's own text
// typed at once, the text typed after its mark and in the paragraph Enter starts there, and a
// note refused outside the main text with the References tab's button, the refusal said in the
// status bar and the typing left in place.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace notes_program_test {

using namespace quirewell::testing;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

Json body_pos(int block, int off) { return Json{{"story", "body"}, {"path", {block}}, {"off", off}}; }

// The parts of the document of one kind, as the document's summary lists them.
Json parts_of(Program& p, const std::string& kind) {
    Json out = Json::array();
    const Json doc = call_ok(p, "document.inspect");
    for (const Json& part : doc["parts"])
        if (part["kind"] == kind) out.push_back(part);
    return out;
}

// The runs of a paragraph of the main text, as the document's JSON form gives them.
Json runs_of(Program& p, int block) {
    return call_ok(p, "document.paragraph", {{"path", {block}}})["paragraph"]["runs"];
}

// The character style of the run that covers byte `at` of the paragraph (none for no style).
Json style_at(const Json& runs, std::size_t at) {
    std::size_t start = 0;
    for (const Json& run : runs) {
        const std::size_t end = start + run["len"].get<std::size_t>();
        if (at >= start && at < end) return run.contains("props") ? run["props"].value("style", Json()) : Json();
        start = end;
    }
    return "(no run)";
}

// Types `text` with the X server's own keys, each character behind its key's press, as a person
// does after a shortcut.
void type_keys(XWindow& window, const std::string& text) {
    for (const char c : text) window.key(c == ' ' ? std::string("space") : std::string(1, c));
}

void wait_for_keyboard(Program& p) {
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["focused"] == true; })) << "the pages hold the keyboard";
}

TEST(NotesProgram, TheNotesTextIsPlainAndTextAfterTheMarkTakesTheMarksFormatting) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    call_ok(p, "document.setText", {{"text", "Body"}});
    call_ok(p, "caret.set", {{"pos", body_pos(0, 4)}});
    wait_for_keyboard(p);
    // Ctrl+Alt+F inserts the footnote; the caret goes to its text, after the mark and a space,
    // and what is typed there is the note's plain text, not in the mark's reference style.
    call_ok(p, "ui.key", {{"key", "F"}, {"ctrl", true}, {"alt", true}});
    ASSERT_TRUE(until([&] { return parts_of(p, "footnote").size() == 1; })) << "a footnote was made";
    const Json note = parts_of(p, "footnote")[0];
    type_keys(*x.window, "Note text");
    ASSERT_TRUE(until([&] { return parts_of(p, "footnote")[0]["text"] == " Note text"; }))
        << parts_of(p, "footnote").dump();
    const Json in_note =
        call_ok(p, "document.paragraph", {{"story", {{"part", note["id"]}}}, {"path", {0}}})["paragraph"]["runs"];
    EXPECT_EQ(style_at(in_note, 0), "FootnoteReference") << in_note.dump();
    EXPECT_EQ(style_at(in_note, 5), Json()) << "the typed text is plain: " << in_note.dump();
    // Back after the mark at the paragraph's end: the paragraph Enter starts there and text typed
    // right after the mark both take the mark's formatting, as they would after any run.
    call_ok(p, "caret.set", {{"pos", body_pos(0, 7)}});
    frames(p);
    call_ok(p, "ui.key", {{"key", "Enter"}});
    type_text(p, "Next");
    ASSERT_TRUE(until([&] { return call_ok(p, "document.text")["text"] == "Body\nNext"; }))
        << call_ok(p, "document.text").dump();
    Json runs = runs_of(p, 1);
    EXPECT_EQ(style_at(runs, 0), "FootnoteReference") << "the new paragraph goes on with the mark's: " << runs.dump();
    call_ok(p, "caret.set", {{"pos", body_pos(0, 7)}});
    frames(p);
    type_text(p, " more");
    ASSERT_TRUE(until([&] { return call_ok(p, "document.text")["text"] == "Body more\nNext"; }))
        << call_ok(p, "document.text").dump();
    runs = runs_of(p, 0);
    EXPECT_EQ(style_at(runs, 4), "FootnoteReference") << "the mark keeps its style: " << runs.dump();
    EXPECT_EQ(style_at(runs, 8), "FootnoteReference") << "the typed text takes the mark's: " << runs.dump();
}

TEST(NotesProgram, ANoteIsRefusedOutsideTheMainText) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    call_ok(p, "document.setText", {{"text", "Body"}});
    call_ok(p, "insert.header", Json::object());
    ASSERT_TRUE(until([&] { return call_ok(p, "document.selection")["focus"]["story"] != "body"; }))
        << "the caret is in the header";
    wait_for_keyboard(p);
    type_text(p, "Head");
    ASSERT_TRUE(until([&] {
        const Json h = parts_of(p, "header");
        return h.size() == 1 && h[0]["text"] == "Head";
    })) << parts_of(p, "header").dump();
    // The chord puts no mark in the header; the References tab's button says why.
    call_ok(p, "ui.key", {{"key", "F"}, {"ctrl", true}, {"alt", true}});
    frames(p);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "References"}})["ok"], true);
    Json button;
    ASSERT_TRUE(until([&] {
        const Json r = inspect_after_frame(p)["ribbon"];
        for (const Json& c : r["controls"])
            if (c["id"] == "references.footnote") button = c;
        return button.is_object();
    }));
    const auto& rc = button["rect"];
    call_ok(p, "ui.click",
            {{"x", rc[0].get<float>() + rc[2].get<float>() / 2}, {"y", rc[1].get<float>() + rc[3].get<float>() / 2}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["status"] == "a footnote goes in the main text"; }))
        << inspect_after_frame(p)["status"].dump();
    EXPECT_TRUE(parts_of(p, "footnote").empty()) << "no note was made";
    // The keyboard is back in the header: what is typed goes on there.
    type_keys(*x.window, "er");
    EXPECT_TRUE(until([&] {
        const Json h = parts_of(p, "header");
        return h.size() == 1 && h[0]["text"] == "Header";
    })) << parts_of(p, "header").dump();
}

// The Footnote and Endnote dialog's Convert menu: three buttons, each as wide as its caption, and
// the one clicked converts the notes at once.
TEST(NotesProgram, TheConvertMenuOffersThreeButtonsAndConvertsAtOnce) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some text"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(0, 4)}})["ok"], true);
    ASSERT_EQ(run(p, "references.footnote")["ok"], true);
    ASSERT_EQ(parts_of(p, "footnote").size(), 1u);
    ASSERT_EQ(open_dialog_by_name(p, "noteOptions"), (Json{{"dialog", "noteOptions"}}));
    click_dialog_item(p, "convert");
    const Json drawn = dialog_items(p);
    expect_dialog_items(drawn, {"convert.endnote", "convert.footnote", "convert.swap"});
    if (drawn.contains("convert.endnote") && drawn.contains("convert.swap")) {
        EXPECT_LT(drawn["convert.endnote"]["rect"][2].get<double>(), drawn["convert.swap"]["rect"][2].get<double>())
            << "Footnotes to endnotes is narrower than Swap footnotes and endnotes";
    }
    click_dialog_item(p, "convert.endnote");
    EXPECT_EQ(parts_of(p, "footnote").size(), 0u);
    EXPECT_EQ(parts_of(p, "endnote").size(), 1u) << "the footnote became an endnote";
}

}  // namespace notes_program_test
