// Commands that put zero-width markers into the text (comment ranges, bookmarks, editable
// regions, content controls, index entries) keep the selection on the text it covered, so that
// the next command (bold here) changes just that text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

constexpr std::string_view kMark = "\xEF\xBF\xBC";

std::string without_marks(std::string text) {
    for (std::size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at)) text.erase(at, 3);
    return text;
}

struct MarkerCommand {
    const char* id;
    json args;
    bool spans_paragraphs;        // also run over a selection of two paragraphs
    bool keeps_direction = true;  // a backwards selection stays backwards
};

// An editing exception, like a content control's wrap, leaves the selection running forwards over
// what it marks.
const MarkerCommand kCommands[] = {
    {"review.newComment", {{"text", "a note"}}, true},        {"insert.bookmark", {{"name", "here"}}, true},
    {"review.restrict", {{"exception", "add"}}, true, false}, {"developer.richText", json::object(), false},
    {"developer.plainText", json::object(), false},           {"references.markEntry", {{"entry", "Second"}}, true},
};

class MarkerSelection : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("First Second Third\nFourth")};

    const doc::para::Paragraph& para(uint32_t block) const {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
    }
    // The letters of the paragraph that are bold, markers left out.
    std::string bold_letters(uint32_t block) const {
        const doc::para::Paragraph& p = para(block);
        std::string out;
        for (std::size_t i = 0; i < p.text.size(); ++i) {
            if (p.text.compare(i, 3, kMark) == 0) {
                i += 2;
                continue;
            }
            if (p.props_at(i + 1).bold.value_or(false)) out += p.text[i];  // the run holding byte i
        }
        return out;
    }
    // The selected text of one paragraph or of two, markers left out.
    std::string selected() const {
        const auto [a, b] = s.selection.ordered();
        const std::string& first = para(a.path.last()).text;
        if (a.path == b.path) return without_marks(first.substr(a.off, b.off - a.off));
        const std::string& last = para(b.path.last()).text;
        return without_marks(first.substr(a.off)) + "\n" + without_marks(last.substr(0, b.off));
    }
};

TEST_F(MarkerSelection, TheSelectionCoversTheSameTextAfterTheMarkersGoIn) {
    for (const MarkerCommand& c : kCommands) {
        SCOPED_TRACE(c.id);
        s.set_document(doc::Document::from_text("First Second Third\nFourth"));
        s.selection = Selection{doc::Pos::body(0, 6), doc::Pos::body(0, 12)};
        auto r = s.run(c.id, c.args);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(selected(), "Second");
        ASSERT_TRUE(s.run("format.bold", json::object()));
        EXPECT_EQ(bold_letters(0), "Second");

        if (!c.spans_paragraphs) continue;
        // Backwards, from "Fou" to "Third".
        s.set_document(doc::Document::from_text("First Second Third\nFourth"));
        s.selection = Selection{doc::Pos::body(1, 3), doc::Pos::body(0, 13)};
        r = s.run(c.id, c.args);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(selected(), "Third\nFou");
        EXPECT_EQ(s.selection.focus.path, doc::Path::top(c.keeps_direction ? 0 : 1))
            << (c.keeps_direction ? "the selection keeps its direction" : "the selection runs forwards");
        ASSERT_TRUE(s.run("format.bold", json::object()));
        EXPECT_EQ(bold_letters(0), "Third");
        EXPECT_EQ(bold_letters(1), "Fou");
    }
}

// A caret where markers go in ends up after them, where typing goes on after the marked place.
TEST_F(MarkerSelection, ACaretAtTheMarkersGoesAfterThem) {
    s.selection = Selection::caret(doc::Pos::body(0, 12));
    ASSERT_TRUE(s.run("insert.bookmark", json{{"name", "here"}}));
    ASSERT_EQ(para(0).text, "First Second" + std::string(kMark) + std::string(kMark) + " Third");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 18)));
    ASSERT_TRUE(s.run("text.insert", json{{"text", "!"}}));
    EXPECT_EQ(without_marks(para(0).text), "First Second! Third");
    EXPECT_EQ(s.doc.bookmarks(s.doc.body).size(), 1u);
}

}  // namespace
