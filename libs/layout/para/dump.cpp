/*
 * Appends to one string in a fixed order: a summary, the label and drop cap where present, each
 * line with its optional details, and the clusters on request. Line and cluster ranges are byte
 * offsets into the text passed in, so it has to be the text the layout was made from; the label
 * brings its own. Floats go through one formatter and text through one escaper, so a record stays
 * on a single line.
 */
#include "layout/para/dump.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "doc/keywords.hpp"

namespace quirewell::layout::para {
namespace {

// Indexed by the numeric value of a line's end, so the order has to follow that enum.
constexpr std::string_view kEnds[] = {"wrap", "line-break", "page-break", "column-break", "para"};
// Indexed by a cluster's kind tag, so a new kind needs its name at the same position.
constexpr std::string_view kKinds[] = {"text",       "space",        "tab",    "line-break",
                                       "page-break", "column-break", "object", "marker"};
constexpr std::string_view kLeaders[] = {"none", "dot", "hyphen", "underscore", "middle-dot"};

// The text of a byte range with control characters and objects written visibly.
std::string visible(std::string_view text, std::size_t a, std::size_t b) {
    std::string out;
    // A reversed range, or one that ends past the text, gives an empty string instead of an
    // out-of-bounds read.
    if (a > b || b > text.size()) return out;
    for (std::size_t i = a; i < b; ++i) {
        // Unsigned, since with a signed char the UTF-8 bytes from 0x80 up would be negative and
        // pass the test for control characters.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\f')
            out += "\\f";
        else if (c < 0x20)
            out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else if (c == '"')
            out += "\\\"";
        else if (c == 0xEF && i + 2 < b && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                 static_cast<unsigned char>(text[i + 2]) == 0xBC) {
            // The three bytes are U+FFFC, the object replacement character. Skipping two here and
            // one in the loop header passes all of them; a sequence cut off by the range's end is
            // copied byte by byte.
            out += "\\obj";
            i += 2;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

std::string dump_num(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // The largest float has 39 digits before the point; with sign, point, two decimals and
    // terminator that makes 44 bytes.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    // The two decimals are still there, so the point stops the removal of zeros: 100.00 becomes
    // "100." and then "100", while 12.50 becomes "12.5".
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.004 prints as "-0.00" and is trimmed to "-0".
    if (s == "-0") s = "0";
    return s;
}

std::string dump(const ParaLayout& pl, std::string_view text, DumpOptions o) {
    std::string out;
    out = "para height " + dump_num(pl.height) + " lines " + std::to_string(pl.lines.size()) + " clusters " +
          std::to_string(pl.clusters.size()) + "\n";
    if (pl.label) {
        const Label& l = *pl.label;
        out +=
            "label x " + dump_num(l.x) + " w " + dump_num(l.width) + " \"" + visible(l.text, 0, l.text.size()) + "\"\n";
    }
    if (pl.extras().drop_cap)
        out += "drop-cap clusters " + std::to_string(pl.extras().drop_cap->clusters) + " lines " +
               std::to_string(pl.extras().drop_cap->lines) + " room " + dump_num(pl.extras().drop_cap->room) + "\n";
    for (std::size_t i = 0; i < pl.lines.size(); ++i) {
        const Line& l = pl.lines[i];
        // A line without positions shows its left edge for both ends, as front and back may not be
        // called on an empty sequence.
        float x0 = l.xs.empty() ? l.left : l.xs.front(), x1 = l.xs.empty() ? l.left : l.xs.back();
        out += "line " + std::to_string(i) + " y " + dump_num(l.top) + " h " + dump_num(l.height) + " base " +
               dump_num(l.baseline) + " x " + dump_num(x0) + ".." + dump_num(x1) + " in " + dump_num(l.left) + ".." +
               dump_num(l.right) + " [" + std::to_string(l.start) + "," + std::to_string(l.stop) + ") " +
               std::string(kEnds[static_cast<int>(l.end)]);
        if (l.hyphen()) out += " hyphen " + dump_num(l.hyphen()->width);
        if (l.beside) out += " beside";
        if (l.rtl) out += " rtl";
        for (const auto& [k, lead] : l.extras().leaders)
            out += " leader " + std::to_string(k) + ":" + std::string(kLeaders[static_cast<int>(lead)]);
        out += " \"" + visible(text, l.start, l.stop) + "\"\n";
        if (o.xs) {
            out += "  xs";
            for (float x : l.xs.all(pl.clusters, l.c0)) out += " " + dump_num(x);
            out += "\n";
        }
        if (!l.extras().vis.empty()) {
            out += "  vis";
            for (const VisCl& v : l.extras().vis)
                out += " " + dump_num(v.x) + "+" + dump_num(v.w) + "@" + std::to_string(v.level);
            out += "\n";
        }
    }
    if (o.clusters) {
        for (std::size_t k = 0; k < pl.clusters.size(); ++k) {
            const Cluster& c = pl.clusters[k];
            out += "cluster " + std::to_string(k) + " " + std::string(kKinds[c.kind.tag]) + " [" +
                   std::to_string(c.start) + "," + std::to_string(c.end) + ") adv " + dump_num(c.adv);
            if (c.break_after) out += " break";
            // The search needs hyph_after in ascending order; otherwise clusters could lose their
            // mark.
            if (std::binary_search(pl.extras().hyph_after.begin(), pl.extras().hyph_after.end(),
                                   static_cast<std::uint32_t>(k)))
                out += " hyph";
            out += " \"" + visible(text, c.start, c.end) + "\"\n";
        }
    }
    return out;
}

}  // namespace quirewell::layout::para
