// The Navigation pane's lists: the headings it offers and which one is current, when a selection
// may become the search text, and the text shown around a match.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "interface/panes/nav_pane.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::nav_pane::detail {
// The last heading at or before the caret's paragraph, if any.
std::optional<std::size_t> current_heading(const std::vector<Heading>& list, const doc::Path& caret);
// Whether a selected text may become the query: not empty, one line, under 256 characters.
bool usable_query(std::string_view selected);
SnippetLayout lay_out_snippet(const Snippet& sn, float width);
}  // namespace quirewell::interface::nav_pane::detail
namespace quirewell::interface::nav_pane {
using detail::current_heading;
using detail::lay_out_snippet;
using detail::usable_query;
}  // namespace quirewell::interface::nav_pane

namespace quirewell::interface {
namespace {

using nav_pane::Heading;

void style(doc::Document& d, doc::Path path, const char* id) {
    (*d.para_mut(doc::StoryRef::Body(), path))->props.mut().style = id;
}

TEST(NavPane, HeadingsOfTheMainTextInOrder) {
    auto d = doc::Document::from_text("Intro\nChapter\nbody\n   \nContents\nSection\nend");
    style(d, doc::Path::top(1), "Heading1");
    style(d, doc::Path::top(3), "Heading1");    // only spaces: left out
    style(d, doc::Path::top(4), "TOCHeading");  // a table of contents' own heading: left out
    style(d, doc::Path::top(5), "Heading2");
    doc::table::Table t(1, 1, 100);
    ASSERT_TRUE(d.insert_block(doc::StoryRef::Body(), doc::Path::top(6), doc::Block(std::move(t))));
    ASSERT_TRUE(d.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{6, 0, 0, 0}, 0}, "In a cell", {}));
    style(d, doc::Path{6, 0, 0, 0}, "Heading3");
    const std::vector<Heading> list = nav_pane::headings(d);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].text, "Chapter");
    EXPECT_EQ(list[0].level, 0);
    EXPECT_EQ(list[1].text, "Section");
    EXPECT_EQ(list[1].level, 1);
    EXPECT_EQ(list[2].path, (doc::Path{6, 0, 0, 0}));
    EXPECT_EQ(list[2].level, 2);

    EXPECT_EQ(nav_pane::current_heading(list, doc::Path::top(0)), std::nullopt);  // before the first
    EXPECT_EQ(nav_pane::current_heading(list, doc::Path::top(1)), 0u);
    EXPECT_EQ(nav_pane::current_heading(list, doc::Path::top(4)), 0u);
    EXPECT_EQ(nav_pane::current_heading(list, doc::Path::top(6)), 1u);  // the table's own path comes first
    EXPECT_EQ(nav_pane::current_heading(list, (doc::Path{6, 0, 0, 0})), 2u);
    EXPECT_TRUE(nav_pane::headings(doc::Document::from_text("plain\ntext")).empty());
}

TEST(NavPane, SelectionsThatBecomeTheQuery) {
    EXPECT_TRUE(nav_pane::usable_query("word"));
    EXPECT_TRUE(nav_pane::usable_query(std::string(255, 'x')));
    EXPECT_FALSE(nav_pane::usable_query(std::string(256, 'x')));
    EXPECT_TRUE(nav_pane::usable_query(std::string(200, 'x') + "\xC3\xA9"));  // characters, not bytes
    EXPECT_FALSE(nav_pane::usable_query(""));
    EXPECT_FALSE(nav_pane::usable_query("two\nlines"));
    EXPECT_FALSE(nav_pane::usable_query("two\rlines"));
}

TEST(NavPane, SnippetsAroundAMatch) {
    const std::string text = "0123456789match and after it comes a long tail of words to cut";
    nav_pane::Snippet s = nav_pane::snippet(text, 10, 15);
    EXPECT_EQ(s.before, "0123456789");
    EXPECT_EQ(s.match, "match");
    EXPECT_EQ(s.after, text.substr(15, 40));
    const std::string far = std::string(50, 'a') + "hit";
    EXPECT_EQ(nav_pane::snippet(far, 50, 53).before, std::string(30, 'a'));
    // Boundaries move down to whole characters; bounds past the text give empty pieces.
    const std::string accents = "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(29, 'b') + "X";  // é é é then b's
    s = nav_pane::snippet(accents, 35, 36);
    EXPECT_EQ(s.before, "\xC3\xA9" + std::string(29, 'b'));  // 30 bytes back lands inside the third é
    s = nav_pane::snippet("short", 2, 9);
    EXPECT_EQ(s.before, "sh");
    EXPECT_EQ(s.match, "");
    EXPECT_EQ(s.after, "");
}

// A snippet wraps at the pane's width at word ends; a wrapped line starts with its word, and
// nothing of the text but the blanks the lines broke at is lost.
TEST(NavPane, SnippetsWrapAtWordsWithoutLeadingBlanks) {
    ToolkitContext toolkit;
    ImGui::NewFrame();
    const nav_pane::Snippet sn{" the founding members of this ", "studio",
                               ", too, and a place where unfinished things are"};
    for (float width : {60.0f, 120.0f, 200.0f}) {
        SCOPED_TRACE(width);
        const nav_pane::SnippetLayout laid = nav_pane::lay_out_snippet(sn, width);
        ASSERT_FALSE(laid.runs.empty());
        EXPECT_GT(laid.lines, 1);
        EXPECT_GT(laid.line_height, 0);
        std::string joined;
        int line = -1;
        for (const nav_pane::SnippetRun& r : laid.runs) {
            if (r.line != line && r.line > 0) {
                EXPECT_EQ(r.x, 0);
                EXPECT_NE(r.text.front(), ' ') << "line " << r.line << " begins with a blank";
            }
            if (r.line != line && !joined.empty()) joined += '|';
            line = r.line;
            EXPECT_LE(r.x + r.w, width + 0.5f);
            joined += r.text;
        }
        EXPECT_EQ(laid.lines, line + 1);
        std::string kept = joined;
        std::erase(kept, '|');
        std::string all = sn.before + sn.match + sn.after;
        // Only blanks where a line broke are dropped.
        std::string no_blanks_all = all, no_blanks_kept = kept;
        std::erase(no_blanks_all, ' ');
        std::erase(no_blanks_kept, ' ');
        EXPECT_EQ(no_blanks_kept, no_blanks_all) << joined;
        EXPECT_EQ(kept.front(), ' ');  // the first line keeps the text as it starts
    }
    ImGui::EndFrame();
}

}  // namespace
}  // namespace quirewell::interface
