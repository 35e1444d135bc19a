// Tracked changes outside the main text: those of headers, footers, notes, comments and text
// boxes are not listed or visited by Next and Previous; Accept All and Reject All settle them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/keywords.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/io/io.hpp"
#include "engine/session.hpp"
#include "testing/testdata.hpp"

namespace review_stories_test {

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// What one listed change is: the kind of its story ("body", "header", "footnote", …), its kind,
// its author and its text.
using Listed = std::tuple<std::string, std::string, std::string, std::string>;

class ReviewStories : public engine::testing::CommandTest {
protected:
    // A file the office suite wrote: "gone " deleted in the body (Ann Body), "added in header"
    // inserted in the header (Hal Header), "added in note" inserted in the footnote (Nora Note).
    void open_office_file() {
        auto d = io::open_path(std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" /
                               "NoteHeaderChangesOffice.docx");
        ASSERT_TRUE(d);
        s.set_document(*d);
        caret(0, 0);
    }
    std::string story_kind(const json& pos) const {
        if (pos["story"] == "body") return "body";
        const auto it = s.doc.parts.find(pos["story"]["part"].get<uint32_t>());
        return it == s.doc.parts.end() ? "missing" : std::string(doc::keyword(it->second.kind));
    }
    std::vector<Listed> listed() {
        std::vector<Listed> out;
        for (const json& e : run("review.changes"))
            out.emplace_back(story_kind(e["start"]), e["kind"], e["author"].is_string() ? e["author"] : "", e["text"]);
        return out;
    }
    std::string part_text(doc::PartKind kind) const {
        std::string out;
        for (const auto& [id, part] : s.doc.parts)
            if (part.kind == kind) out += s.doc.story_text(doc::StoryRef::Part(id), false);
        return out;
    }
    static doc::Pos pos_of(const json& j) {
        const doc::StoryRef story =
            j["story"] == "body" ? doc::StoryRef::Body() : doc::StoryRef::Part(j["story"]["part"].get<uint32_t>());
        return doc::Pos{story, doc::Path(j["path"].get<std::vector<uint32_t>>()), j["off"].get<uint64_t>()};
    }
};

TEST_F(ReviewStories, OnlyTheBodysChangesAreListedAndVisited) {
    open_office_file();
    const json list = run("review.changes");
    EXPECT_EQ(listed(), (std::vector<Listed>{{"body", "delete", "Ann Body", "gone "}})) << list.dump();
    ASSERT_EQ(list.size(), 1u);
    // Next and Previous come back to the body's one change.
    for (const char* command : {"review.nextChange", "review.nextChange", "review.previousChange"}) {
        SCOPED_TRACE(command);
        const json sel = run(command);
        EXPECT_EQ(sel["anchor"], list[0]["start"]);
        EXPECT_EQ(sel["focus"], list[0]["end"]);
    }
}

TEST_F(ReviewStories, AcceptAllAndRejectAllSettleTheHeadersAndTheNotesChangesToo) {
    struct Case {
        bool accept;
        const char* header;  // the header's and the note's text afterwards
        const char* note;
    };
    const Case cases[] = {
        {false, "Header text  end", "Note text  here."},
        {true, "Header text added in header end", "Note text added in note here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept ? "accepted" : "rejected");
        open_office_file();
        run(c.accept ? "review.acceptAll" : "review.rejectAll");
        EXPECT_EQ(part_text(doc::PartKind::header), c.header);
        std::string note = part_text(doc::PartKind::footnote);
        // The note's text starts after its own mark and a space.
        const auto at = note.find("Note text");
        EXPECT_EQ(at == std::string::npos ? note : note.substr(at), c.note);
        EXPECT_TRUE(run("review.changes").empty());
        EXPECT_TRUE(s.doc.revisions.empty());
    }
}

TEST_F(ReviewStories, TextBoxesAndCommentsHoldNoListedChanges) {
    load("alpha beta");
    select(0, 0, 0, 5);
    run("review.newComment", {{"text", "a remark"}});
    run("review.trackChanges", {{"value", true}});
    caret(0, para(0).text.size());
    run("insert.textBox", {{"text", "boxed"}});
    // Another reviewer's insertion in the comment's text, as a file brings it.
    s.doc.revisions.push_back(doc::Revision{doc::RevisionKind::insert, "Cy", "2026-01-05T09:00:00Z", std::nullopt});
    ASSERT_EQ(s.doc.comments.size(), 1u);
    const auto story = doc::StoryRef::Part(s.doc.comments.begin()->second.part);
    const auto rev = static_cast<uint32_t>(s.doc.revisions.size() - 1);
    ASSERT_TRUE(
        (**s.doc.para_mut(story, doc::Path::top(0))).format(2, 8, [&](doc::props::CharProps& c) { c.ins = rev; }));
    std::vector<std::string> found;
    for (const auto& [where, kind, author, text] : listed())
        if (where != "body") found.push_back(where + ":" + kind + ":" + author + ":" + text);
    EXPECT_TRUE(found.empty()) << run("review.changes").dump();
    // The body's own insertion (the box's anchor) is listed.
    EXPECT_FALSE(listed().empty());
}

}  // namespace

}  // namespace review_stories_test
