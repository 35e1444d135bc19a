// The Clipboard pane's card text: wrapped at spaces to the card, three lines at most, the cut
// shown with "…" on a last line that still fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/panes/clipboard_pane.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::clipboard_pane::detail {
// The lines of a one-line text wrapped at spaces to `width` (a word wider than a line is cut
// between characters), at most `max_lines`; when text is left over, the last line ends in "…"
// and still fits. `measure` gives a text's width.
std::vector<std::string> card_lines(std::string_view text, float width, std::size_t max_lines,
                                    const std::function<float(std::string_view)>& measure);
}  // namespace quirewell::interface::clipboard_pane::detail
namespace quirewell::interface::clipboard_pane {
using detail::card_lines;
}  // namespace quirewell::interface::clipboard_pane

namespace quirewell::interface {
namespace {

using Lines = std::vector<std::string>;

// One unit a character (a UTF-8 sequence counts once).
float chars(std::string_view s) {
    float n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(ClipboardPane, CardLinesWrapAndCut) {
    const struct {
        const char* text;
        float width;
        Lines lines;
    } cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"one two three", 10, {"one two", "three"}},
        {"one two three four five six seven", 9, {"one two", "three", "four fiv…"}},
        {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmn…"}},
        {"aa bb cc", 2, {"aa", "bb", "cc"}},  // exactly three lines: no cut
        {"aa bb cc dd", 2, {"aa", "bb", "c…"}},
        {"äöü äöü äöü", 3, {"äöü", "äöü", "äöü"}},  // characters, not bytes
        {"x", 0.5f, {"x"}},                         // a card too narrow still shows a character
    };
    for (const auto& c : cases) {
        const Lines got = clipboard_pane::card_lines(c.text, c.width, 3, chars);
        EXPECT_EQ(got, c.lines) << c.text << " at " << c.width;
        for (std::size_t i = 0; i + 1 < got.size() || (i < got.size() && c.width >= 1); ++i)
            EXPECT_LE(chars(got[i]), c.width) << c.text << " line " << i;
    }
}

}  // namespace
}  // namespace quirewell::interface
