// The document grid of a section, and the step that widens clusters to whole grid cells.
#include <algorithm>
#include <cmath>

#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "doc/text/code_ranges.hpp"
#include "layout/para/layout.hpp"
#include "layout/para/layout_internal.hpp"

namespace quirewell::layout::para {
namespace {

// Full-width forms (0xFF01 to 0xFF60) count as wide but the half-width ones from 0xFF61 do not, so
// half-width katakana is treated like Latin text.
constexpr doc::CodeRange kWide[] = {{0x1100, 0x11FF}, {0x2E80, 0x2FDF}, {0x2FF0, 0x303F}, {0x3040, 0x30FF},
                                    {0x3100, 0x312F}, {0x3130, 0x318F}, {0x3190, 0x31FF}, {0x3200, 0x4DBF},
                                    {0x4E00, 0x9FFF}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF}, {0xF900, 0xFAFF},
                                    {0xFE30, 0xFE4F}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFF}};

}  // namespace

Grid Grid::of(const doc::Document& doc, const doc::section::SectionProps& sect) {
    Grid g;
    if (!sect.docGrid || sect.docGrid->type == doc::section::DocGridType::default_) return g;
    const auto& dg = *sect.docGrid;
    // A NaN would pass through clamp unchanged, so finiteness is tested first, here and for the
    // size below.
    g.line_pitch = std::isfinite(dg.linePitch) ? std::clamp(dg.linePitch, 1.0f, 1584.0f) : 18.0f;
    float size = doc.styles.resolve_char_in(std::string_view("Normal"), nullptr, doc::props::CharProps{}).size;
    g.base_size = std::isfinite(size) ? std::clamp(size, 1.0f, 1584.0f) : 10.5f;
    if (dg.type != doc::section::DocGridType::lines) {
        // charSpace counts 4096ths of a point: 2048 on a base of 10.5 gives a pitch of 11.
        float cs = static_cast<float>(std::clamp<std::int32_t>(dg.charSpace, -6488064, 6488064)) / 4096.0f;
        g.char_pitch = std::clamp(g.base_size + cs, 1.0f, 1584.0f);
    }
    g.snap_chars = dg.type == doc::section::DocGridType::snapToChars;
    return g;
}

void snap_to_char_grid(std::span<Cluster> clusters, std::span<Glyph> glyphs, std::span<const StyleRun> styles,
                       std::string_view text, const Grid& grid) {
    if (!grid.char_pitch) return;
    const float P = *grid.char_pitch, B = std::max(grid.base_size, 1.0f);
    for (Cluster& c : clusters) {
        // Asking for a positive advance also keeps a drop cap off the grid, since shaping has
        // already set its clusters' advances to 0.
        if ((c.kind != ClKind::Text && c.kind != ClKind::Space) || !(c.adv > 0) || c.start >= text.size() ||
            !base::utf8::is_boundary(text, c.start))
            continue;
        char32_t ch = base::utf8::decode(text, c.start).cp;
        bool wide = doc::in_ranges(ch, kWide);
        if (!wide && !(grid.snap_chars && c.kind == ClKind::Text)) continue;
        float cells;
        if (wide) {
            // Wide characters take cells by font size, not by advance: 21 over a base of 10.5
            // takes two.
            float size = c.style < styles.size() ? styles[c.style].size : B;
            cells = std::round(size / B);
        } else {
            // The 0.01 absorbs small excesses: an advance of 12.05 at pitch 12 stays in one cell
            // instead of taking two.
            cells = std::ceil(c.adv / P - 0.01f);
        }
        cells = std::clamp(cells, 1.0f, 64.0f);
        float adv = cells * P;
        // Centres the glyphs in their cells: 10.5 in a cell of 12 moves them by 0.75. The move is
        // negative when the cluster is wider than its cells.
        float move = (adv - c.adv) / 2;
        for (std::uint32_t g = c.g0; g < c.g1 && g < glyphs.size(); ++g) glyphs[g].dx += move;
        c.adv = adv;
    }
}

}  // namespace quirewell::layout::para
