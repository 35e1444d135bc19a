// Laying a paragraph out again after an edit from its layout before the edit.
//
// The texts before and after are compared from both ends, and so are their runs: what lies
// between is the edited stretch. A window around it, from two word starts before it to two
// after it, is shaped again and its break opportunities found again, with one more word on
// each side as context; those context words must come out as they were in the old layout, or
// the edit is laid out whole. The clusters and glyphs before and after the window are the old
// ones (those after it moved by the edit's length). Lines are broken again from the line
// before the window until a line ends, behind the window, where an old line ended, in the
// same state; the old lines after it are taken over, moved.
#include <algorithm>
#include <cstring>

#include "base/utf8.hpp"
#include "layout/para/bidi.hpp"
#include "layout/para/bidi_internal.hpp"
#include "layout/para/breaks.hpp"
#include "layout/para/builder_internal.hpp"
#include "layout/para/face_internal.hpp"
#include "layout/para/layout.hpp"
#include "layout/para/layout_internal.hpp"
#include "layout/para/lines.hpp"
#include "layout/para/lines_internal.hpp"
#include "layout/para/proofing.hpp"
#include "layout/para/proofing_internal.hpp"

namespace quirewell::layout::para {
namespace {

// How far from the edit the window's edges are looked for.
constexpr std::size_t kReach = 4096;

std::size_t common_prefix(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t p = 0;
    constexpr std::size_t kBlock = 4096;
    while (p + kBlock <= n && std::memcmp(a.data() + p, b.data() + p, kBlock) == 0) p += kBlock;
    while (p < n && a[p] == b[p]) ++p;
    return p;
}

std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t s = 0;
    constexpr std::size_t kBlock = 4096;
    while (s + kBlock <= limit &&
           std::memcmp(a.data() + a.size() - s - kBlock, b.data() + b.size() - s - kBlock, kBlock) == 0)
        s += kBlock;
    while (s < limit && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
    return s;
}

// The bytes from the start over which both paragraphs have the same runs.
std::size_t runs_alike_from_start(const doc::para::Paragraph& a, const doc::para::Paragraph& b) {
    std::size_t pos = 0;
    for (std::size_t k = 0; k < a.runs.size() && k < b.runs.size(); ++k) {
        const auto &x = a.runs[k], &y = b.runs[k];
        if (!(x.props == y.props)) return pos;
        if (x.len != y.len) return pos + std::min(x.len, y.len);
        pos += x.len;
    }
    return pos;
}

// The bytes from the end over which both paragraphs have the same runs.
std::size_t runs_alike_from_end(const doc::para::Paragraph& a, const doc::para::Paragraph& b) {
    std::size_t len = 0;
    for (std::size_t k = 1; k <= a.runs.size() && k <= b.runs.size(); ++k) {
        const auto &x = a.runs[a.runs.size() - k], &y = b.runs[b.runs.size() - k];
        if (!(x.props == y.props)) return len;
        if (x.len != y.len) return len + std::min(x.len, y.len);
        len += x.len;
    }
    return len;
}

// A place where shaping word by word cuts: the text's start or end, or just after a space
// before a character that starts a grapheme cluster.
bool is_edge(std::string_view t, std::size_t p) {
    if (p == 0 || p >= t.size()) return true;
    return t[p - 1] == ' ' && t[p] != ' ' && fontsvc::clean_start(t, p);
}

// The `words`-th edge before `pos`; none within reach.
std::optional<std::size_t> edge_before(std::string_view t, std::size_t pos, int words) {
    const std::size_t floor = pos > kReach ? pos - kReach : 0;
    for (int w = 0; w < words; ++w) {
        if (pos == 0) return 0;
        std::size_t j = pos - 1;
        while (j > floor && !is_edge(t, j)) --j;
        if (!is_edge(t, j)) return std::nullopt;
        pos = j;
    }
    return pos;
}

// The `words`-th edge after `pos`; none within reach.
std::optional<std::size_t> edge_after(std::string_view t, std::size_t pos, int words) {
    const std::size_t ceil = std::min(t.size(), pos + kReach);
    for (int w = 0; w < words; ++w) {
        if (pos >= t.size()) return t.size();
        std::size_t j = pos + 1;
        while (j < ceil && !is_edge(t, j)) ++j;
        if (!is_edge(t, j)) return std::nullopt;
        pos = j;
    }
    return pos;
}

// The index of the cluster starting at `at` (the count at the end), when clusters meet there.
std::optional<std::size_t> cluster_at(const ClusterList& cl, std::size_t at, std::size_t text_len) {
    if (at >= text_len) return cl.size();
    auto it = std::lower_bound(cl.begin(), cl.end(), at, [](const Cluster& c, std::size_t v) { return c.start < v; });
    if (it == cl.end() || (*it).start != at) return std::nullopt;
    if (it != cl.begin()) {
        const Cluster prev = *std::prev(it);
        if (prev.end != at || prev.g1 > (*it).g0) return std::nullopt;
    }
    return static_cast<std::size_t>(it - cl.begin());
}

bool same_style(const StyleRun& a, const StyleRun& b) {
    return a.face.id == b.face.id && a.size == b.size && a.synth_bold == b.synth_bold &&
           a.synth_italic == b.synth_italic && a.ascent == b.ascent && a.descent == b.descent && a.shift == b.shift &&
           (base::Shared<doc::resolve::ResolvedChar>::ptr_eq(a.rc, b.rc) || *a.rc == *b.rc);
}

// Whether a window cluster (styles already mapped) came out as the old one, moved by `moved`.
bool same_cluster(const Cluster& a, std::span<const Glyph> ga, const Cluster& b, const GlyphList& gb,
                  std::ptrdiff_t moved, bool with_break) {
    auto at = [&](std::size_t v) { return static_cast<std::size_t>(std::ptrdiff_t(v) - moved); };
    if (at(a.start) != b.start || at(a.end) != b.end || a.kind != b.kind || a.style != b.style || a.dot != b.dot)
        return false;
    if (a.kind != ClKind::Tab && a.adv != b.adv) return false;
    if (with_break && a.break_after != b.break_after) return false;
    if (a.g1 - a.g0 != b.g1 - b.g0 || a.g1 > ga.size() || b.g1 > gb.size()) return false;
    return std::equal(ga.begin() + a.g0, ga.begin() + a.g1, gb.begin() + b.g0);
}

}  // namespace

std::optional<ParaLayout> relayout_para(const ParaLayout& before, const doc::para::Paragraph& was,
                                        const doc::para::Paragraph& para, const ParaEnv& env, LineBudget* budget) {
    // 1. What this way handles: text without objects, shown whole, with a layout that has no
    // drop cap, no character grid and no exclusions.
    const auto& rp = *before.rp;
    const auto& st = env.doc->settings;
    if (!was.objects.empty() || !para.objects.empty() || !(was.props == para.props) || !(was.mark == para.mark))
        return std::nullopt;
    if (before.extras().drop_cap || rp.dropCap != 0 || !before.extras().left_out.empty() ||
        !before.extras().shown.empty() || !env.exclusions.empty() || (rp.snapToGrid && env.grid.char_pitch) ||
        env.numerals == NumeralMode::context || before.lines.empty() || before.text_len != was.text.size())
        return std::nullopt;

    // 2. The edited stretch: old [at, at + old_len) is new [at, at + new_len).
    const std::string& text = para.text;
    const std::string_view old_text = was.text;
    std::size_t at = std::min(common_prefix(old_text, text), runs_alike_from_start(was, para));
    while (at > 0 && !base::utf8::is_boundary(text, at)) --at;
    const std::size_t shorter = std::min(old_text.size(), text.size());
    std::size_t tail = std::min({common_suffix(old_text, text, shorter - at), runs_alike_from_end(was, para)});
    while (tail > 0 && !base::utf8::is_boundary(text, text.size() - tail)) --tail;
    const std::ptrdiff_t moved = std::ptrdiff_t(text.size()) - std::ptrdiff_t(old_text.size());
    const std::size_t new_end = text.size() - tail;

    // 3. The window [w0, w1) kept from the new shaping, inside the shaped stretch [c0, c1).
    auto w0 = edge_before(text, at, 2), w1 = edge_after(text, new_end == at ? at : new_end - 1, 2);
    if (!w0 || !w1) return std::nullopt;
    auto c0 = edge_before(text, *w0, 1), c1 = edge_after(text, *w1, 1);
    if (!c0 || !c1) return std::nullopt;
    const auto& oc = before.clusters;
    auto to_old = [&](std::size_t v) { return static_cast<std::size_t>(std::ptrdiff_t(v) - moved); };
    auto k_c0 = cluster_at(oc, *c0, old_text.size()), k_w0 = cluster_at(oc, *w0, old_text.size());
    auto k_w1 = cluster_at(oc, to_old(*w1), old_text.size()), k_c1 = cluster_at(oc, to_old(*c1), old_text.size());
    if (!k_c0 || !k_w0 || !k_w1 || !k_c1) return std::nullopt;

    // 4. Levels: those outside the shaped stretch must stay as they were. A left-to-right
    // paragraph that had no right-to-left letter and gained none has none (the whole text is
    // not read again); otherwise the old levels are taken where the edit cannot reach them.
    std::vector<std::uint8_t> levels;
    if (rp.bidi || !before.extras().bidi_levels.empty() ||
        !bidi_levels(std::string_view(text).substr(at, new_end - at), false).empty())
        levels = bidi_levels_edited(old_text, before.extras().bidi_levels, text, at, tail, rp.bidi);
    if (levels.empty() != before.extras().bidi_levels.empty()) return std::nullopt;
    if (!levels.empty() &&
        (!std::equal(levels.begin(), levels.begin() + std::ptrdiff_t(*c0), before.extras().bidi_levels.begin()) ||
         !std::equal(levels.begin() + std::ptrdiff_t(*c1), levels.end(),
                     before.extras().bidi_levels.begin() + std::ptrdiff_t(to_old(*c1)))))
        return std::nullopt;

    // 5. Shaping of the stretch, run by run.
    Builder b(env);
    b.bidi_levels = std::move(levels);
    const auto& sheet = env.doc->styles;
    const doc::props::CharProps* cell_chr = env.cell ? &env.cell->chr : nullptr;
    auto style = para.props->style ? std::optional<std::string_view>(*para.props->style) : std::nullopt;
    const std::uint32_t mark_style =
        b.style(shared_char_props(sheet.resolve_char_in(style, cell_chr, para.mark)), std::nullopt, false);
    std::size_t off = 0;
    for (const auto& run : para.runs) {
        const std::size_t start = off, end = off + run.len;
        off = end;
        if (end <= *c0 || start >= *c1) continue;
        RcRef rc(sheet.resolve_char_in(style, cell_chr, run.props));
        if ((rc->hidden && !env.show_hidden) || (rc->del.has_value() && env.hide_deleted)) return std::nullopt;
        b.style(rc, std::nullopt, false);
        shape_span(b, text, std::max(start, *c0), std::min(end, *c1), rc, [](std::size_t) {});
    }
    if (b.ea_fallback_used || !b.shown.empty()) return std::nullopt;

    // Styles: the old ones, and those of the stretch not among them.
    std::vector<StyleRun> styles = before.styles.to_vector();
    std::vector<std::uint32_t> map(b.styles.size());
    for (std::size_t i = 0; i < b.styles.size(); ++i) {
        auto it =
            std::find_if(styles.begin(), styles.end(), [&](const StyleRun& s) { return same_style(s, b.styles[i]); });
        if (it == styles.end()) it = styles.insert(styles.end(), b.styles[i]);
        map[i] = static_cast<std::uint32_t>(it - styles.begin());
    }
    for (Cluster& c : b.clusters) c.style = map[c.style];

    // Break opportunities and hyphenation points, found in the stretch alone as the whole
    // layout finds them in the whole text.
    const std::vector<ProofRun> runs = proof_runs(*env.doc, para, cell_chr);
    std::vector<std::uint32_t> window_hyph;
    {
        const std::string_view stretch = std::string_view(text).substr(*c0, *c1 - *c0);
        for (Cluster& c : b.clusters) {
            c.start -= *c0;
            c.end -= *c0;
        }
        set_break_flags(b.clusters, {}, stretch, rp.kinsoku, rp.zuvaWrap);
        std::vector<ProofRun> local;
        for (const ProofRun& r : runs)
            if (r.end > *c0 && r.start < *c1)
                local.push_back({std::max(r.start, *c0) - *c0, std::min(r.end, *c1) - *c0, r.lang, r.skip});
        window_hyph = hyphenation_points(b.clusters, {}, stretch, local, st.autoHyphenation && !rp.suppressHyphens,
                                         st.hyphenateCaps);
        for (Cluster& c : b.clusters) {
            c.start += *c0;
            c.end += *c0;
        }
    }
    std::vector<Cluster>& wc = b.clusters;

    // 6. The context words must have come out as before.
    auto first_at = [&](std::size_t pos) {
        return static_cast<std::size_t>(
            std::lower_bound(wc.begin(), wc.end(), pos, [](const Cluster& c, std::size_t v) { return c.start < v; }) -
            wc.begin());
    };
    const std::size_t i_w0 = first_at(*w0), i_w1 = first_at(*w1);
    if (i_w0 != *k_w0 - *k_c0 || wc.size() - i_w1 != *k_c1 - *k_w1) return std::nullopt;
    for (std::size_t i = 0; i < i_w0; ++i)
        if (!same_cluster(wc[i], b.glyphs, oc[*k_c0 + i], before.glyphs, 0, true)) return std::nullopt;
    for (std::size_t i = i_w1; i < wc.size(); ++i)
        if (!same_cluster(wc[i], b.glyphs, oc[*k_w1 + i - i_w1], before.glyphs, moved, i + 1 < wc.size()))
            return std::nullopt;
    // Glyphs in cluster order (a soft hyphen's unused glyph may stand between two clusters).
    for (std::size_t i = 1; i < wc.size(); ++i)
        if (wc[i].g0 < wc[i - 1].g1) return std::nullopt;

    // 7. The new layout: old clusters and glyphs around the window's.
    ParaLayout out;
    out.rp = before.rp;
    // The old list itself when the stretch brought no style of its own.
    if (styles.size() == before.styles.size())
        out.styles = before.styles;
    else
        out.styles = std::move(styles);
    out.label = before.label;
    out.text_len = text.size();
    if (!b.bidi_levels.empty()) out.extras_mut().bidi_levels = std::move(b.bidi_levels);
    const std::uint32_t g_w0 = *k_w0 < oc.size() ? oc[*k_w0].g0 : static_cast<std::uint32_t>(before.glyphs.size());
    const std::uint32_t g_w1 = *k_w1 < oc.size() ? oc[*k_w1].g0 : static_cast<std::uint32_t>(before.glyphs.size());
    const std::uint32_t n0 = i_w0 < wc.size() ? wc[i_w0].g0 : static_cast<std::uint32_t>(b.glyphs.size());
    const std::uint32_t n1 = i_w1 < wc.size() ? wc[i_w1].g0 : static_cast<std::uint32_t>(b.glyphs.size());
    out.glyphs = before.glyphs.spliced(g_w0, g_w1, std::span(b.glyphs).subspan(n0, n1 - n0), {});
    std::vector<Cluster> mid(wc.begin() + std::ptrdiff_t(i_w0), wc.begin() + std::ptrdiff_t(i_w1));
    for (Cluster& c : mid) {
        c.g0 = c.g0 - n0 + g_w0;
        c.g1 = c.g1 - n0 + g_w0;
    }
    const std::size_t new_after = *k_w0 + (i_w1 - i_w0);
    for (std::uint32_t h : window_hyph)
        if (h >= i_w0 && h < i_w1)
            out.extras_mut().hyph_after.push_back(static_cast<std::uint32_t>(*k_w0 + (h - i_w0)));
    const std::int64_t dg = std::int64_t(g_w0) + (n1 - n0) - g_w1;
    out.clusters = oc.spliced(*k_w0, *k_w1, mid, {moved, dg});
    {
        std::vector<std::uint32_t> hyph;
        hyph.reserve(before.extras().hyph_after.size() + out.extras().hyph_after.size());
        for (std::uint32_t h : before.extras().hyph_after)
            if (h < *k_w0) hyph.push_back(h);
        hyph.insert(hyph.end(), out.extras().hyph_after.begin(), out.extras().hyph_after.end());
        const std::int64_t dc = std::int64_t(new_after) - std::int64_t(*k_w1);
        for (std::uint32_t h : before.extras().hyph_after)
            if (h >= *k_w1) hyph.push_back(static_cast<std::uint32_t>(h + dc));
        if (!hyph.empty() || out.has_extras()) out.extras_mut().hyph_after = std::move(hyph);
    }
    if (env.proofing)
        if (auto marks = marks_of(paragraph_issues(para, runs, env.proofing->options, env.proofing->grammar));
            !marks.empty())
            out.issues = std::move(marks);

    // 8. Lines, from the line before the one the window starts in.
    auto line = std::upper_bound(before.lines.begin(), before.lines.end(), *k_w0,
                                 [](std::size_t k, const Line& l) { return k < l.c0; });
    std::size_t from = static_cast<std::size_t>(line - before.lines.begin());
    from = from >= 2 ? from - 2 : 0;
    Reflow reflow{from, *k_w1, new_after, moved};
    if (budget) {
        reflow.budget = budget->lines;
        reflow.before_unsettled = budget->before_unsettled;
    }
    const auto unsettled =
        rebreak_lines(out, before, env, map[mark_style], env.label ? &env.label->level : nullptr, reflow);
    if (budget) {
        // The lines kept from before the edit are as settled as they were.
        budget->unsettled = unsettled;
        if (budget->before_unsettled < std::min(from, out.lines.size()))
            budget->unsettled = std::min(unsettled.value_or(budget->before_unsettled), budget->before_unsettled);
        budget->mark_style = map[mark_style];
    }
    out.drop_empty_extras();
    return out;
}

std::optional<ParaLayout> settle_para(ParaLayout unsettled, const ParaEnv& env, std::size_t from,
                                      std::uint32_t mark_style, const std::atomic<bool>* stop) {
    if (!settle_lines(unsettled, env, mark_style, env.label ? &env.label->level : nullptr, from, stop))
        return std::nullopt;
    return unsettled;
}

}  // namespace quirewell::layout::para
