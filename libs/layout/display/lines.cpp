/*
 * Turns the laid-out lines of one paragraph into display commands, line by line. For each line the
 * entry point fills a shared context with the line's clusters, their edges and its glyphs, then
 * runs a fixed sequence of passes that read the context and append to the output. Shading and
 * borders go in first, then text with its underlines, and the formatting marks last; that sequence
 * decides what covers what. Positions looked up in the context count from the line's origin, and
 * the passes add the paragraph's page offset themselves. The context must be refilled before the
 * first pass of a line, since the lookups would otherwise answer for the line before.
 */
#include "layout/display/lines.hpp"
#include "layout/display/lines_internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/symbol_fonts.hpp"
#include "fonts/word.hpp"
#include "layout/display/draw_internal.hpp"
#include "layout/display/face_ref.hpp"
#include "layout/display/objects.hpp"
#include "layout/para/builder.hpp"
#include "layout/para/face.hpp"
#include "layout/para/label_picture.hpp"
#include "layout/wordart/wordart.hpp"

namespace quirewell::layout::display {
namespace {

using para::ClKind;
using para::Cluster;
using PLine = para::Line;
using para::ParaLayout;
using para::StyleRun;

// Picked by the author's index modulo 6, so the seventh author shares the first one's colour.
constexpr Rgb kAuthorColours[6] = {Rgb::from_u32(0xB01E8F), Rgb::from_u32(0x1E6EB0), Rgb::from_u32(0x2E8B3E),
                                   Rgb::from_u32(0xC05A10), Rgb::from_u32(0x703CB0), Rgb::from_u32(0x0E7C86)};
constexpr Rgb kMoveColour = Rgb::from_u32(0x1A7F37);
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kMarkGrey = Rgb::from_u32(0x606060);

using base::finite_or_zero;
// Makes a rectangle fit to draw. A negative extent becomes 0 and is not flipped: {5, 5, -3, 10}
// keeps its corner and gets width 0.
Rect clean(Rect r) {
    r.x = finite_or_zero(r.x), r.y = finite_or_zero(r.y), r.w = std::max(finite_or_zero(r.w), 0.0f),
    r.h = std::max(finite_or_zero(r.h), 0.0f);
    return r;
}

// Perceived brightness from 0 to 255. Against the limit of 100 used for automatic colours, pure
// red (about 76) counts as dark and pure green (about 150) as light.
float luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Everything one call needs about the line being drawn.
struct Ctx {
    // The references belong to the caller and must outlive the call. The context owns only its
    // buffers: the edges, the clusters and the glyphs of the current line.
    const doc::Document& doc;
    // May be null. Passes that need the paragraph's own text, objects or mark test it first, while
    // glyphs can still be drawn from the layout alone.
    const doc::para::Paragraph* p;
    const ParaLayout& pl;
    const DisplayOptions& opt;
    float px, py, opacity;
    DrawList& out;
    bool shown;             // tracked changes shown
    bool objects = true;    // the inline pictures, shapes and graphics are drawn here
    std::vector<float> xs;  // the cluster edges of the line being drawn
    // The clusters of the line being drawn, read once: the passes over the line read each of
    // them again and again.
    std::vector<Cluster> cls;
    std::size_t c0 = 0;                        // the line's first cluster, cls[0]
    const std::vector<para::VisCl>* vis = {};  // the line's visual order, when it has one
    bool backgrounds = true;                   // some style of the paragraph has a shading or border
    // The glyphs of the line's clusters, read once in a block (gls[0] is glyph g0): a glyph read
    // alone from the paragraph's packed list costs a call and its decoding.
    std::vector<para::Glyph> gls;
    std::size_t g0 = 0;
};

// Glyph k of the paragraph.
para::Glyph glyph_at(const Ctx& c, std::size_t k) {
    // One unsigned comparison checks both ends: a k below g0 wraps round to a huge number and
    // fails the test too. A glyph outside the block, or any glyph when the block is empty, is then
    // read from the paragraph's list.
    if (k - c.g0 < c.gls.size()) return c.gls[k - c.g0];
    return c.pl.glyphs[k];
}

// Cluster k of the line being drawn (k within the line and the paragraph's clusters).
const Cluster& line_cluster(const Ctx& c, std::size_t k) { return c.cls[k - c.c0]; }

// Left and right of cluster k on the line, from the line origin.
// Asked for every cluster, by several passes.
[[gnu::always_inline]] inline std::optional<std::pair<float, float>> cl_pos(const Ctx& c, const PLine& ln,
                                                                            std::size_t k) {
    // Gives nothing for a cluster outside the line, so callers must test the result before using
    // it.
    if (k < ln.c0) return std::nullopt;
    std::size_t i = k - ln.c0;
    // The entry is found by the cluster's offset in the line but carries its own x, because in
    // text of mixed direction neighbours in the text need not be neighbours on the line.
    if (c.vis) {
        const auto& vis = *c.vis;
        if (i >= vis.size()) return std::nullopt;
        return std::pair{vis[i].x, vis[i].x + vis[i].w};
    }
    // The edges number one more than the clusters: three clusters need four edges, and the right
    // edge of one is the left edge of the next.
    if (i + 1 >= c.xs.size()) return std::nullopt;
    return std::pair{c.xs[i], c.xs[i + 1]};
}

// Null for a style index out of range. The pointer leads into the layout and lives as long as it
// does.
const doc::resolve::ResolvedChar* rc_of(const ParaLayout& pl, std::uint32_t style) {
    return style < pl.styles.size() ? &*pl.styles[style].rc : nullptr;
}

// Automatic colour on a background: white when it is dark, black when it is light or absent.
Rgb automatic_on(std::optional<Rgb> back) { return back && luma(*back) < 100 ? Rgb{255, 255, 255} : kBlack; }

// The colour of text in a style: its own, else the automatic colour on the text's shading, else
// on its highlight, else black.
Rgb text_colour(const doc::resolve::ResolvedChar& rc) {
    if (rc.color.rgb) return *rc.color.rgb;
    return automatic_on(rc.shading ? rc.shading : rc.highlight);
}

// An empty run in a style's face, size, synthetic styles and colour (or black), for what is drawn
// beside the text's own shading (list labels, hyphens).
Glyphs styled_run(const Ctx& c, const StyleRun& s, std::string text) {
    Glyphs g;
    g.text = std::move(text);
    g.face = font_ref(s.face);
    g.size = s.size;
    g.opacity = c.opacity;
    g.bold = s.synth_bold;
    g.italic = s.synth_italic;
    g.color = s.rc->color.rgb ? *s.rc->color.rgb : kBlack;
    return g;
}
// A highlight takes the place of shading: text that has both gets one fill, in the highlight's
// colour.
std::optional<Rgb> background_of(const doc::resolve::ResolvedChar& rc) {
    return rc.highlight ? rc.highlight : rc.shading;
}

// How tracked changes affect a run. Inserted text counts as plain when changes are not shown;
// deleted text is then hidden.
enum class Rev { plain, hidden, insertion, deletion };

// The appearance of a run after tracked changes are applied to its style. It is worked out once
// for a run by look_of and then read by both the glyph and the underline code, so the two agree on
// colour and background.
struct RunLook {
    Rev rev = Rev::plain;
    bool move = false;
    Rgb colour;
    std::optional<Rgb> bg;
    // hash swaps the run's glyphs for number signs, and caret draws a small caret in place of the
    // run. Both are set only for deletions that are not moves.
    bool bold = false, italic = false, hash = false, caret = false;
    // A revision's underline replaces the run's own: a wavy run marked as an underlined insertion
    // gets a plain single line.
    doc::props::Underline underline = doc::props::Underline::none;
    // The stronger of the run's own strike and the revision's, so text struck twice stays at 2
    // under a deletion marked with one strike.
    int strike = 0;  // 0 none, 1 single, 2 double
};

// A move has its fixed colour even when the user chose one; next comes the chosen colour, then the
// author's. An index that is absent or out of range falls back to the chosen colour or the first
// of the palette.
Rgb revision_colour(const Ctx& c, std::optional<std::uint32_t> index, std::optional<Rgb> chosen) {
    if (index && *index < c.doc.revisions.size()) {
        const auto& r = c.doc.revisions[*index];
        if (r.move_name) return kMoveColour;
        if (chosen) return *chosen;
        return kAuthorColours[author_index(c.doc.revisions, r.author) % 6];
    }
    return chosen.value_or(kAuthorColours[0]);
}

// An index out of range counts as no move, in step with revision_colour.
bool is_move(const Ctx& c, std::optional<std::uint32_t> index) {
    return index && *index < c.doc.revisions.size() && c.doc.revisions[*index].move_name.has_value();
}

// Settles the revision state first, since colour, weight, underline and strike all depend on it.
// Deletion is tested before insertion, so text that was inserted and later deleted is drawn as
// deleted.
RunLook look_of(const Ctx& c, const StyleRun& s) {
    const auto& rc = *s.rc;
    const auto& mo = c.opt.markup_options;
    RunLook l;
    l.bg = background_of(rc);
    l.bold = s.synth_bold;
    l.italic = s.synth_italic;
    if (rc.del) {
        // The early return leaves colour, underline and strike at their defaults; text_runs skips
        // a hidden run before it would read them.
        if (!c.shown || mo.deleteMark == DeleteMark::hidden) {
            l.rev = Rev::hidden;
            return l;
        }
        l.rev = Rev::deletion;
    } else if (rc.ins && c.shown) {
        l.rev = Rev::insertion;
    }
    // Moves ignore the chosen marks: text moved in gets a double underline and text moved away a
    // double strike, so that they stand apart from ordinary insertions and deletions. A delete
    // mark of hidden still hides text moved away, because that was decided above.
    if (l.rev == Rev::insertion) {
        l.move = is_move(c, rc.ins);
        l.colour = revision_colour(c, rc.ins, mo.insertColor);
        if (!l.move) {
            if (mo.insertMark == InsertMark::bold) l.bold = true;
            if (mo.insertMark == InsertMark::italic) l.italic = true;
        }
    } else if (l.rev == Rev::deletion) {
        l.move = is_move(c, rc.del);
        l.colour = revision_colour(c, rc.del, mo.deleteColor);
        if (!l.move) {
            l.hash = mo.deleteMark == DeleteMark::hash;
            l.caret = mo.deleteMark == DeleteMark::caret;
        }
    } else {
        // Only unrevised text uses its own or the automatic colour; a revision's colour overrides
        // the style's.
        l.colour = text_colour(rc);
    }
    // Underline.
    if (l.rev == Rev::insertion && !l.move && mo.insertMark == InsertMark::underline)
        l.underline = doc::props::Underline::single;
    else if (l.rev == Rev::insertion && (l.move || mo.insertMark == InsertMark::doubleUnderline))
        l.underline = doc::props::Underline::double_;
    else if (l.rev == Rev::deletion && !l.move && mo.deleteMark == DeleteMark::underline)
        l.underline = doc::props::Underline::single;
    else
        l.underline = rc.underline;
    // Strikethrough.
    if (rc.doubleStrike)
        l.strike = 2;
    else if (l.rev == Rev::deletion && (l.move || mo.deleteMark == DeleteMark::doubleStrikethrough))
        l.strike = 2;
    else if (rc.strike || (l.rev == Rev::insertion && !l.move && mo.insertMark == InsertMark::strikethrough))
        l.strike = 1;
    else if (l.rev == Rev::deletion && mo.deleteMark == DeleteMark::strikethrough)
        l.strike = 1;
    return l;
}

// Draws the underline and strike of clusters a up to but not including b, which share one style.
// text_runs calls it after pushing the run's glyphs, so the lines lie over the letters.
void decorations(const Ctx& c, const PLine& ln, const StyleRun& s, const RunLook& look, std::size_t a, std::size_t b,
                 float baseline) {
    if (look.underline == doc::props::Underline::none && !look.strike) return;
    // Trailing spaces, breaks and markers at the line end are left bare.
    if (b == ln.c1) {
        // Only a run that reaches the line's end is trimmed. Spaces between two runs in the middle
        // of a line keep their underline, so a phrase that changes style stays underlined without
        // gaps.
        while (b > a) {
            auto k = line_cluster(c, b - 1).kind.tag;
            if (k == ClKind::Space || k == ClKind::LineBreak || k == ClKind::Marker)
                --b;
            else
                break;
        }
    }
    // A run made up of nothing but trailing spaces and breaks is trimmed away whole.
    if (b <= a) return;
    const float size = s.size;
    // One eighteenth of the size, but at least half a point: 18 pt text gets 1 pt, and 8 pt text
    // gets 0.5 rather than 0.44.
    const float t = std::max(size / 18, 0.5f);
    // y grows downwards and a positive shift raises the run, so superscript text takes its lines
    // up with it. For 10 pt text on a baseline at 100 with no shift, the underline lies at 101.2
    // and the strike at 97.2.
    const float uy = baseline - s.shift + 0.12f * size, sy = baseline - s.shift - 0.28f * size;
    // The edges of the line are at hand: the clusters' advances are not summed again.
    std::vector<std::pair<float, float>> spans;
    // In a line with a visual order, clusters that follow one another in the text can lie in
    // several separate places, so there may be more than one span. Otherwise the run is a single
    // stretch between two known edges.
    if (!ln.extras().vis.empty())
        spans = ln.spans(c.pl.clusters, a, b);
    else if (const std::size_t a2 = std::max<std::size_t>(a, ln.c0), b2 = std::min<std::size_t>(b, ln.c1);
             a2 < b2 && a2 - ln.c0 < c.xs.size())
        spans.emplace_back(c.xs[a2 - ln.c0], c.xs[std::min(b2 - ln.c0, c.xs.size() - 1)]);
    using U = doc::props::Underline;
    for (auto [x0, x1] : spans) {
        // Also skips spans whose edges are NaN, for which the comparison is false.
        if (!(x1 > x0)) continue;
        x0 += c.px, x1 += c.px;
        if (look.underline != U::none) {
            // An underline colour set on the text is kept even when the run is a revision; the
            // strike below uses the run's colour.
            Rgb uc = s.rc->underlineColor.value_or(look.colour);
            auto add = [&](float a0, float a1, float w, LineStyle st) {
                c.out.push_back(Line{look.bg, a0, uy, a1, uy, w, c.opacity, st, uc});
            };
            switch (look.underline) {
            case U::words:
                // Each word cluster gets its own segment, which leaves the spaces bare. The test
                // against the span, loosened by 0.01 pt for rounding, assigns a cluster to the
                // span it lies in; without it a run of two spans would draw its words twice.
                for (std::size_t k = a; k < b; ++k) {
                    if (line_cluster(c, k).kind.tag != ClKind::Text) continue;
                    auto pos = cl_pos(c, ln, k);
                    if (!pos) continue;
                    float l = c.px + pos->first, r = c.px + pos->second;
                    if (l >= x0 - 0.01f && r <= x1 + 0.01f) add(l, r, t, LineStyle::solid);
                }
                break;
            case U::thick:
                // Thick is a solid line of twice the width, since LineStyle has no value for it.
                add(x0, x1, 2 * t, LineStyle::solid);
                break;
            case U::double_:
                add(x0, x1, t, LineStyle::double_);
                break;
            case U::dotted:
                add(x0, x1, t, LineStyle::dotted);
                break;
            // LineStyle has one dashed and one wavy value, so the dash and dot patterns look alike
            // here, as do the single and double wave.
            case U::dash:
            case U::dotDash:
            case U::dotDotDash:
                add(x0, x1, t, LineStyle::dashed);
                break;
            case U::wave:
            case U::doubleWave:
                add(x0, x1, t, LineStyle::wavy);
                break;
            default:
                add(x0, x1, t, LineStyle::solid);
                break;
            }
        }
        if (look.strike)
            c.out.push_back(Line{look.bg, x0, sy, x1, sy, t, c.opacity,
                                 look.strike == 2 ? LineStyle::double_ : LineStyle::solid, look.colour});
    }
}

// What cluster k shows in place of its text, if anything. The list is in cluster order, one entry
// a cluster: looking it up from the start for every cluster made a paragraph of thousands of
// note marks draw in time growing with their square.
const para::Shown* shown_at(const Ctx& c, std::size_t k) {
    const std::vector<para::Shown>& shown = c.pl.extras().shown;
    auto it = std::lower_bound(shown.begin(), shown.end(), k,
                               [](const para::Shown& e, std::size_t cl) { return e.cluster < cl; });
    return it != shown.end() && it->cluster == k ? &*it : nullptr;
}

// The text a cluster shows, appended to `text`.
void cluster_text(const Ctx& c, std::size_t k, const Cluster& cl, const StyleRun& s, std::string& text) {
    // Replacement text, such as a field result, takes precedence over the paragraph's own text at
    // this cluster.
    if (const para::Shown* found = shown_at(c, k)) {
        const para::Shown& sh = *found;
        if (s.rc->caps || s.rc->smallCaps) {
            for (std::size_t i = 0; i < sh.text.size();) {
                auto d = base::utf8::decode(sh.text, i);
                // At least one byte is consumed each time, so a decoded length of 0 cannot stall
                // the loop.
                std::size_t n = std::max<std::size_t>(d.len, 1);
                char32_t up = para::caps_char(*s.rc, d.cp);
                std::string enc = base::utf8::encode(up);
                // The byte ranges stored with the replacement text are offsets into it, so its
                // length must not change. A capital is taken only when it encodes to as many bytes
                // as the letter it replaces; one of 3 bytes for a letter of 2 would push all later
                // ranges off by one, so the letter stays as it is.
                if (enc.size() == n)
                    text += enc;
                else
                    text.append(sh.text, i, n);
                i += n;
            }
        } else {
            text += sh.text;
        }
        return;
    }
    // Offsets that lie outside the text, run backwards or cut a character in two add no text; the
    // cluster's glyphs are still drawn.
    if (!c.p || cl.end > c.p->text.size() || cl.start > cl.end) return;
    if (!base::utf8::is_boundary(c.p->text, cl.start) || !base::utf8::is_boundary(c.p->text, cl.end)) return;
    std::string_view piece(c.p->text.data() + cl.start, cl.end - cl.start);
    // Text in a font with a symbol table goes through that table, and is not capitalised even when
    // the style asks for caps.
    if (doc::symbol_fonts::table(s.rc->font)) {
        text += doc::symbol_fonts::map_text(s.rc->font, piece);
    } else if (s.rc->caps || s.rc->smallCaps) {
        for (std::size_t i = 0; i < piece.size();) {
            auto d = base::utf8::decode(piece, i);
            para::push_caps(*s.rc, d.cp, text);
            i += std::max<std::size_t>(d.len, 1);
        }
    } else {
        text += piece;
    }
}

// An empty run for text_runs and mixed_faces to fill. Unlike styled_run it takes colour,
// background and weight from the look, so that tracked changes show.
Glyphs run_glyphs(const Ctx& c, const StyleRun& s, const RunLook& look) {
    Glyphs g;
    g.face = font_ref(s.face);
    g.size = s.size;
    g.color = look.colour;
    g.bg = look.bg;
    g.bold = look.bold;
    g.italic = look.italic;
    g.opacity = c.opacity;
    if (s.rc->link) g.link = *s.rc->link;
    return g;
}

// An atomic cluster whose glyphs come from more than one face: the text `g` got for it (from
// `before` on) is replaced by the pieces its own glyphs show, and the glyphs of every other
// style go to runs of their own in `extra`, each with the piece of text it shows. (Drawn in the
// run's face, glyph numbers of a fallback face name other characters: a field result with a
// character the run's font lacks showed wrong letters.)
void mixed_faces(const Ctx& c, const Cluster& cl, const para::Shown& sh, std::uint32_t st, float cx, float baseline,
                 Glyphs& g, std::size_t before, std::vector<Glyphs>& extra) {
    // Requires one style and one range for each of the cluster's glyphs, which text_runs checks
    // before the call.
    g.text.resize(before);
    const std::size_t n = cl.g1 - cl.g0;
    for (std::size_t a = 0; a < n;) {
        const std::uint32_t gs = sh.styles[a];
        // Takes neighbouring glyphs of equal style together: styles 3, 3, 7 give a group of two
        // and a group of one. The piece of text for a group runs from the lowest start to the
        // highest end, because glyphs need not stand in text order.
        std::size_t b = a;
        std::size_t t0 = sh.text.size(), t1 = 0;
        for (; b < n && sh.styles[b] == gs; ++b) {
            t0 = std::min(t0, sh.ranges[b].first);
            t1 = std::max(t1, sh.ranges[b].second);
        }
        // Keeps the piece inside the text and never inverted, even when the stored ranges reach
        // past its end.
        t1 = std::min(t1, sh.text.size());
        t0 = std::min(t0, t1);
        Glyphs* to = &g;
        const StyleRun* s = gs < c.pl.styles.size() ? &c.pl.styles[gs] : nullptr;
        // A group in the run's own style, or in a style out of range, stays in the main run.
        if (gs != st && s) {
            // Looks for a run already started in this face at this size, so that repeated fallback
            // characters gather in one run.
            auto it = std::find_if(extra.begin(), extra.end(),
                                   [&](const Glyphs& e) { return e.face == font_ref(s->face) && e.size == s->size; });
            if (it == extra.end()) {
                extra.push_back(run_glyphs(c, *s, look_of(c, *s)));
                // push_back may move the whole vector, so the iterator is taken again; for the
                // same reason the target is set afresh for each group.
                it = std::prev(extra.end());
            }
            to = &*it;
        }
        const std::size_t at = to->text.size();
        to->text.append(sh.text, t0, t1 - t0);
        // The group's own style decides how far it is raised, not that of the surrounding run.
        const float shift = s ? s->shift : 0.0f;
        for (std::size_t gi = a; gi < b; ++gi) {
            const para::Glyph gl = glyph_at(c, cl.g0 + gi);
            to->glyphs.push_back({gl.gid, cx + gl.dx, baseline - shift - gl.dy});
            // Moves a range from the replacement text to the target run's text. If the run already
            // holds 10 bytes and the piece is bytes 4 to 7, a glyph showing 5 to 6 gets 11 to 12.
            std::size_t r0 = std::clamp(sh.ranges[gi].first, t0, t1), r1 = std::clamp(sh.ranges[gi].second, r0, t1);
            to->ranges.emplace_back(at + r0 - t0, at + r1 - t0);
        }
        a = b;
    }
}

// Splits the line into stretches of clusters with one style and draws each: glyphs, then runs in
// other faces, then underline and strike. A run keeps its text and the byte range of each glyph
// beside the glyph positions, so both must grow together.
void text_runs(const Ctx& c, const PLine& ln, float baseline) {
    const std::size_t glyph_count = c.pl.glyphs.size();
    std::size_t end = std::min<std::size_t>(ln.c1, c.pl.clusters.size());
    std::size_t k = ln.c0;
    while (k < end) {
        std::uint32_t st = line_cluster(c, k).style;
        if (st >= c.pl.styles.size()) {
            ++k;
            continue;
        }
        std::size_t a = k;
        while (k < end && line_cluster(c, k).style == st) ++k;
        const StyleRun& s = c.pl.styles[st];
        RunLook look = look_of(c, s);
        // k already stands at the next run, so hidden text is stepped over; its place on the line
        // is settled by the layout.
        if (look.rev == Rev::hidden) continue;
        Glyphs g = run_glyphs(c, s, look);
        g.glyphs.reserve(k - a);
        g.ranges.reserve(k - a);
        // The run's text as the paragraph holds it: what it shows, but for a few mapped clusters.
        if (const std::uint32_t t0 = line_cluster(c, a).start, t1 = line_cluster(c, k - 1).end; t1 > t0)
            g.text.reserve(std::min<std::size_t>(t1 - t0, std::size_t{1} << 20));
        std::vector<Glyphs> extra;  // glyphs of atomic clusters set in other faces
        // Looked up once for the run. Without a face the number is 0.
        const std::uint32_t hash_glyph = look.hash && g.face ? g.face->glyph_for(U'#') : 0;
        for (std::size_t j = a; j < k; ++j) {
            const Cluster& cl = line_cluster(c, j);
            // Tabs, breaks, objects and markers show no text here; leaders, objects and marks deal
            // with them.
            if (cl.kind.tag != ClKind::Text && cl.kind.tag != ClKind::Space) continue;
            std::size_t before = g.text.size();
            cluster_text(c, j, cl, s, g.text);
            std::size_t after = g.text.size();
            auto pos = cl_pos(c, ln, j);
            float cx = c.px + (pos ? pos->first : 0.0f);
            // A glyph range that is inverted or reaches past the paragraph's glyphs counts as
            // empty, so no glyph is read out of bounds.
            std::size_t n = cl.g1 > cl.g0 && cl.g1 <= glyph_count ? cl.g1 - cl.g0 : 0;
            if (n == 0) {
                // The cluster's text joins the previous glyph.
                if (!g.ranges.empty()) {
                    // Extends every glyph that shares the last start, not just the last one. If
                    // the run's last glyph shows bytes 0 to 1 and this cluster adds one byte, the
                    // glyph now shows 0 to 2, and the text stays reachable through it. Before the
                    // run's first glyph there is nothing to extend, and the text is kept without a
                    // range.
                    std::size_t last_start = g.ranges.back().first;
                    for (auto& r : g.ranges)
                        if (r.first == last_start) r.second = after;
                }
                continue;
            }
            const para::Shown* sh = shown_at(c, j);
            // Replacement text with a style for each glyph may need several faces. The text
            // already appended for the cluster is taken back by mixed_faces, which is why it gets
            // the length from before.
            if (sh && sh->styles.size() == n && sh->ranges.size() == n) {
                mixed_faces(c, cl, *sh, st, cx, baseline, g, before, extra);
                continue;
            }
            std::vector<std::size_t> starts;  // character starts of the cluster's text
            if (n > 1)
                for (std::size_t i = before; i < after;) {
                    // Needed only when several glyphs share the text: characters are then dealt
                    // out one to a glyph.
                    starts.push_back(i);
                    i += std::max<std::size_t>(base::utf8::decode(g.text, i).len, 1);
                }
            for (std::size_t gi = 0; gi < n; ++gi) {
                const para::Glyph gl = glyph_at(c, cl.g0 + gi);
                // A hashed run keeps the advance and place of each original glyph and changes only
                // its number, so the line does not reflow.
                g.glyphs.push_back({look.hash ? hash_glyph : gl.gid, cx + gl.dx, baseline - s.shift - gl.dy});
                std::pair<std::size_t, std::size_t> r{before, after};
                if (n > 1) {
                    if (sh && sh->ranges.size() == n) {
                        // The stored ranges count from the start of the replacement text, so they
                        // are moved by the run's length before the cluster and cut at its end.
                        r = {std::min(sh->ranges[gi].first + before, after),
                             std::min(sh->ranges[gi].second + before, after)};
                    } else if (!starts.empty()) {
                        // The last glyph takes what is left: two glyphs over characters at 0, 1
                        // and 2 show 0 to 1 and 1 to 3. With more glyphs than characters, the
                        // surplus glyphs share the last character.
                        std::size_t si = std::min(gi, starts.size() - 1);
                        r.first = starts[si];
                        r.second = gi + 1 < n && si + 1 < starts.size() ? starts[si + 1] : after;
                    }
                }
                r.second = std::max(r.second, r.first);
                g.ranges.push_back(r);
            }
        }
        // Two strokes meet in a tip at the run's left edge. For 10 pt text the caret is 3 pt high
        // and reaches 1.8 pt to either side, with its feet 1 pt below the baseline.
        if (look.caret) {
            auto pos = cl_pos(c, ln, a);
            if (pos) {
                float x = c.px + pos->first, h = 0.3f * s.size, w = 0.6f * h, yb = baseline + 1;
                float wd = std::max(s.size / 18, 0.6f);
                c.out.push_back(Line{look.bg, x - w, yb, x, yb - h, wd, c.opacity, LineStyle::solid, look.colour});
                c.out.push_back(Line{look.bg, x, yb - h, x + w, yb, wd, c.opacity, LineStyle::solid, look.colour});
            }
            // The glyphs gathered for the run are dropped here, and so are its underline and
            // strike: the caret stands for the whole run.
            continue;
        }
        // Only unrevised text is drawn with its effects; a tracked change shows in its plain
        // revision colour instead.
        if (s.rc->textEffects && look.rev == Rev::plain && !g.glyphs.empty() && g.face) {
            ZuvaArt z;
            z.effects = *s.rc->textEffects;
            z.opacity = c.opacity;
            z.color = look.colour;
            std::vector<wordart::PlacedGlyph> placed;
            placed.reserve(g.glyphs.size());
            for (const auto& gp : g.glyphs) placed.push_back({gp.id, gp.x, gp.y});
            z.path = wordart::glyph_path(*g.face, placed, s.synth_italic, s.size);
            c.out.push_back(std::move(z));
            // The outlines have painted the letters. The run itself follows at opacity 0, which
            // still carries its text and link but does not paint the letters a second time.
            g.opacity = 0;
        }
        if (!g.glyphs.empty()) c.out.push_back(std::move(g));
        for (auto& e : extra) c.out.push_back(std::move(e));
        decorations(c, ln, s, look, a, k, baseline);
    }
}

// Decides whether neighbouring clusters share one box; a difference in colour or spacing alone
// starts a new one.
bool same_border(const doc::props::Border& a, const doc::props::Border& b) {
    return a.width == b.width && a.space == b.space && a.style == b.style && a.color == b.color;
}

// Fills behind each cluster, and one border box around each stretch of clusters with equal
// borders. Both take the full line height, so differing font sizes on a line still give an even
// band.
void backgrounds(const Ctx& c, const PLine& ln, float top, float height) {
    if (!c.backgrounds) return;
    std::optional<doc::props::Border> open;
    float bx0 = 0, bx1 = 0;
    // Draws the pending box, if there is one, and forgets it; calling it with none open does
    // nothing.
    auto close = [&]() {
        if (open) char_box(*open, c.out, bx0, bx1, top, top + height, c.opacity);
        open.reset();
    };
    for (std::size_t k = ln.c0; k < ln.c1 && k < c.pl.clusters.size(); ++k) {
        const Cluster& cl = line_cluster(c, k);
        auto pos = cl_pos(c, ln, k);
        const auto* rc = rc_of(c.pl, cl.style);
        // A skipped cluster does not end the pending box.
        if (!pos || !rc || cl.kind.tag == ClKind::Marker) continue;
        float l = c.px + pos->first, r = c.px + pos->second;
        if (auto bg = background_of(*rc)) c.out.push_back(Fill{clean({l, top, r - l, height}), c.opacity, *bg, true});
        const auto& b = rc->border;
        // A border of style none (one that takes away a style's border) draws no box: boxing it
        // in solid lines would show a border the text has not got.
        if (open && b && same_border(*open, *b)) {
            // Minimum and maximum rather than just the new right edge, since in a line with a
            // visual order the next cluster may lie to the left.
            bx0 = std::min(bx0, l), bx1 = std::max(bx1, r);
        } else {
            close();
            if (b && b->style != doc::props::BorderStyle::none) open = *b, bx0 = l, bx1 = r;
        }
    }
    // A box that reaches the line's end is still pending here. On the next line the same border
    // starts a box of its own.
    close();
}

// The byte ranges of the paragraph's text that comments cover, for `comment_shading`.
std::vector<std::pair<std::size_t, std::size_t>> comment_ranges(const Ctx& c) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    // A paragraph without objects has no comment marks: its text (maybe megabytes) is not read.
    if (!c.opt.markup || !c.opt.markup_options.comments || !c.p || c.p->objects.empty()) return ranges;
    constexpr std::size_t none = std::string::npos;
    std::size_t open = none;  // where the comment being read started
    // Where each comment that starts in this paragraph starts: a reply's range starts with its
    // thread's and ends after it, its end then comes after the range was closed. Shading from the
    // paragraph's start to such an end would mark text that no comment covers.
    std::vector<std::pair<std::uint32_t, std::size_t>> starts;
    const std::string& text = c.p->text;
    // The marks are read in order, each the next of the paragraph's objects: looking each up
    // from the paragraph's start made a paragraph of thousands of note references take seconds.
    std::size_t k = 0;  // the objects before `at`
    for (std::size_t i = 0; i < text.size();) {
        std::size_t at = text.find("\xEF\xBF\xBC", i);
        if (at == std::string::npos) break;
        // Placeholders and objects are matched by count, so k must advance for every placeholder,
        // whatever its object is. Placeholders beyond the list get no object and are passed over.
        const auto* o = k < c.p->objects.size() ? &c.p->objects[k] : nullptr;
        if (const auto* s = o ? o->as<doc::para::obj::CommentStart>() : nullptr) {
            // While a range is open, a further start does not move it, so overlapping comments are
            // shaded from the earliest start.
            if (open == none) open = at;
            // At most 256 starts are kept: a paragraph of a million comment marks would
            // otherwise hold as many.
            if (starts.size() < 256) starts.emplace_back(s->id, at);
        } else if (const auto* e = o ? o->as<doc::para::obj::CommentEnd>() : nullptr) {
            std::size_t from = open;
            // An end with no range open belongs either to a comment whose range was closed by
            // another's end or to one begun in an earlier paragraph. Starts A at 5 and B at 8 with
            // ends A at 12 and B at 20 give 5 to 12, then 8 to 20. An id without a kept start
            // shades from the paragraph's beginning.
            if (from == none) {
                from = 0;
                for (const auto& [id, where] : starts)
                    if (id == e->id) from = where;
            }
            ranges.emplace_back(from, at);
            open = none;
        }
        i = at + 3;
        ++k;
    }
    // A comment that goes on into a later paragraph covers the rest of this one.
    if (open != none) ranges.emplace_back(open, text.size());
    return ranges;
}

void comment_shading(const Ctx& c, const std::vector<std::pair<std::size_t, std::size_t>>& ranges, std::size_t li,
                     const PLine& ln, float top) {
    for (auto [a, b] : ranges) {
        // Both ranges exclude their end: a comment on bytes 5 to 12 does not touch a line that
        // starts at 12.
        if (!(b > ln.start && a < ln.stop)) continue;
        for (auto [x0, x1] : c.pl.x_spans(li, std::max<std::size_t>(a, ln.start), std::min<std::size_t>(b, ln.stop)))
            if (x1 > x0)
                c.out.push_back(
                    Fill{clean({c.px + x0, top, x1 - x0, ln.height}), c.opacity, Rgb::from_u32(0xEFE3F7), false});
    }
}

void label(const Ctx& c, std::size_t li, float baseline) {
    const auto& pl = c.pl;
    if (!pl.label) return;
    std::size_t want = 0;
    if (pl.lines.size() >= 2 && pl.lines[0].end == para::LineEnd::PageBreak) {
        bool only = true;
        for (std::size_t k = pl.lines[0].c0; k < pl.lines[0].c1 && k < pl.clusters.size(); ++k) {
            auto t = pl.clusters[k].kind.tag;
            if (t != ClKind::PageBreak && t != ClKind::Marker) only = false;
        }
        if (only) want = 1;
    }
    // Called for each line drawn, but only the wanted one goes on. A part that begins further down
    // the paragraph therefore shows no label.
    if (li != want) return;
    const auto& lab = *pl.label;
    if (lab.runs.empty() && c.p) {
        // A picture bullet: layout sized the label's box to the picture.
        const float rise = lab.style < pl.styles.size() ? pl.styles[lab.style].ascent : 0;
        const auto level = para::list_level(c.doc, *c.p);
        if (const auto pic = level ? para::bullet_picture(c.doc, *level, rise, lab.ascent) : std::nullopt) {
            c.out.push_back(Image{
                pic->media, "", {c.px + lab.x, baseline - lab.ascent, lab.width, lab.ascent}, {0, 0, 0, 0}, c.opacity});
            // When no picture is found, control falls through to the loop below, which has no runs
            // to draw.
            return;
        }
    }
    for (const auto& run : lab.runs) {
        if (run.style >= pl.styles.size()) continue;
        const StyleRun& s = pl.styles[run.style];
        Glyphs g = styled_run(c, s, run.text);
        // A label run names its glyphs as a range in the label's shared list; the range is cut at
        // the list's end.
        for (std::size_t i = run.glyphs.first; i < run.glyphs.second && i < lab.glyphs.size(); ++i)
            g.glyphs.push_back(
                {lab.glyphs[i].gid, c.px + lab.x + lab.glyphs[i].dx, baseline - s.shift - lab.glyphs[i].dy});
        c.out.push_back(std::move(g));
    }
}

void hyphen(const Ctx& c, const PLine& ln, float baseline) {
    if (!ln.hyphen() || ln.hyphen()->style >= c.pl.styles.size()) return;
    const auto& h = *ln.hyphen();
    const StyleRun& s = c.pl.styles[h.style];
    float pos;
    if (!ln.extras().vis.empty()) {
        // An odd level is right-to-left text, so the hyphen goes to the left of the last cluster;
        // at an even level it goes to the right.
        const auto& e = ln.extras().vis.back();
        pos = e.level % 2 ? e.x - h.width : e.x + e.w;
    } else {
        // Without a visual order the last edge already includes the hyphen, so its width is taken
        // off: an edge at 200 and a width of 4 put it at 196.
        pos = (ln.xs.empty() ? 0.0f : ln.xs.back()) - h.width;
    }
    Glyphs g = styled_run(c, s, "-");
    g.glyphs.push_back({h.gid, c.px + pos, baseline - s.shift});
    c.out.push_back(std::move(g));
}

// Marks the parts of spelling and grammar issues that fall on this line: a double line for
// grammar, a wave for the rest. An issue that wraps is drawn piecewise, once for each line it
// touches.
void proofing(const Ctx& c, std::size_t li, const PLine& ln, float baseline) {
    for (const auto is : c.pl.issues) {
        if (!(is.end > ln.start && is.start < ln.stop)) continue;
        for (auto [x0, x1] :
             c.pl.x_spans(li, std::max<std::size_t>(is.start, ln.start), std::min<std::size_t>(is.end, ln.stop))) {
            // Slivers narrower than a point are left out.
            if (x1 - x0 < 1) continue;
            float yy = baseline + 2.5f;
            c.out.push_back(Line{std::nullopt, c.px + x0, yy, c.px + x1, yy, 0.8f, c.opacity,
                                 is.grammar ? LineStyle::double_ : LineStyle::wavy,
                                 is.grammar ? Rgb::from_u32(0x2B57C0) : Rgb::from_u32(0xE02424)});
        }
    }
}

void leaders(const Ctx& c, const PLine& ln, float baseline) {
    using doc::props::TabLeader;
    // The list names the tab clusters of this line together with the leader each one is filled
    // with.
    for (const auto& [k, leader] : ln.extras().leaders) {
        if (leader == TabLeader::none || k >= c.pl.clusters.size()) continue;
        auto pos = cl_pos(c, ln, k);
        std::uint32_t st = c.pl.clusters[k].style;
        if (!pos || st >= c.pl.styles.size()) continue;
        const StyleRun& s = c.pl.styles[st];
        char32_t ch = leader == TabLeader::dot          ? U'.'
                      : leader == TabLeader::hyphen     ? U'-'
                      : leader == TabLeader::underscore ? U'_'
                                                        : U'\u00B7';
        Glyphs g;
        g.face = font_ref(s.face);
        g.size = s.size;
        g.opacity = c.opacity;
        g.color = s.rc->color.rgb.value_or(kBlack);
        if (g.face) {
            std::uint32_t gid = g.face->glyph_for(ch);
            // The distance between leader characters is the glyph's advance scaled to the text
            // size. It is held to at least 1 pt, so a glyph without an advance cannot leave the
            // loop standing still.
            float p = std::max(float(g.face->advance(gid) * s.size / std::max(g.face->units_per_em, 1.0)), 1.0f);
            float x0 = c.px + pos->first, x1 = c.px + pos->second;
            // Starts at a multiple of the step rather than at the tab's edge, so that dots of
            // equal size line up from one line to the next. With a step of 3 and the tab starting
            // at 100, the first dot stands at 102.
            float gx = std::ceil((x0 + p / 2) / p) * p;
            // Stops 1.2 steps before the tab's end, which keeps the last character clear of the
            // text that follows. The count limit bounds the work for an extremely wide tab.
            for (int n = 0; gx < x1 - 1.2f * p && n < 2000; ++n, gx += p) g.glyphs.push_back({gid, gx, baseline});
        }
        c.out.push_back(std::move(g));
    }
}

void objects(const Ctx& c, const PLine& ln, float baseline) {
    for (std::size_t k = ln.c0; k < ln.c1 && k < c.pl.clusters.size(); ++k) {
        const Cluster& cl = line_cluster(c, k);
        // Written so that a height of NaN is rejected together with 0 and negative ones.
        if (cl.kind.tag != ClKind::Object || !(cl.obj_h > 0)) continue;
        const doc::para::InlineObject* o =
            c.p && cl.kind.object < c.p->objects.size() ? &c.p->objects[cl.kind.object] : nullptr;
        auto pos = cl_pos(c, ln, k);
        if (!pos || !o) continue;
        const float x = c.px + pos->first;
        // The box stands on the raised or lowered baseline and is as wide as the cluster's
        // advance.
        Rect r = inline_rect(o, x, baseline - object_shift(c.pl, cl), cl.adv, cl.obj_h);
        namespace obj = doc::para::obj;
        // Equations belong to the text and are drawn even when the caller draws the other inline
        // objects itself.
        if (!c.objects && !o->is<obj::Equation>()) continue;
        if (o->is<obj::Image>() || o->is<obj::Shape>() || o->is<obj::Group>()) {
            object_draws(*o, r, {}, c.opt.hide_ink, c.out, c.opacity);
        } else if (const auto* gr = o->as<obj::Graphic>()) {
            DrawList items;
            // The graphic's items are collected apart, wrapped by their spin, and only then put in
            // one Graphic, so that its description and kind cover the turned drawing as a whole.
            graphic_draws(items, c.doc.settings.minorFont, *gr->graphic, r, c.opacity);
            DrawList wrapped;
            spun(object_spin(gr->float_), r, std::move(items), wrapped);
            c.out.push_back(Graphic{gr->alt, std::move(wrapped), gr->graphic->kind});
        } else if (o->is<obj::Equation>()) {
            // Equations are laid out beforehand and found by the index of their object in the
            // paragraph.
            for (const auto& [index, ml] : c.pl.extras().maths)
                if (index == cl.kind.object) equation(ml->items, c.opt.screen, c.out, x, baseline, c.opacity);
        }
    }
}

void enclosures(const Ctx& c, const PLine& ln, float baseline) {
    for (const auto& [k, e] : c.pl.extras().enclosures) {
        // The list covers the whole paragraph, so entries on other lines are passed over.
        if (k < ln.c0 || k >= ln.c1 || k >= c.pl.clusters.size()) continue;
        auto pos = cl_pos(c, ln, k);
        std::uint32_t st = c.pl.clusters[k].style;
        if (!pos || st >= c.pl.styles.size()) continue;
        const StyleRun& s = c.pl.styles[st];
        // An outline without fill, in the text's colour or black, placed relative to its cluster
        // and raised with the run.
        c.out.push_back(Shape{{},
                              std::nullopt,
                              std::nullopt,
                              s.rc->color.rgb.value_or(kBlack),
                              clean({c.px + pos->first + e.x, baseline - s.shift - e.top, e.w, e.h}),
                              e.stroke,
                              e.kind,
                              std::nullopt});
    }
}

// Draws the small text set above its base cluster. The glyphs hang on the base's left edge and on
// a baseline raised from the base's own, so they follow the base wherever the line puts it.
void rubies(const Ctx& c, const PLine& ln, float baseline) {
    for (const auto& rb : c.pl.extras().rubies) {
        std::size_t k = rb.cluster;
        if (k < ln.c0 || k >= ln.c1 || k >= c.pl.clusters.size()) continue;
        std::uint32_t bst = c.pl.clusters[k].style;
        auto pos = cl_pos(c, ln, k);
        if (bst >= c.pl.styles.size() || !pos) continue;
        if (!c.opt.markup && c.pl.styles[bst].rc->del) continue;
        float ox = c.px + pos->first, oy = baseline - c.pl.styles[bst].shift - rb.raise;
        for (std::size_t i = 0; i < rb.glyphs.size();) {
            std::uint32_t st = rb.glyphs[i].first;
            // Glyphs of one style become one run, as a run can hold only one face and size.
            std::size_t j = i;
            while (j < rb.glyphs.size() && rb.glyphs[j].first == st) ++j;
            if (st < c.pl.styles.size()) {
                const StyleRun& s = c.pl.styles[st];
                Glyphs g;
                for (std::size_t q = i; q < j; ++q)
                    g.glyphs.push_back(
                        {rb.glyphs[q].second.gid, ox + rb.glyphs[q].second.dx, oy - rb.glyphs[q].second.dy});
                g.text = rb.text;
                // Each run carries the whole ruby text, and the ranges tell which part its glyphs
                // show. They are copied only when there is one for each glyph; a run without
                // ranges is still valid.
                if (rb.ranges.size() == rb.glyphs.size()) g.ranges.assign(rb.ranges.begin() + i, rb.ranges.begin() + j);
                g.face = font_ref(s.face);
                g.size = s.size;
                g.opacity = c.opacity;
                g.bold = s.synth_bold;
                g.italic = s.synth_italic;
                g.bg = background_of(*s.rc);
                g.color = text_colour(*s.rc);
                c.out.push_back(std::move(g));
            }
            i = j;
        }
    }
}

std::string_view section_label(doc::section::SectionStart s) {
    using S = doc::section::SectionStart;
    switch (s) {
    case S::continuous:
        return "Section Break (Continuous)";
    case S::evenPage:
        return "Section Break (Even Page)";
    case S::oddPage:
        return "Section Break (Odd Page)";
    case S::nextColumn:
        return "Section Break (Next Column)";
    // Any other start, the ordinary next page included, gets this label.
    default:
        return "Section Break (Next Page)";
    }
}

void marks(const Ctx& c, doc::StoryRef story, const doc::Path& path, const PLine& ln, float baseline) {
    // Show all draws every mark, as if the four switches were on.
    const FormattingMarks fm = c.opt.show_all ? FormattingMarks{true, true, true, true} : c.opt.marks;
    if (!(fm.tabs || fm.spaces || fm.paragraphs || fm.hidden)) return;
    // The size for the paragraph mark, also used where a cluster's style is out of range; 11 pt
    // when the paragraph has no styles.
    const float para_size = c.pl.styles.empty() ? 11.0f : c.pl.styles[0].size;
    for (std::size_t k = ln.c0; k < ln.c1 && k < c.pl.clusters.size(); ++k) {
        const Cluster& cl = line_cluster(c, k);
        auto pos = cl_pos(c, ln, k);
        float x0 = c.px + (pos ? pos->first : 0.0f), x1 = c.px + (pos ? pos->second : 0.0f);
        float size = cl.style < c.pl.styles.size() ? c.pl.styles[cl.style].size : para_size;
        switch (cl.kind.tag) {
        case ClKind::Space:
            if (fm.spaces)
                c.out.push_back(
                    Mark{U'\u00B7', std::nullopt, (x0 + x1) / 2 - 0.12f * size, baseline - 0.08f * size, size});
            break;
        case ClKind::Tab:
            // The arrow is roughly centred in the tab but never starts left of it: at 10 pt, a tab
            // 10 wide indents it by 2, and a tab 4 wide by 0. It points the way the line reads.
            if (fm.tabs)
                c.out.push_back(Mark{ln.rtl ? U'\u2190' : U'\u2192', std::nullopt,
                                     x0 + std::max(0.0f, (x1 - x0) / 2 - 0.3f * size), baseline, size});
            break;
        case ClKind::LineBreak:
            if (fm.paragraphs) c.out.push_back(Mark{U'\u21B5', std::nullopt, x0 + 1, baseline, size});
            break;
        case ClKind::PageBreak:
        case ClKind::ColumnBreak:
            if (fm.paragraphs) {
                // A dotted rule runs from the break to the line's right edge, a little above the
                // baseline.
                float yy = baseline - 0.3f * size;
                c.out.push_back(
                    Line{std::nullopt, x0 + 2, yy, c.px + ln.right, yy, 0.5f, c.opacity, LineStyle::dotted, kMarkGrey});
                c.out.push_back(Mark{cl.kind.tag == ClKind::PageBreak ? U'\u2913' : U'\u21E5', std::nullopt, x0 + 1,
                                     baseline, size});
            }
            break;
        default:
            break;
        }
    }
    // The rest concerns the end of the paragraph, so only its last line gets a paragraph mark or
    // section label.
    if (!fm.paragraphs || ln.end != para::LineEnd::Para) return;
    float h = ln.hyphen() ? ln.hyphen()->width : 0;
    float edge;
    if (!ln.extras().vis.empty()) {
        const auto& e = ln.extras().vis.back();
        edge = e.level % 2 ? e.x - h : e.x + e.w + h;
        // The last cluster in the text need not be the outermost on the line. The mark must clear
        // them all, so the edge moves to the far left of a right-to-left line and to the far right
        // of any other.
        for (const auto& v : ln.extras().vis) edge = ln.rtl ? std::min(edge, v.x) : std::max(edge, v.x + v.w);
    } else {
        edge = ln.xs.empty() ? ln.left : ln.xs.back();
    }
    edge += c.px;
    // On a right-to-left line the mark is drawn from further left, leaving 0.6 of its size as room
    // before the text.
    float mx = ln.rtl ? edge - 1 - 0.6f * para_size : edge + 1;
    std::optional<Rgb> colour;
    const auto& mo = c.opt.markup_options;
    if (c.opt.markup && mo.insertionsDeletions && c.p) {
        // A tracked paragraph mark takes the colour of its revision, with deletion before
        // insertion as for text. Without one the colour stays empty and the renderer uses its
        // accent colour.
        if (c.p->mark->del)
            colour = revision_colour(c, c.p->mark->del, mo.deleteColor);
        else if (c.p->mark->ins)
            colour = revision_colour(c, c.p->mark->ins, mo.insertColor);
    }
    // A section break ends the paragraph: its label names the start of the section after it.
    std::optional<std::string_view> lab;
    if (story.is_body() && path.ix.size() == 1 && c.p && c.p->section) {
        auto secs = c.doc.sections();
        // Stops before the last section, which has none after it. If the paragraph closes section
        // 0, the label names how section 1 starts.
        for (std::size_t i = 0; i + 1 < secs.size(); ++i)
            if (secs[i].first == path.ix[0]) lab = section_label(secs[i + 1].second->start);
    }
    if (!lab) {
        c.out.push_back(Mark{U'\u00B6', colour, mx, baseline, para_size});
        return;
    }
    // The room left for the label: from just past the text to the line's far edge, on the side
    // where the line ends.
    float x0 = ln.rtl ? c.px + ln.left : edge + 2, x1 = ln.rtl ? edge - 2 : c.px + ln.right;
    // Four fifths of the text size, held between 6 and 11: 10 pt text gives 8, and 20 pt text
    // gives 11.
    float fs = std::min(11.0f, std::max(6.0f, 0.8f * para_size));
    float tw = mark_text_width(*lab, fs), pad = 0.4f * fs;
    // Too narrow for dotted rules on both sides, so the label stands alone at the start of the
    // room and may run past its end.
    if (tw + 4 * pad >= x1 - x0) {
        c.out.push_back(MarkText{std::string(*lab), x0, baseline, fs});
        return;
    }
    // Centres the label in the room: from 100 to 300 with a text 80 wide, it starts at 160. A pair
    // of dotted rules then fills each side, stopping a pad's width from the text.
    float yy = baseline - 0.3f * para_size, lx = (x0 + x1 - tw) / 2;
    for (float d : {-1.2f, 1.2f})
        c.out.push_back(
            Line{std::nullopt, x0, yy + d, lx - pad, yy + d, 0.5f, c.opacity, LineStyle::dotted, kMarkGrey});
    for (float d : {-1.2f, 1.2f})
        c.out.push_back(
            Line{std::nullopt, lx + tw + pad, yy + d, x1, yy + d, 0.5f, c.opacity, LineStyle::dotted, kMarkGrey});
    c.out.push_back(MarkText{std::string(*lab), lx, yy + 0.33f * fs, fs});
}

}  // namespace

// Numbers authors by their first appearance: revisions by A, B, A and C give C the number 2. An
// author without revisions gets 0, the same as the first one. The views point into the revisions
// and are used only during the call.
std::uint32_t author_index(const std::vector<doc::Revision>& revisions, std::string_view author) {
    std::vector<std::string_view> seen;
    for (const auto& r : revisions) {
        if (std::find(seen.begin(), seen.end(), r.author) != seen.end()) continue;
        if (r.author == author) return std::uint32_t(seen.size());
        seen.push_back(r.author);
    }
    return 0;
}

// Reduces border styles to those a Line can show: triple becomes double, dash-dot becomes dashed,
// and whatever has no match becomes solid.
LineStyle border_line_style(doc::props::BorderStyle style) {
    using B = doc::props::BorderStyle;
    switch (style) {
    case B::double_:
    case B::triple:
        return LineStyle::double_;
    case B::dotted:
        return LineStyle::dotted;
    case B::dashed:
    case B::dotDash:
        return LineStyle::dashed;
    case B::wave:
        return LineStyle::wavy;
    default:
        return LineStyle::solid;
    }
}

// Raises hairlines to a visible minimum, 0.25 pt or 1.5 for a thick border. NaN is tested apart
// because std::max with NaN as its first argument would return it.
float border_width(const doc::props::Border& b) {
    float lo = b.style == doc::props::BorderStyle::thick ? 1.5f : 0.25f;
    return std::isnan(b.width) ? lo : std::max(b.width, lo);
}

// The box is widened by the border's space on the left and right only: text from 10 to 50 with a
// space of 1 is boxed from 9 to 51, while top and bottom stay as given.
void char_box(const doc::props::Border& border, DrawList& out, float x0, float x1, float top, float bottom,
              float opacity) {
    const float s = border.space, w = border_width(border);
    const Rgb col = border.color.value_or(kBlack);
    const LineStyle st = border_line_style(border.style);
    out.push_back(Line{std::nullopt, x0 - s, top, x1 + s, top, w, opacity, st, col});
    out.push_back(Line{std::nullopt, x0 - s, bottom, x1 + s, bottom, w, opacity, st, col});
    out.push_back(Line{std::nullopt, x0 - s, top, x0 - s, bottom, w, opacity, st, col});
    out.push_back(Line{std::nullopt, x1 + s, top, x1 + s, bottom, w, opacity, st, col});
}

// An inline object in a raised or lowered run moves with the run: stood on the unshifted
// baseline, an equation picture lowered to meet the text's baseline covered the line above.
float object_shift(const ParaLayout& pl, const Cluster& cl) {
    if (cl.style >= pl.styles.size()) return 0;
    float s = pl.styles[cl.style].shift;
    return std::isfinite(s) ? s : 0.0f;
}

// Finds where an inline object is painted inside the room the line reserved for it. That room
// includes the margins for effects and, for a turned object, its whole bounding box, so both are
// undone here.
Rect inline_rect(const doc::para::InlineObject* object, float x, float baseline, float width, float height) {
    Rect box{x, baseline - height, width, height};
    const doc::para::Float* f = object ? object->float_() : nullptr;
    if (!f) return clean(box);
    auto ext = f->effect_extent();
    // The effect margins are taken off in the order left, top, right, bottom. Margins larger than
    // the room leave a size of 0, not a negative one.
    Rect r{x + ext[0], baseline - height + ext[1], std::max(width - ext[0] - ext[2], 0.0f),
           std::max(height - ext[1] - ext[3], 0.0f)};
    if (f->rot != 0) {
        namespace obj = doc::para::obj;
        float fw = 0, fh = 0;
        if (const auto* a = object->as<obj::Image>())
            fw = a->w, fh = a->h;
        else if (const auto* b = object->as<obj::Graphic>())
            fw = b->w, fh = b->h;
        else if (const auto* c = object->as<obj::Shape>())
            fw = c->w, fh = c->h;
        else if (const auto* d = object->as<obj::Group>())
            fw = d->w, fh = d->h;
        // Held between 1 and 4000, so that a missing, zero or infinite size cannot spoil the scale
        // below.
        fw = std::isfinite(fw) ? std::clamp(fw, 1.0f, 4000.0f) : 1.0f;
        fh = std::isfinite(fh) ? std::clamp(fh, 1.0f, 4000.0f) : 1.0f;
        float a = geom::Spin(f->rot).deg * 0.017453292519943295f;
        // The width of the turned object's bounding box. Its ratio to the reserved width gives the
        // scale for the unturned sides, and the result is centred in the room. A picture of 100 by
        // 50 turned by 90 degrees reserves 50 by 100; here b is 50, the scale is 1, and the
        // rectangle is 100 by 50, reaching 25 past the room on the left and right.
        float b = std::abs(std::cos(a)) * fw + std::abs(std::sin(a)) * fh;
        float k = b > 0 ? r.w / b : 1;
        float nw = fw * k, nh = fh * k;
        r = Rect{r.x + (r.w - nw) / 2, r.y + (r.h - nh) / 2, nw, nh};
    }
    return clean(r);
}

namespace {

// Places one item of a formula on the page. Formula coordinates count upwards from the baseline
// while the page counts downwards, so each y is subtracted.
void equation_item(const math::MItem& item, bool screen, DrawList& out, float x, float baseline, float opacity) {
    if (const auto* g = std::get_if<math::Glyphs>(&item)) {
        Glyphs run;
        for (const auto& gl : g->glyphs) run.glyphs.push_back({gl.id, x + gl.x, baseline - gl.y});
        run.text = g->text;
        run.face = font_ref(g->face);
        run.size = g->size;
        run.opacity = opacity;
        run.bold = g->synth_bold;
        run.italic = g->synth_italic;
        run.color = g->color;
        out.push_back(std::move(run));
    } else if (const auto* r = std::get_if<math::Rect>(&item)) {
        // A formula's rectangle is given by its lower edge, while the page wants the upper one: y
        // 2 and height 5 on a baseline at 100 give a top of 93.
        out.push_back(Fill{clean({x + r->x, baseline - r->y - r->h, r->w, r->h}), opacity, r->color, false});
    } else if (const auto* l = std::get_if<math::Line>(&item)) {
        out.push_back(Line{std::nullopt, x + l->x0, baseline - l->y0, x + l->x1, baseline - l->y1, l->width, opacity,
                           l->dotted ? LineStyle::dotted : LineStyle::solid, l->color});
    } else if (const auto* s = std::get_if<math::ScreenOnly>(&item)) {
        // The editing view's own marks: drawn on the screen, left out of printing and export.
        if (screen && s->item) equation_item(*s->item, screen, out, x, baseline, opacity);
    }
}

}  // namespace

void equation(const std::vector<math::MItem>& items, bool screen, DrawList& out, float x, float baseline,
              float opacity) {
    for (const auto& item : items) equation_item(item, screen, out, x, baseline, opacity);
}

// Adds up plain glyph advances without kerning, which is enough for placing labels. Without the
// face the width is 0, and the caller then lays the label out as if it took no room.
float mark_text_width(std::string_view text, float size) {
    if (text.empty()) return 0;
    auto face = fonts::word::resolve("Source Sans 3", false, false).face;
    if (!face) return 0;
    double w = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        w += face->advance(face->glyph_for(d.cp));
        i += std::max<std::size_t>(d.len, 1);
    }
    return float(w * size / std::max(face->units_per_em, 1.0));
}

void lines(const doc::Document& document, doc::StoryRef story, const doc::Path& path, const para::ParaLayout& pl,
           std::size_t l0, float x, float y, float opacity, std::size_t l1, const DisplayOptions& options,
           DrawList& out, bool with_objects) {
    if (l0 >= pl.lines.size()) return;
    // Lines from l0 up to but not including l1 are drawn. An end past the paragraph is cut, and
    // one before l0 draws nothing.
    l1 = std::min(std::max(l1, l0), pl.lines.size());
    const doc::para::Paragraph* p = document.para(story, path);
    // The room of the line lists that the last call on this thread left (a call for a text box
    // inside finds them taken and makes its own). Making them afresh for every call costs about
    // 8 % of the display lists' time (bug65649.docx: 19.5 ms a pass over its pages against 18).
    thread_local std::vector<float> kept_xs;
    thread_local std::vector<Cluster> kept_cls;
    thread_local std::vector<para::Glyph> kept_gls;
    Ctx c{document,
          p,
          pl,
          options,
          finite_or_zero(x),
          finite_or_zero(y),
          opacity,
          out,
          options.markup && options.markup_options.insertionsDeletions,
          with_objects,
          std::move(kept_xs),
          std::move(kept_cls),
          0,
          nullptr,
          std::any_of(pl.styles.begin(), pl.styles.end(),
                      [](const StyleRun& s) { return s.rc->highlight || s.rc->shading || s.rc->border; }),
          std::move(kept_gls)};
    // y is where the first drawn line goes, not the paragraph's top. If drawing starts at a line
    // with top 60 and y is 40, a following line with top 72 lands at 52.
    const float top0 = pl.lines[l0].top;
    // Worked out once for the paragraph, as it searches the whole text; each line then picks the
    // ranges that touch it.
    const std::vector<std::pair<std::size_t, std::size_t>> commented = comment_ranges(c);
    for (std::size_t li = l0; li < l1; ++li) {
        const PLine& ln = pl.lines[li];
        c.c0 = ln.c0;
        c.vis = ln.extras().vis.empty() ? nullptr : &ln.extras().vis;
        const std::size_t end = std::min<std::size_t>(ln.c1, pl.clusters.size());
        // A line whose clusters lie past the paragraph's list gets an empty block, and the loops
        // over its clusters then have nothing to read.
        c.cls.resize(end > ln.c0 ? end - ln.c0 : 0);
        // Read in a block, each straight into its place: a record read beside and copied waits
        // for its stores.
        if (end > ln.c0) pl.clusters.read_into(ln.c0, end, c.cls.data());
        // The edges from the clusters just read, into the room of the last line's.
        if (!ln.xs.all_into(c.cls, c.xs)) c.xs = ln.xs.all(pl.clusters, ln.c0);
        // The glyphs the clusters name, when they lie together (as the clusters' of a line do
        // but for a few pictures or marks).
        {
            std::size_t lo = std::numeric_limits<std::size_t>::max(), hi = 0, count = 0;
            const std::size_t glyphs = pl.glyphs.size();
            for (const Cluster& cl : c.cls)
                if (cl.g1 > cl.g0 && cl.g1 <= glyphs) {
                    lo = std::min<std::size_t>(lo, cl.g0);
                    hi = std::max<std::size_t>(hi, cl.g1);
                    count += cl.g1 - cl.g0;
                }
            // Emptied even when nothing is read in, since glyph_at would otherwise answer with the
            // previous line's glyphs.
            c.gls.clear();
            c.g0 = 0;
            // Reads the block only when the span is not much wider than the glyphs in it. Fifty
            // glyphs may spread over at most 164 places; beyond that they are read one at a time,
            // so that one far-off glyph does not pull in most of the paragraph.
            if (hi > lo && hi - lo <= 2 * count + 64) {
                c.gls.resize(hi - lo);
                pl.glyphs.read_into(lo, hi, c.gls.data());
                c.g0 = lo;
            }
        }
        const float top = finite_or_zero(c.py + (ln.top - top0));
        // Taken from the cleaned top, so the baseline keeps its distance to the line's shading.
        const float baseline = finite_or_zero(top + (ln.baseline - ln.top));
        // The fills have to precede the text, or they would cover it. Comment shading comes first
        // of all, so a highlight hides it.
        comment_shading(c, commented, li, ln, top);
        backgrounds(c, ln, top, ln.height);
        label(c, li, baseline);
        hyphen(c, ln, baseline);
        text_runs(c, ln, baseline);
        proofing(c, li, ln, baseline);
        leaders(c, ln, baseline);
        objects(c, ln, baseline);
        enclosures(c, ln, baseline);
        rubies(c, ln, baseline);
        marks(c, story, path, ln, baseline);
    }
    // The room of a very long line is not kept.
    constexpr std::size_t kKept = std::size_t{1} << 12;
    // Buffers with room for more than 4096 entries are freed with the context, and the next call
    // on this thread begins with an empty one.
    if (c.cls.capacity() <= kKept) kept_cls = std::move(c.cls);
    if (c.xs.capacity() <= kKept) kept_xs = std::move(c.xs);
    if (c.gls.capacity() <= kKept) kept_gls = std::move(c.gls);
}

}  // namespace quirewell::layout::display
