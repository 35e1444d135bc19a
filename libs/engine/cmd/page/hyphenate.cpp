// Manual hyphenation: walks the laid-out body for the next word at the start of a line that
// could have been hyphenated onto the end of the line before. It changes nothing; a client steps
// through the document by passing a position after the word it handled as "from".
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "proof/proof.hpp"

namespace quirewell::engine::cmd::page {

namespace detail {
// The character indices at which a word may be hyphenated, ascending.
using HyphenPoints = std::function<std::vector<std::size_t>(std::string_view word)>;
Json next_hyphenation(Session& s, const doc::Pos& from, const HyphenPoints& points);
}  // namespace detail

namespace {

using detail::HyphenPoints;

namespace utf8 = base::utf8;
using layout::para::Line;
using layout::para::ParaLayout;

bool word_char(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == U'\'' || c == U'\u2019') return true;
    return c >= 0xAA && doc::unicode::is_alphabetic(c);
}

bool capital(char32_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c < 0x80) return false;
    std::string lower;
    doc::unicode::append_lower(lower, c);
    return lower != utf8::encode(c);
}

// Where the content of a line ends: the far edge of its last cluster in visual order.
float content_end(const Line& line) {
    if (!line.extras().vis.empty()) {
        const auto& last = line.extras().vis.back();
        return (last.level & 1) ? last.x : last.x + last.w;
    }
    return line.xs.empty() ? line.left : line.xs.back();
}

// The x of an offset on line `li`, when the offset lies on that line.
std::optional<float> x_on(const ParaLayout& pl, std::size_t li, std::size_t off) {
    const Line& l = pl.lines[li];
    if (off < l.start || off > l.stop) return std::nullopt;
    return pl.x_of(li, off);
}

struct Candidate {
    doc::Pos pos;
    std::string word;
    std::vector<std::size_t> points;
    std::size_t suggest = 0;
};

class Scan {
public:
    Scan(const Session& s, const doc::Pos& from, const HyphenPoints& points) : s_(s), from_(from), points_(points) {}

    void item(const layout::Placed& placed) {
        if (const auto* clip = placed.get<layout::placed::Clip>()) {
            for (const auto& child : clip->items) item(child);
            return;
        }
        const auto* lines = placed.get<layout::placed::Lines>();
        if (!lines || !lines->story.is_body() || lines->path.size() % 3 != 1) return;
        const doc::para::Paragraph* para = s_.doc.para(lines->story, lines->path);
        if (!para) return;
        const ParaLayout& pl = *lines->para;
        for (std::size_t i = std::max<std::size_t>(lines->l0, 1); i < lines->l1 && i < pl.lines.size(); ++i)
            line(*para, pl, lines->path, i);
    }

    std::optional<Candidate> best;

private:
    void line(const doc::para::Paragraph& para, const ParaLayout& pl, const doc::Path& path, std::size_t i) {
        const Line& before = pl.lines[i - 1];
        // Only a line that wrapped could have taken part of the next word; one that ends with a
        // hyphen already took it, one that ends with a break never could.
        if (before.hyphen() || before.end != layout::para::LineEnd::Wrap) return;
        const Line& here = pl.lines[i];
        const doc::Pos at{doc::StoryRef::Body(), path, here.start};
        if (at < from_ || (best && !(at < best->pos))) return;
        const std::string_view text = para.text;
        if (here.start >= text.size() || !utf8::is_boundary(text, here.start)) return;

        std::size_t end = here.start, chars = 0;
        bool caps = true;
        while (end < text.size()) {
            const auto d = utf8::decode(text, end);
            if (!word_char(d.cp)) break;
            caps = caps && capital(d.cp);
            end += d.len;
            ++chars;
        }
        if (chars < 5) return;
        if (end < text.size() && utf8::decode(text, end).cp == U'\u00AD') return;
        if (caps && !s_.doc.settings.hyphenateCaps) return;
        const std::string word(text.substr(here.start, end - here.start));
        std::vector<std::size_t> points = points_(word);
        if (points.empty()) return;

        const float room = before.right - content_end(before);
        const auto x0 = x_on(pl, i, here.start);
        const std::size_t first_len = utf8::decode(text, here.start).len;
        const auto x1 = x_on(pl, i, here.start + first_len);
        const float hyphen = x0 && x1 ? 0.6f * std::fabs(*x1 - *x0) : 6.0f;
        std::optional<std::size_t> suggest;
        for (std::size_t p : points) {
            std::size_t off = here.start;
            for (std::size_t k = 0; k < p && off < end; ++k) off += utf8::decode(text, off).len;
            const auto xp = x_on(pl, i, off);
            if (x0 && xp && std::fabs(*xp - *x0) + hyphen <= room && (!suggest || p > *suggest)) suggest = p;
        }
        if (!suggest) return;
        best = Candidate{at, word, std::move(points), *suggest};
    }

    const Session& s_;
    doc::Pos from_;
    const HyphenPoints& points_;
};

}  // namespace

// The scan with the given hyphenation points: the first word at or after `from` that begins a
// line of a body paragraph and could have been hyphenated at the end of the line before, with
// its points and the largest point that fits there; {"done": true} without one.
Json detail::next_hyphenation(Session& s, const doc::Pos& from, const HyphenPoints& points) {
    Scan scan(s, from, points);
    {
        const std::shared_ptr<const layout::DocLayout> laid = s.layout();
        if (laid)
            for (const auto& page : laid->pages)
                for (const auto& placed : page.items) scan.item(placed);
    }
    if (!scan.best) return Json{{"done", true}};
    const Candidate& c = *scan.best;
    return Json{{"zuva", c.word}, {"pos", pos_json(c.pos)}, {"points", c.points}, {"suggest", c.suggest}};
}

CmdResult manual_hyphenation(Session& s, const Json& args) {
    doc::Pos from = s.selection.ordered().first;
    if (const Json* given = p::member(args, "from"); given && !given->is_null()) {
        const auto pos = parse_pos(*given);
        if (!pos) return std::unexpected(CmdError::bad_params("bad `from`"));
        from = *pos;
    }
    const proof::HyphenLimits settings{5, 2, 2, true};
    return detail::next_hyphenation(s, from, [&](std::string_view word) {
        return proof::hyphen_points_in(word, settings, proof::ProofLang::English);
    });
}

}  // namespace quirewell::engine::cmd::page
