// The tracked changes of legacy binary documents: accepted and rejected by command, and kept
// through saving in the XML format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/io/io.hpp"
#include "engine/session.hpp"
#include "testing/testdata.hpp"

namespace review_binary_doc_test {

using namespace quirewell;
using namespace quirewell::engine;

namespace {

// Opens legacy sample documents in the fixture's session and checks what becomes of their tracked
// changes under the accept and reject commands and over a save and reload. Both tests gather the
// changes with one helper, first to see that there are some, then to see that none is left or that
// the reloaded document has the same ones in the same order. The helpers read the session's
// current document, so they have to be called again after a command has changed it.
class BinaryDocReview : public engine::testing::CommandTest {
protected:
    void open(const std::string& name) {
        auto d = io::open_path(std::filesystem::path(quirewell::testing::testdata_dir()) / "docbin" / name);
        // A fatal assertion needs a function returning void, so the document reaches the tests
        // through the session and not as a return value.
        ASSERT_TRUE(d) << name;
        s.set_document(*d);
    }
    std::string text() const { return s.doc.story_text(doc::StoryRef::Body(), false); }
};

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search goes on behind the whole match, so matches never overlap: "aa" is found once in
    // "aaa". The phrase must not be empty, since the position would then never advance.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// (kind, author, date) of each tracked run and paragraph mark of the body, in order.
std::vector<std::tuple<doc::RevisionKind, std::string, std::string>> tracked(const doc::Document& d) {
    std::vector<std::tuple<doc::RevisionKind, std::string, std::string>> out;
    auto add = [&](const doc::props::CharProps& props) {
        // A run that is both inserted and deleted gives two entries, the insertion first. An index
        // beyond the revision table gives none.
        for (const auto& rev : {props.ins, props.del})
            if (rev && *rev < d.revisions.size()) {
                const auto& r = d.revisions[*rev];
                out.emplace_back(r.kind, r.author, r.date);
            }
    };
    for (const auto& path : d.para_paths(doc::StoryRef::Body())) {
        const auto& p = *d.para(doc::StoryRef::Body(), path);
        // A change spread over several runs gives an entry for each of them, so comparing two
        // lists also compares how the runs are divided.
        for (const auto& r : p.runs) add(*r.props);
        add(*p.mark);
    }
    return out;
}

// Accepting every change keeps the inserted text and drops the deleted; rejecting does the
// opposite. Each phrase is counted in the body's text afterwards.
TEST_F(BinaryDocReview, AcceptingOrRejectingAllKeepsTheRightText) {
    struct Case {
        const char* file;
        const char* command;
        std::vector<std::pair<std::string, std::size_t>> counts;
    };
    // Phrases with a count of 1 under both commands, such as "R4c1", are text that neither may
    // touch. The others swap: "frog" is gone after accepting and back after rejecting, when "dog"
    // is gone instead.
    const Case cases[] = {
        {"test_2006ml.doc",
         "review.acceptAll",
         {{"lazy brown dog.", 1},
          {"frog", 0},
          {"Second paragraph here", 1},
          {"Deleted paragraph1", 0},
          {"Del r1c1", 0},
          {"R4c1", 1},
          {"R3c1", 0}}},
        {"test_2006ml.doc",
         "review.rejectAll",
         {{"lazy brown frog.", 1},
          {"dog", 0},
          {"Second paragraph here", 1},
          {"Deleted paragraph1", 1},
          {"Del r1c1", 1},
          {"R4c1", 1},
          {"R3c1", 1}}},
        {"MarkAuthorsTable.doc",
         "review.acceptAll",
         {{"my insert", 1},
          {"other than unforeseen catastrophes", 1},
          {"The two top level models", 0},
          {"Adding something else for tracked changes", 1}}},
        {"MarkAuthorsTable.doc",
         "review.rejectAll",
         {{"my insert", 0},
          {"other than unforeseen catastrophes", 0},
          {"The two top level models", 1},
          {"Adding something else for tracked changes", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.command);
        // Each case needs the file opened afresh, because the command of the case before has
        // already settled its changes.
        open(c.file);
        // Without changes at the start, the check for none after the command would pass by itself.
        ASSERT_FALSE(tracked(s.doc).empty());
        run(c.command);
        EXPECT_TRUE(tracked(s.doc).empty());
        const std::string t = text();
        for (const auto& [what, n] : c.counts) EXPECT_EQ(count_of(t, what), n) << what;
    }
}

// Saved in the XML format, the changes come back with their kinds, authors and dates.
TEST_F(BinaryDocReview, SavingInTheXmlFormatKeepsTheChanges) {
    for (const char* name : {"MarkAuthorsTable.doc", "test_2006ml.doc"}) {
        SCOPED_TRACE(name);
        open(name);
        const auto before = tracked(s.doc);
        // Two empty lists would compare equal below, so a good number of changes has to be there
        // first.
        ASSERT_GT(before.size(), 10u);
        auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
        ASSERT_TRUE(bytes);
        auto back = docx::read::read(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(tracked(*back), before);
        // The session still holds the document opened from the binary file, which is the measure
        // for the one read back.
        EXPECT_EQ(back->story_text(doc::StoryRef::Body(), false), text());
    }
}

}  // namespace
}  // namespace review_binary_doc_test
