// Tracked changes outside the main text: those of headers, footers, notes, comments and text
// boxes are listed after the body's, visited by Next and Previous and settled one at a time.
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

TEST_F(ReviewStories, ChangesOfHeadersAndNotesAreListedAfterTheBodysInPositionOrder) {
    open_office_file();
    const json list = run("review.changes");
    ASSERT_EQ(list.size(), 3u) << list.dump();
    // The body first; then the parts, which sort by their ids as positions do.
    const auto all = listed();
    EXPECT_EQ(all[0], (Listed{"body", "delete", "Ann Body", "gone "}));
    std::vector<Listed> rest(all.begin() + 1, all.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<Listed>{{"footnote", "insert", "Nora Note", "added in note"},
                                         {"header", "insert", "Hal Header", "added in header"}}));
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(pos_of(list[i - 1]["start"]), pos_of(list[i]["start"]));
    EXPECT_EQ(list[1]["date"].is_string() ? list[1]["date"].get<std::string>().substr(0, 8) : "", "2026-01-");
}

TEST_F(ReviewStories, NextAndPreviousVisitEveryStorysChangesAndWrapAround) {
    open_office_file();
    const json list = run("review.changes");
    ASSERT_EQ(list.size(), 3u);
    // Next from the start of the body visits each change in list order, then wraps to the first.
    for (std::size_t i : {0u, 1u, 2u, 0u}) {
        SCOPED_TRACE(i);
        const json sel = run("review.nextChange");
        EXPECT_EQ(sel["anchor"], list[i]["start"]);
        EXPECT_EQ(sel["focus"], list[i]["end"]);
    }
    // Previous from the first goes back round to the last, then to the one before it.
    for (std::size_t i : {2u, 1u}) {
        SCOPED_TRACE(i);
        const json sel = run("review.previousChange");
        EXPECT_EQ(sel["anchor"], list[i]["start"]);
    }
}

TEST_F(ReviewStories, OneChangeOfAHeaderOrANoteIsAcceptedOrRejectedAlone) {
    struct Case {
        const char* story;  // the story of the change visited
        bool accept;
        const char* header;  // the header's and the note's text afterwards
        const char* note;
    };
    const Case cases[] = {
        {"header", false, "Header text  end", "Note text added in note here."},
        {"header", true, "Header text added in header end", "Note text added in note here."},
        {"footnote", false, "Header text added in header end", "Note text  here."},
        {"footnote", true, "Header text added in header end", "Note text added in note here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.story) + (c.accept ? " accepted" : " rejected"));
        open_office_file();
        json chosen;
        for (int i = 0; i < 3 && story_kind(chosen.is_null() ? json{{"story", "body"}} : chosen["anchor"]) != c.story;
             ++i)
            chosen = run("review.nextChange");
        ASSERT_EQ(story_kind(chosen["anchor"]), c.story);
        run(c.accept ? "review.accept" : "review.reject");
        EXPECT_EQ(part_text(doc::PartKind::header), c.header);
        std::string note = part_text(doc::PartKind::footnote);
        // The note's text starts after its own mark and a space.
        const auto at = note.find("Note text");
        EXPECT_EQ(at == std::string::npos ? note : note.substr(at), c.note);
        // The other two changes are still listed, the body's among them.
        const auto left = listed();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(std::get<0>(left[0]), "body");
        EXPECT_NE(std::get<0>(left[1]), c.story);
    }
}

TEST_F(ReviewStories, ANoteWhoseMarkWasDeletedListsNoChanges) {
    open_office_file();
    // The body's note mark goes, untracked; its story is left behind, unshown.
    std::size_t at = 0;
    const auto& p = para(0);
    const auto offsets = p.object_offsets();
    for (std::size_t i = 0; i < p.objects.size(); ++i)
        if (p.objects[i].is<doc::para::obj::NoteRef>()) at = offsets[i];
    ASSERT_GT(at, 0u);
    s.doc.settings.trackChanges = false;
    select(0, at, 0, at + engine::testing::kObjectChar.size());
    run("text.delete");
    const auto left = listed();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(std::get<0>(left[0]), "body");
    EXPECT_EQ(std::get<0>(left[1]), "header");
}

TEST_F(ReviewStories, TextBoxesAndCommentsHoldListedChanges) {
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
    std::sort(found.begin(), found.end());
    // The box's text and its paragraph mark (at the end of its story, an empty range).
    EXPECT_EQ(found, (std::vector<std::string>{"comment:insert:Cy:remark", "textBox:insert:" + s.author + ":",
                                               "textBox:insert:" + s.author + ":boxed"}))
        << run("review.changes").dump();
}

}  // namespace

}  // namespace review_stories_test
