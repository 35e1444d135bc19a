// East Asian line-start and line-end rules on real Chinese paragraphs.
#include <fstream>

#include "base/utf8.hpp"
#include "layout/kinsoku/kinsoku.hpp"
#include "support.hpp"

namespace quirewell::layout::kinsoku::detail {
// The test judges lines by these predicates, so a character they leave out is not counted as a
// violation.
bool is_line_start_prohibited(char32_t c);
bool is_line_end_prohibited(char32_t c);
}  // namespace quirewell::layout::kinsoku::detail

namespace quirewell::layout {
namespace {

// A file that fails to open yields an empty vector, not an error; the caller's size assertion
// catches that.
std::vector<std::string> paragraphs() {
    std::ifstream in(std::string(quirewell::testing::testdata_dir()) + "/layout/cjk/paragraphs.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Totals over all paragraphs and widths; a paragraph's last line is not counted.
struct Count {
    int lines = 0;
    int bad_start = 0;
    int bad_end = 0;
};

// Lays out each paragraph at nine widths, 95, 132 and so on up to 391, so breaks fall at different
// characters.
Count check(const std::vector<std::string>& paras, bool kinsoku_on) {
    doc::Document d;
    Count n;
    for (const auto& text : paras)
        for (float width = 95; width <= 400; width += 37) {
            auto p = test::para10(text);
            p.props.mut().kinsoku = kinsoku_on;
            auto pl = para::layout_para(p, test::env_of(d, width));
            // Writing i + 1 < size() skips the last line, which ends at no break, and avoids
            // unsigned wraparound when there are no lines.
            for (std::size_t i = 0; i + 1 < pl.lines.size(); ++i) {
                const auto& l = pl.lines[i];
                ++n.lines;
                if (l.stop < text.size() &&
                    kinsoku::detail::is_line_start_prohibited(base::utf8::decode(text, l.stop).cp))
                    ++n.bad_start;
                // stop is a byte offset past the line's end, so step back a whole UTF-8 character,
                // not one byte.
                std::size_t last = base::utf8::prev_boundary(text, l.stop);
                if (l.stop > l.start && kinsoku::detail::is_line_end_prohibited(base::utf8::decode(text, last).cp))
                    ++n.bad_end;
            }
        }
    return n;
}

TEST(Kinsoku, ChineseParagraphsNeverStartOrEndLinesWithProhibitedCharacters) {
    auto paras = paragraphs();
    ASSERT_GE(paras.size(), 10u);
    Count on = check(paras, true);
    // Guards against zero violations merely because few lines were broken.
    EXPECT_GT(on.lines, 300);
    EXPECT_EQ(on.bad_start, 0);
    EXPECT_EQ(on.bad_end, 0);
    // Without the rules a break between any two East Asian characters is allowed, so some line
    // starts with closing punctuation.
    Count off = check(paras, false);
    EXPECT_GT(off.bad_start, 0);
}

}  // namespace
}  // namespace quirewell::layout
