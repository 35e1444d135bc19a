// The comment commands through Session::run: adding, answering, editing, deleting with the
// thread, moving between comments, listing, and comments saved as DOCX read back by our reader
// and by python-docx.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/review/comment_commands.hpp"
#include "engine/cmd/review/comments.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "python_peer.hpp"
#include "testing/files.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Drives the comment commands on a session of three short paragraphs and checks their JSON
// answers, the comment records and the markers in the text. A comment has a record in the
// document, a part of its own with its text and, unless it is a reply, a start and an end marker
// in the body. Offsets count bytes and each marker takes three, so a command that adds a comment
// shifts the offsets behind it in that paragraph. Ids follow from the comments made before, so the
// order of the commands in a test decides the numbers it expects.
class Comments : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("alpha beta\ngamma delta\nlast")};

    // A refused command fails the test without ending it; the caller goes on with a null result.
    json run(const char* id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    // Gives back the error's words for an exact comparison. A command that succeeds against
    // expectation gives "(succeeded)", which matches none of the expected messages.
    std::string fails(const char* id, const json& args = json::object()) {
        auto r = s.run(id, args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
    std::string comment_text(uint32_t id) {
        return s.doc.story_text(doc::StoryRef::Part(s.doc.comments.at(id).part), false);
    }
    // (offset, id, start) of the comment markers of a body paragraph.
    std::vector<std::tuple<uint64_t, uint32_t, bool>> marks(uint32_t block) {
        std::vector<std::tuple<uint64_t, uint32_t, bool>> out;
        const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
        std::size_t n = 0;
        // Each inline object stands in the text as U+FFFC, three bytes in UTF-8, and the nth of
        // them belongs to objects[n]. So n has to count every one found, also those that are not
        // comment markers.
        for (std::size_t at = p->text.find("\xEF\xBF\xBC"); at != std::string::npos;
             at = p->text.find("\xEF\xBF\xBC", at + 3), ++n) {
            if (const auto* a = p->objects[n].as<doc::para::obj::CommentStart>()) out.emplace_back(at, a->id, true);
            if (const auto* b = p->objects[n].as<doc::para::obj::CommentEnd>()) out.emplace_back(at, b->id, false);
        }
        return out;
    }
};

TEST_F(Comments, ANewCommentCoversTheWordOrTheSelection) {
    s.selection = Selection::caret(doc::Pos::body(0, 2));
    json r = run("review.newComment", {{"text", "first\nnote"}});
    EXPECT_EQ(r["id"], 0);
    EXPECT_EQ(r["story"], s.doc.comments.at(0).part);
    EXPECT_TRUE(s.view.commentsPane);
    // The word without its trailing space.
    using M = std::vector<std::tuple<uint64_t, uint32_t, bool>>;
    // The start marker takes bytes 0 to 2 and "alpha" the next five, which puts the end marker at
    // 3 + 5 = 8. The parentheses around the braces keep their commas from splitting the macro's
    // arguments.
    EXPECT_EQ(marks(0), (M{{0, 0, true}, {8, 0, false}}));
    EXPECT_EQ(s.doc.comments.at(0).author, s.author);
    EXPECT_EQ(s.doc.comments.at(0).initials, s.user_initials());

    // A selection over two paragraphs puts one marker in each, and as offsets count within a
    // paragraph, neither marker shifts the other.
    s.selection = Selection{doc::Pos::body(1, 6), doc::Pos::body(2, 2)};
    r = run("review.newComment", json::object());
    EXPECT_EQ(r["id"], 1);
    EXPECT_EQ(marks(1), (M{{6, 1, true}}));
    EXPECT_EQ(marks(2), (M{{2, 1, false}}));

    // Ids follow the largest in use.
    s.doc.comments[5] = s.doc.comments.at(1);
    s.selection = Selection::caret(doc::Pos::body(2, 0));
    // A text that is not a string is no error here; the comment is still made.
    EXPECT_EQ(run("review.newComment", {{"text", 3}})["id"], 6);

    // The order is not by id alone: comment 5 has no place in the text and comes last, behind the
    // anchored comment 6.
    const json listed = run("review.comments");
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0]["id"], 0);
    EXPECT_EQ(listed[0]["text"], "first\nnote") << "the story's text, its line feed kept";
    EXPECT_EQ(s.doc.parts.at(s.doc.comments.at(0).part).blocks.size(), 1u) << "one paragraph";
    EXPECT_EQ(listed[0]["anchor"], cmd::pos_json(doc::Pos::body(0, 0)));
    EXPECT_EQ(listed[3]["id"], 5);
    EXPECT_EQ(listed[3]["anchor"], nullptr);
}

TEST_F(Comments, IdsTakeTheLowestFreeOneOnlyOnceTheLargestIsTaken) {
    struct Case {
        std::vector<uint32_t> used;
        uint32_t next;
    };
    // 4294967295 is the largest 32-bit number and has no successor, so the search then starts from
    // the bottom: 0 and 1 taken gives 2, and only 3 taken gives 0. In {0, 1, 5} the largest is 5,
    // and the gap at 2 is left alone.
    const Case cases[] = {{{}, 0}, {{0, 1, 5}, 6}, {{4294967295u}, 0}, {{0, 1, 4294967295u}, 2}, {{3, 4294967295u}, 0}};
    for (const auto& c : cases) {
        doc::Document d;
        for (uint32_t id : c.used) d.comments[id] = doc::Comment{};
        auto id = cmd::review::comment_id(d);
        ASSERT_TRUE(id);
        EXPECT_EQ(*id, c.next);
    }
    // An empty paragraph: both markers side by side at the caret.
    s.set_document(doc::Document::from_text(""));
    run("review.newComment");
    using M = std::vector<std::tuple<uint64_t, uint32_t, bool>>;
    EXPECT_EQ(marks(0), (M{{0, 0, true}, {3, 0, false}}));
}

TEST_F(Comments, RepliesEditsAndTheirErrors) {
    run("review.newComment", {{"text", "question"}});
    EXPECT_EQ(fails("review.reply", {{"id", 7}, {"text", "x"}}), "bad parameters: no such comment");
    EXPECT_EQ(fails("review.reply", {{"id", 0}}), "bad parameters: `text` (string) is required");
    // A negative number, one far too large, the first one past 32 bits and a string are all
    // answered as if no id had been given. The 7 above is a usable number without a comment, which
    // is a different error.
    for (const json& bad : {json(-1), json(1.5e20), json(4294967296.0), json("0")})
        EXPECT_EQ(fails("review.reply", {{"id", bad}, {"text", "x"}}), "bad parameters: `id` required") << bad;
    // The fraction is cut off, not rounded: 0.9 means comment 0, as the parent below shows.
    const json answer = run("review.reply", {{"id", 0.9}, {"text", "answer"}});
    EXPECT_EQ(answer["id"], 1);
    EXPECT_EQ(s.doc.comments.at(1).parent, 0u);
    EXPECT_EQ(marks(0).size(), 2u) << "a reply has no anchor";

    // Each CR LF pair is one line end, so the text has the lines "one", "" and "two". Editing
    // makes each a paragraph, the empty one too, whereas the new comment in the first test kept
    // its line feed within a single paragraph.
    run("review.editComment", {{"id", 0}, {"text", "one\r\n\r\ntwo"}});
    const auto& part = s.doc.parts.at(s.doc.comments.at(0).part);
    EXPECT_EQ(part.blocks.size(), 3u);
    EXPECT_EQ(comment_text(0), "one\n\ntwo");
    EXPECT_EQ(run("review.comments")[0]["text"], "one\n\ntwo") << "paragraphs list as lines";
    // An empty text still leaves one paragraph, so the comment's part is never without a block.
    run("review.editComment", {{"id", 0}, {"text", ""}});
    EXPECT_EQ(s.doc.parts.at(s.doc.comments.at(0).part).blocks.size(), 1u);
    std::string lines;
    // The lines are numbered from 0 to 10,000, so the last of the 10,000 that are kept reads
    // "9999".
    for (int i = 0; i < 10'001; ++i) lines += std::to_string(i) + "\n";
    run("review.editComment", {{"id", 0}, {"text", lines}});
    const auto& long_part = s.doc.parts.at(s.doc.comments.at(0).part);
    ASSERT_EQ(long_part.blocks.size(), 10'000u) << "lines past the 10,000th are dropped";
    EXPECT_EQ(long_part.blocks.back()->para()->text, "9999");
    EXPECT_EQ(fails("review.editComment", {{"id", 9}, {"text", "x"}}), "bad parameters: no such comment");
    EXPECT_EQ(fails("review.editComment", {{"text", "x"}}), "bad parameters: `id` required");
}

TEST_F(Comments, DeletingTakesTheWholeThread) {
    run("review.newComment", {{"text", "root"}});  // 0
    for (int i = 1; i <= 3; ++i) run("review.newComment", {{"text", "other"}});
    // Replies 7 and 4 to comment 0; 9 answers 4.
    auto reply_as = [&](uint32_t id, uint32_t to) {
        // The copied record still names the part of comment 0. Each reply needs a part of its own,
        // or the count of parts after the deletion would not fall by four.
        s.doc.comments[id] = s.doc.comments.at(0);
        s.doc.comments[id].parent = to;
        s.doc.comments[id].part = *s.doc.try_add_part(doc::PartKind::comment, {});
    };
    reply_as(7, 0);
    reply_as(4, 0);
    reply_as(9, 4);
    const std::size_t parts = s.doc.parts.size();
    // Comment 9 goes as well, though it hangs on 0 only by way of 4. The ids are reported in
    // rising order, not in that of the thread, and of seven records the three others remain.
    EXPECT_EQ(run("review.deleteComment", {{"id", 0}}), json({{"deleted", {0, 4, 7, 9}}}));
    EXPECT_EQ(s.doc.parts.size(), parts - 4);
    EXPECT_EQ(s.doc.comments.size(), 3u) << json(run("review.comments")).dump();
    for (const auto& [off, id, start] : marks(0)) EXPECT_NE(id, 0u);

    // Unlike replying and editing, deleting an id without a record succeeds and reports that id.
    EXPECT_EQ(run("review.deleteComment", {{"id", 99}}), json({{"deleted", {99}}}));
    // With neither an id nor `all`, the command goes by the caret, and this paragraph has no
    // comment.
    s.selection = Selection::caret(doc::Pos::body(2, 1));
    EXPECT_EQ(fails("review.deleteComment"), "bad parameters: no comment here");
    EXPECT_EQ(run("review.deleteComment", {{"all", true}}), json({{"deleted", {1, 2, 3}}}));
    EXPECT_TRUE(s.doc.comments.empty());
    EXPECT_TRUE(marks(0).empty());
    EXPECT_EQ(run("review.deleteComment", {{"all", true}}), json({{"deleted", json::array()}}));
}

// A comment whose text was all deleted (without tracking) loses its anchor and is still listed,
// after the anchored ones, as its reply is; a save writes the document's comments as they are,
// and the file read back holds all three, the deleted text's comment and its reply without an
// anchor. Cut and pasted back, the text brings the anchor back. A comment whose text is only
// partly deleted, or deleted as a tracked change, stays anchored.
TEST_F(Comments, ACommentWhoseTextWasDeletedIsUnanchored) {
    using Ids = std::set<uint32_t>;
    // The comments listed without a position in the main text.
    const auto loose_in = [](const doc::Document& d) {
        Ids out;
        for (const auto& [id, at] : cmd::review::comment_list(d))
            if (!at) out.insert(id);
        return out;
    };
    const auto loose = [&] { return loose_in(s.doc); };
    struct Case {
        const char* what;
        doc::Pos from, to;
        bool tracked;
        // Whether comment 0 keeps its position in the text. Its record is listed in every case.
        bool listed;
    };
    // With the comment on "beta", its start marker is at 6, the word at 9 to 12 and the end marker
    // at 13, so the paragraph ends at 16. Deleting from 4 to 16 takes both markers; deleting from
    // 10 leaves the start marker and the "b", which is enough to keep the anchor.
    for (const Case& c : {Case{"whole paragraph", doc::Pos::body(0, 0), doc::Pos::body(1, 0), false, false},
                          Case{"over the range", doc::Pos::body(0, 4), doc::Pos::body(0, 16), false, false},
                          Case{"part of it", doc::Pos::body(0, 10), doc::Pos::body(0, 16), false, true},
                          Case{"tracked", doc::Pos::body(0, 0), doc::Pos::body(1, 0), true, true}}) {
        s.set_document(doc::Document::from_text("alpha beta\ngamma delta\nlast"));
        s.selection = Selection{doc::Pos::body(0, 6), doc::Pos::body(0, 10)};  // "beta"
        run("review.newComment", {{"text", "about beta"}});
        run("review.reply", {{"id", 0}, {"text", "a reply"}});
        // A comment on text that no case deletes. It must never turn up among those without a
        // position.
        s.selection = Selection{doc::Pos::body(2, 0), doc::Pos::body(2, 4)};
        run("review.newComment", {{"text", "about last"}});
        // The reply has no markers from the beginning, so it counts as loose before anything is
        // deleted.
        ASSERT_EQ(loose(), Ids{1});
        s.doc.settings.trackChanges = c.tracked;
        s.selection = Selection{c.from, c.to};
        run("text.delete");
        EXPECT_EQ(loose(), c.listed ? Ids{1} : (Ids{0, 1})) << c.what;
        EXPECT_EQ(run("review.comments").size(), 3u) << c.what;

        quirewell::testing::TempFolder dir;
        ASSERT_TRUE(s.run("file.saveAs", {{"path", (dir / "saved.docx").string()}}));
        auto back = docx::read::read(quirewell::testing::file_bytes(dir / "saved.docx"));
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(back->comments.size(), 3u) << c.what;
        // The file marks a reply's range where its comment's is.
        EXPECT_EQ(loose_in(*back), c.listed ? Ids{} : (Ids{0, 1})) << c.what;
        EXPECT_EQ(s.doc.comments.size(), 3u) << c.what << ": the document itself keeps the records";
    }
    // Cut and pasted elsewhere, the text takes its comment along.
    s.set_document(doc::Document::from_text("alpha beta\ngamma delta\nlast"));
    s.selection = Selection{doc::Pos::body(0, 6), doc::Pos::body(0, 10)};
    run("review.newComment", {{"text", "about beta"}});
    // From 0 to 16 the selection holds the whole text of the paragraph with both markers, so they
    // travel with it.
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 16)};
    run("edit.cut");
    EXPECT_EQ(loose(), Ids{0});
    // The cut leaves the first paragraph in place, though empty, so "last" is still paragraph 2,
    // where the anchor is expected below.
    s.selection = Selection::caret(doc::Pos::body(2, 0));
    run("edit.paste");
    EXPECT_EQ(loose(), Ids{});
    EXPECT_EQ(run("review.comments")[0]["anchor"]["path"], json::array({2}));
}

TEST_F(Comments, TheCommentAtTheCaretIsTheInnermost) {
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 10)};
    run("review.newComment");  // A over "alpha beta": ⟦alpha beta⟧
    // The start marker of the first comment has moved "alpha" from 0 to 3.
    s.selection = Selection{doc::Pos::body(0, 3), doc::Pos::body(0, 8)};
    run("review.newComment");  // B over "alpha": ⟦⟦alpha⟧ beta⟧
    struct Case {
        uint64_t off;
        std::optional<uint32_t> id;
    };
    // A start marker at 0, B's at 3, B's end at 11, A's end at 19.
    for (const Case c : {Case{5, 1}, Case{3, 1}, Case{11, 0}, Case{14, 0}, Case{19, std::nullopt}}) {
        // A range reaches from its start marker up to, but not including, its end marker. Offset 3
        // is already in the inner comment, 11 only in the outer one and 19 in neither; at 5 both
        // ranges hold the caret and the inner one wins.
        s.selection = Selection::caret(doc::Pos::body(0, c.off));
        EXPECT_EQ(cmd::review::comment_range_at_caret(s), c.id) << c.off;
    }
    // No range holds this caret, as the last case above shows, yet comment_at_caret still finds a
    // comment by falling back on the paragraph's markers. In the next paragraph, which has none,
    // it finds nothing.
    s.selection = Selection::caret(doc::Pos::body(0, 19));
    EXPECT_EQ(cmd::review::comment_at_caret(s), 0u) << "the first marker of the paragraph";
    s.selection = Selection::caret(doc::Pos::body(1, 0));
    EXPECT_EQ(cmd::review::comment_at_caret(s), std::nullopt);
}

TEST_F(Comments, NextAndPreviousWrapAround) {
    // Without any comment the command is no error; it answers with a caret at the start of the
    // text.
    EXPECT_EQ(run("review.nextComment"),
              json({{"anchor", cmd::pos_json(doc::Pos::body(0, 0))}, {"focus", cmd::pos_json(doc::Pos::body(0, 0))}}));
    s.selection = Selection::caret(doc::Pos::body(1, 0));
    run("review.newComment");
    s.selection = Selection::caret(doc::Pos::body(2, 0));
    run("review.newComment");
    // From before both comments, Next goes to paragraph 1, then 2, then round to 1 again. Previous
    // from that first stop goes round the other way, to 2.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    run("review.nextComment");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0)));
    run("review.nextComment");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(2, 0)));
    run("review.nextComment");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0)));
    run("review.previousComment");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(2, 0)));
}

// Every start mark counts, as a damaged file may leave them: a second start mark of one comment
// lists it twice, and a start mark without a record is a stop of Next and Previous too.
TEST_F(Comments, EveryStartMarkIsListedAndVisited) {
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    const uint32_t id = run("review.newComment", {{"text", "twice"}})["id"].get<uint32_t>();
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1));
        ASSERT_TRUE(p);
        // The order of the two insertions matters: the stray mark goes in at 0 afterwards and
        // pushes this one from 6 to 9.
        ASSERT_TRUE((*p)->insert_object(6, doc::para::obj::CommentStart{id}, {}));
        ASSERT_TRUE((*p)->insert_object(0, doc::para::obj::CommentStart{77}, {}));
    }
    const json listed = run("review.comments");
    ASSERT_EQ(listed.size(), 2u) << listed.dump() << ": no description for the stray mark's id";
    EXPECT_EQ(listed[0]["id"], id);
    EXPECT_EQ(listed[0]["anchor"], cmd::pos_json(doc::Pos::body(0, 0)));
    EXPECT_EQ(listed[1]["id"], id);
    EXPECT_EQ(listed[1]["anchor"], cmd::pos_json(doc::Pos::body(1, 9))) << "after the stray mark (3 bytes)";
    // Offset 4 lies behind the comment's start marker at 0, so the next stop is in the following
    // paragraph.
    s.selection = Selection::caret(doc::Pos::body(0, 4));
    run("review.nextComment");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0))) << "the stray mark";
    run("review.nextComment");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 9)));
    run("review.previousComment");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0)));
}

// A failed step leaves nothing behind: Session::run restores the document.
TEST_F(Comments, ProtectedDocumentsTakeCommentsOnlyInCommentsMode) {
    s.doc.settings.protection = "readOnly";
    EXPECT_EQ(fails("review.newComment", {{"text", "x"}}),
              "not available: review.newComment: the document is protected (read only)");
    s.doc.settings.protection = "comments";
    run("review.newComment", {{"text", "x"}});
    // A count of one also shows that the refused attempt above left no comment behind.
    EXPECT_EQ(s.doc.comments.size(), 1u);
}

TEST_F(Comments, CommentsSurviveDocxAndAnotherReaderSeesThem) {
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 5)};
    run("review.newComment", {{"text", "about alpha"}});
    run("review.reply", {{"id", 0}, {"text", "agreed"}});
    s.selection = Selection{doc::Pos::body(1, 6), doc::Pos::body(1, 11)};
    run("review.newComment", {{"text", "about delta"}});
    // The same bytes are read twice, by our reader here and by python-docx at the end, so both
    // judge one and the same file.
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();

    Session reopened{std::move(*back)};
    // The reply is saved with marks beside its thread's, which other programs need to show it:
    // read back, it is anchored there.
    json replies;
    auto listed = [&](Session& x) {
        json l = *x.run("review.comments", json::object());
        // Sorted by id, since the two lists may differ in order: comments without a position come
        // last, and the reply has a position only in the document read back.
        std::map<std::uint64_t, json> by_id;
        for (auto& c : l) {
            c.erase("date");
            if (!c["parent"].is_null()) {
                // The reply's anchor differs between the two documents, so it is set aside and
                // checked on its own, which lets the rest be compared as a whole.
                replies.push_back(c["anchor"]);
                c.erase("anchor");
            }
            by_id[c["id"].get<std::uint64_t>()] = c;
        }
        json out = json::array();
        for (auto& [id, c] : by_id) out.push_back(c);
        return out;
    };
    // The reopened document has to be listed first: replies[0] is then its anchor for the reply
    // and replies[1] the null one of the session.
    const json read_back = listed(reopened);
    const json made = listed(s);
    EXPECT_EQ(read_back, made);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]["path"], json::array({0})) << replies.dump();
    EXPECT_TRUE(replies[1].is_null());
    EXPECT_EQ(reopened.doc.story_text(doc::StoryRef::Body(), false), s.doc.story_text(doc::StoryRef::Body(), false));

    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    // Prints a line with id, author and joined text for each comment, then the numbers of range
    // starts and of references in the body.
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "d=docx.Document(sys.argv[1])\n"
        "part=[p for p in d.part.package.parts if p.partname=='/word/comments.xml'][0]\n"
        "from lxml import etree\n"
        "root=etree.fromstring(part.blob)\n"
        "for c in root.iter(qn('w:comment')):\n"
        "    t=''.join(x.text or '' for x in c.iter(qn('w:t')))\n"
        "    print(c.get(qn('w:id')),c.get(qn('w:author')),t)\n"
        "body=d.element.body\n"
        "print(len(body.findall('.//'+qn('w:commentRangeStart'))),\n"
        "      len(body.findall('.//'+qn('w:commentReference'))))\n";
    auto [status, out] =
        engine::testing::python_over(std::string_view(bytes->data(), bytes->size()), "comments.docx", script);
    ASSERT_EQ(status, 0) << out;
    const std::string a = s.author;
    // The closing "3 3" counts the two anchored comments and the reply, which has marks in the
    // file although it has none in the session.
    EXPECT_EQ(out, "0 " + a + " about alpha\n1 " + a + " agreed\n2 " + a + " about delta\n3 3\n");
}

}  // namespace
