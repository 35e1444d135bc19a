#pragma once
// How a glyph run's glyphs get their text and their order in the page content: the text range
// behind each glyph (Exporter::map_text, when the run's own ranges are unusable), the split of shared
// clusters of right-to-left text (split_clusters), the left-to-right drawing order
// (visual_order) and the glyph records handed to the PDF writer (glyph_records).
//
//   Mapped m = Exporter::map_text(glyphs, text, clusters, cmap);
//   auto order = draw_order(glyphs, m);          // splits and reorders only out-of-order runs
//   auto records = glyph_records(glyphs, order, size, last_advance_em, dominant_baseline(glyphs));
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/writer/writer.hpp"

namespace quirewell::pdf {

// A glyph as the display list places it: id and origin on the page (points, y down).
struct PlacedGlyph {
    uint32_t id = 0;
    float x = 0, y = 0;
};

using ByteRange = std::pair<std::size_t, std::size_t>;
// A face's reverse character map: glyph id to the smallest character mapped to it. Kept by
// glyph id in one array (a face has at most 65,536 glyphs), as it is looked up for every glyph
// written and made once for every face of an export.
class GlyphChars {
public:
    GlyphChars() = default;
    GlyphChars(std::initializer_list<std::pair<uint32_t, char32_t>> pairs) {
        for (const auto& [glyph, c] : pairs) add(glyph, c);
    }
    // The first character given a glyph stays (a face's map lists its characters in order).
    void add(uint32_t glyph, char32_t c) {
        if (glyph > 0xFFFF || c == 0) return;
        if (glyph >= chars_.size()) chars_.resize(glyph + 1, 0);
        if (!chars_[glyph]) chars_[glyph] = c;
    }
    std::optional<char32_t> find(uint32_t glyph) const {
        if (glyph >= chars_.size() || !chars_[glyph]) return std::nullopt;
        return chars_[glyph];
    }

private:
    std::vector<char32_t> chars_;  // by glyph id; 0 where none
};

struct Mapped {
    std::string text;               // the run's text, or one made from the glyphs
    std::vector<ByteRange> ranges;  // one per glyph
};

// Whether the run's clusters are one valid range of its text per glyph (map_text takes them then).
bool usable_clusters(const std::vector<PlacedGlyph>& glyphs, std::string_view text,
                     const std::vector<ByteRange>& clusters);
// Ranges shared by runs of glyphs that stand for as many characters as there are glyphs,
// split into one character each where the glyphs' characters account for all of them.
std::vector<ByteRange> split_clusters(const std::vector<PlacedGlyph>& glyphs, std::string_view text,
                                      const std::vector<ByteRange>& ranges, const GlyphChars& chars);

// The left-to-right order of the glyphs: clusters sorted by their leftmost x, and the glyphs of a
// right-to-left cluster by their split ranges, later characters first.
std::vector<std::size_t> visual_order(const std::vector<PlacedGlyph>& glyphs, std::string_view text,
                                      const std::vector<ByteRange>& ranges, const std::vector<ByteRange>& split);

struct Ordered {
    std::vector<std::size_t> order;
    std::vector<ByteRange> ranges;  // split ranges when the run was reordered
};
// The drawing order: the given one when x never falls, else split and reordered.
Ordered draw_order(const std::vector<PlacedGlyph>& glyphs, std::string_view text, std::vector<ByteRange> ranges,
                   const GlyphChars& chars);

// The writer's glyph records in drawing order: advances to the next glyph's x, the last glyph's
// natural advance (in ems), y offsets from the run's baseline.
std::vector<writer::Glyph> glyph_records(const std::vector<PlacedGlyph>& glyphs, const Ordered& ordered, float size,
                                         float last_advance_em, float baseline);

// The dominant baseline: the y most glyphs share (ties: smallest bit pattern).
float dominant_baseline(const std::vector<PlacedGlyph>& glyphs);

// The first 200 characters of a text.
std::string cut_title(std::string_view text);
// A bookmark title: white-space runs made single spaces, ends trimmed, cut to 200 characters.
std::string outline_title(std::string_view text);
// A heading tag's title: trimmed at both ends, cut to 200 characters.
std::string heading_title(std::string_view text);
// Keywords split at "," and ";", each trimmed, empty ones dropped.
std::vector<std::string> split_keywords(std::string_view keywords);

}  // namespace quirewell::pdf
