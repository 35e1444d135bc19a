#pragma once
// The Navigation pane: a search box that runs the document search as it is typed, and three
// tabs: the document's headings (a click goes there), its pages and the search's matches.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace nav_pane {

struct Heading {
    doc::Path path;
    std::uint8_t level = 0;
    std::string text;
};

// The headings of the main text in document order, table cells included: paragraphs whose
// resolved properties carry an outline level, with text, and not table-of-contents entries.
std::vector<Heading> headings(const doc::Document& d);

// A match with some text around it: up to 30 bytes before and 40 after, on character boundaries.
struct Snippet {
    std::string before, match, after;
};
Snippet snippet(std::string_view text, std::uint64_t start, std::uint64_t end);
// A snippet wrapped at `width` in the pane's fonts (12 points, the match semibold): the runs
// of text each line draws, from its left edge; a line that begins at a wrap starts with the next
// word, not with the blank the wrap fell on.
struct SnippetRun {
    int segment = 0;  // 0 before, 1 the match, 2 after
    std::string text;
    float x = 0;
    int line = 0;
    float w = 0;
};
struct SnippetLayout {
    std::vector<SnippetRun> runs;
    int lines = 1;
    float line_height = 0;
};

// The pane's body below the frame.
void body(panes::PaneContext& ctx, const theme::Tokens& t);

}  // namespace nav_pane
}  // namespace quirewell::interface
