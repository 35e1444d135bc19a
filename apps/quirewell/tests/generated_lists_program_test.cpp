// The real program under a display: the References tab's Insert Table of Figures button lists the
// captions after the paragraph at the caret, each with its page behind a dotted right tab at the
// text's right edge, and its Update Table button rewrites the lines once a caption has moved to
// the next page; a paragraph typed after the lines in their style goes with the update.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace generated_lists_program_test {

using namespace quirewell::testing;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

Json at(int block, int off) { return Json{{"pos", {{"story", "body"}, {"path", {block}}, {"off", off}}}}; }

// Every body paragraph as "style|text" ("Normal" for none), a field as {its instruction}.
std::vector<std::string> body(Program& p) {
    std::vector<std::string> out;
    const Json doc = call_ok(p, "document.inspect", {{"text", true}});
    for (const Json& b : doc["blocks"]) {
        std::string line = b.value("style", "") + "|" + b.value("text", "");
        for (const Json& o : b.value("objects", Json::array()))
            if (o.value("type", "") == "field") line += "{" + o.value("instr", "") + "}";
        out.push_back(line);
    }
    return out;
}

// Clicks the middle of a ribbon control of the tab shown.
void click_control(Program& p, const std::string& id) {
    const Json ribbon = inspect_after_frame(p)["ribbon"];
    for (const Json& c : ribbon["controls"])
        if (c.value("id", "") == id) {
            const Json& r = c["rect"];
            call_ok(
                p, "ui.click",
                {{"x", r[0].get<float>() + r[2].get<float>() / 2}, {"y", r[1].get<float>() + r[3].get<float>() / 2}});
            return;
        }
    ADD_FAILURE() << "no ribbon control " << id << " in " << ribbon.dump();
}

TEST(GeneratedListsProgram, TheReferencesButtonsListCaptionsAndUpdateTheirPages) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("generated-lists");
    call_ok(p, "document.setText", {{"text", "Figures\nFigure 1 Harbour\nText\nFigure 2 Lighthouse\nTables overview"}});
    for (int block : {1, 3}) {
        call_ok(p, "caret.set", at(block, 0));
        call_ok(p, "styles.apply", {{"style", "Caption"}});
    }
    call_ok(p, "caret.set", at(0, 7));
    call_ok(p, "ui.tab", {{"tab", "References"}});
    frames(p, 3);

    click_control(p, "references.tableOfFigures");
    const std::vector<std::string> listed = {"Normal|Figures",
                                             "Normal|{TOC \\c \"Figure\"}",
                                             "ListEntry|Figure 1 Harbour\t1",
                                             "ListEntry|Figure 2 Lighthouse\t1",
                                             "Normal|",
                                             "Caption|Figure 1 Harbour",
                                             "Normal|Text",
                                             "Caption|Figure 2 Lighthouse",
                                             "Normal|Tables overview"};
    ASSERT_TRUE(until([&] { return body(p) == listed; })) << Json(body(p)).dump();
    // The page number stands at the right edge of the text, behind dots.
    const Json entry = call_ok(p, "document.inspect", {{"text", true}})["blocks"][2];
    ASSERT_EQ(entry["props"]["tabs"].size(), 1u) << entry.dump();
    EXPECT_EQ(entry["props"]["tabs"][0]["align"], "right");
    EXPECT_EQ(entry["props"]["tabs"][0]["leader"], "dot");
    EXPECT_FLOAT_EQ(entry["props"]["tabs"][0]["pos"].get<float>(), 612 - 72 - 72 - 0.5f) << "Letter, 1 in margins";
    EXPECT_EQ(call_ok(p, "document.inspect")["selection"]["focus"], at(0, 7)["pos"]) << "the caret stays";
    ASSERT_TRUE(shots.take(p, "listed"));

    // The second caption moves to page 2; a paragraph in the lines' style typed after them goes too.
    call_ok(p, "caret.set", at(7, 0));
    call_ok(p, "insert.pageBreak");
    call_ok(p, "caret.set", at(4, 0));
    call_ok(p, "styles.apply", {{"style", "ListEntry"}});
    call_ok(p, "caret.set", at(0, 0));
    click_control(p, "references.updateFigures");
    ASSERT_TRUE(until([&] {
        const auto b = body(p);
        return b.size() > 4 && b[3] == "ListEntry|Figure 2 Lighthouse\t2";
    })) << Json(body(p)).dump();
    const std::vector<std::string> now = body(p);
    EXPECT_EQ(now[2], "ListEntry|Figure 1 Harbour\t1");
    EXPECT_EQ(now[4].rfind("Caption|Figure 1 Harbour", 0), 0u)
        << "the ListEntry paragraph after the lines went: " << Json(now).dump();
    ASSERT_TRUE(shots.take(p, "updated"));
    shots.keep("generated-lists-", {"listed", "updated"});
}

}  // namespace generated_lists_program_test
