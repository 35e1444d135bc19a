/*
 * Turns the path texts of the icon table into polylines, finds icons by words and paints one into
 * a square picture. A text is cut into tokens, and parse_path flattens its curves, arcs, circles
 * and rectangles into pieces made of straight lines. The pieces of the whole table are parsed
 * once, on first use, and shared by later calls. Rendering turns them into display paths and
 * paints these in horizontal bands into one pixel buffer.
 */
#include "render/icon_lib/icon_lib.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/text/unicode.hpp"
#include "render/draw.hpp"
#include "render/render.hpp"
#include "render/render_internal.hpp"

namespace quirewell::render::icon_lib {
namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

// Splits a path text into command letters and numbers, with white space and commas as optional
// separators. A sign can only start a number, so "M3-4" gives M, 3 and -4. Exponents are not read,
// since a letter is taken as a command.
std::expected<std::vector<Tok>, RenderError> tokens(std::string_view t) {
    std::vector<Tok> out;
    for (std::size_t i = 0; i < t.size();) {
        unsigned char b = t[i];
        // Decode one character for the white-space test.
        const auto [c, n] = base::utf8::decode(t, i);
        if (base::is_white_space(c) || c == U',') {
            i += n;
            continue;
        }
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out.push_back(Cmd{char(b)});
            ++i;
            continue;
        }
        // The first character is taken whatever it is, which admits a sign or a leading dot. Any
        // other stray character lands in the number and is reported whole by the error below.
        std::size_t j = i + n;
        while (j < t.size() && ((t[j] >= '0' && t[j] <= '9') || t[j] == '.')) ++j;
        std::string_view num = t.substr(i, j - i);
        std::string_view digits = num;
        if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
        float v = 0;
        // from_chars accepts a minus but no plus, hence the plus removed above. It must also use
        // up the whole text: "1.2.3" stops at the second dot and is refused.
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed);
        if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(v) ||
            (digits[0] == '-' && num[0] == '+'))
            return std::unexpected(fmt::format("bad number \"{}\"", num));
        out.push_back(Num{v});
        i = j;
    }
    return out;
}

// How many numbers a command takes, or -1 for an unknown letter. Lower-case letters are unknown
// too, so coordinates are always absolute.
int arity(char c) {
    switch (c) {
    case 'M':
    case 'L':
        return 2;
    case 'Q':
        return 4;
    case 'C':
        return 6;
    case 'A':
        return 5;
    case 'O':
        return 3;
    case 'R':
        return 5;
    case 'Z':
        return 0;
    default:
        return -1;
    }
}

// The pieces of one path text.
std::expected<std::vector<Piece>, RenderError> parse_path(std::string_view text) {
    const std::vector<Tok> ts = QW_TRY(tokens(text));
    std::vector<Piece> out;
    std::vector<std::pair<float, float>> cur;
    // Ends the line being built. A lone point draws nothing and is dropped, and an empty line is
    // ignored, so this may be called at any time.
    auto finish = [&](bool closed) {
        if (cur.size() >= 2) out.push_back(Piece{cur, closed, false});
        cur.clear();
    };
    char last = 0;  // the command that numbers repeat
    for (std::size_t i = 0; i < ts.size();) {
        char c;
        if (const Cmd* cmd = std::get_if<Cmd>(&ts[i])) {
            c = cmd->letter;
            if (arity(c) < 0) return std::unexpected(fmt::format("unknown command '{}'", c));
            ++i;
        } else {
            // Further pairs after M continue as lines: "M 1 2 3 4" moves to (1, 2) and draws to
            // (3, 4). A, O, R and Z do not repeat, and a text cannot begin with a number.
            if (last == 'M')
                c = 'L';
            else if (last == 'L' || last == 'Q' || last == 'C')
                c = last;
            else
                return std::unexpected("number without a command");
        }
        const int n = arity(c);
        float a[6] = {};
        for (int k = 0; k < n; ++k) {
            const Num* num = i + k < ts.size() ? std::get_if<Num>(&ts[i + k]) : nullptr;
            if (!num) return std::unexpected(fmt::format("{} needs {} numbers", c, n));
            a[k] = num->value;
        }
        i += std::size_t(n);
        last = c;
        switch (c) {
        case 'M':
            finish(false);
            cur.push_back({a[0], a[1]});
            break;
        case 'L':
        case 'Q':
        case 'C': {
            // Z, O and R leave no current point, so a new M or A must come before the next L, Q or
            // C.
            if (cur.empty()) return std::unexpected(fmt::format("{} without a current point", c));
            // Copied rather than referenced, because the push_back calls below may move the
            // points.
            auto [x0, y0] = cur.back();
            if (c == 'L') {
                cur.push_back({a[0], a[1]});
            } else if (c == 'Q') {
                // Starts at 1, as the current point is already in the line; the last step has u =
                // 0 and lands on the end point. From (0, 0) with control (12, 24) and end (24, 0),
                // step 6 gives (12, 12).
                for (int k = 1; k <= 12; ++k) {
                    float t = k / 12.0f, u = 1 - t;
                    cur.push_back(
                        {u * u * x0 + 2 * u * t * a[0] + t * t * a[2], u * u * y0 + 2 * u * t * a[1] + t * t * a[3]});
                }
            } else {
                for (int k = 1; k <= 16; ++k) {
                    float t = k / 16.0f, u = 1 - t;
                    cur.push_back({u * u * u * x0 + 3 * u * u * t * a[0] + 3 * u * t * t * a[2] + t * t * t * a[4],
                                   u * u * u * y0 + 3 * u * u * t * a[1] + 3 * u * t * t * a[3] + t * t * t * a[5]});
                }
            }
            break;
        }
        // Centre, radius, then start and end angle in degrees. The first arc point is joined to an
        // open line by a straight segment, or starts a new line if there is none.
        case 'A': {
            float s = a[4] - a[3];
            if (!(a[2] > 0) || std::abs(s) > 720) return std::unexpected("bad arc");
            // One step for each 7.5 degrees or part of it: a sweep of 90 gives 12 steps and 13
            // points. The limit of 720 degrees above keeps this to 96 steps.
            int steps = std::max(int(std::ceil(std::abs(s) / 7.5f)), 2);
            for (int k = 0; k <= steps; ++k) {
                float th = (a[3] + k * s / steps) * kDeg;
                cur.push_back({a[0] + a[2] * std::cos(th), a[1] + a[2] * std::sin(th)});
            }
            break;
        }
        case 'O': {
            finish(false);
            if (!(a[2] > 0)) return std::unexpected("bad circle");
            Piece p;
            // 48 steps of 7.5 degrees make the full turn; the point at 360 is left out because
            // closing the piece returns to the first.
            for (int k = 0; k < 48; ++k) {
                float th = k * 7.5f * kDeg;
                p.points.push_back({a[0] + a[2] * std::cos(th), a[1] + a[2] * std::sin(th)});
            }
            p.closed = true;
            out.push_back(std::move(p));
            break;
        }
        case 'R': {
            finish(false);
            float x = a[0], y = a[1], w = a[2], h = a[3];
            if (!(w > 0) || !(h > 0)) return std::unexpected("bad rectangle");
            // Half the shorter side is the largest radius that fits: 10 on a 6 by 4 rectangle
            // becomes 2.
            float r = std::min(std::max(a[4], 0.0f), std::min(w, h) / 2);
            const std::pair<float, float> centres[4] = {
                {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
            const float starts[4] = {-90, 0, 90, 180};
            Piece p;
            for (int q = 0; q < 4; ++q)
                for (int k = 0; k < 7; ++k) {
                    float th = (starts[q] + 15.0f * k) * kDeg;
                    std::pair<float, float> pt{centres[q].first + r * std::cos(th),
                                               centres[q].second + r * std::sin(th)};
                    // Drops repeated points. With a radius of 0 the seven points of a corner
                    // coincide, leaving four points in all.
                    if (p.points.empty() || p.points.back() != pt) p.points.push_back(pt);
                }
            p.closed = true;
            out.push_back(std::move(p));
            break;
        }
        case 'Z':
            finish(true);
            break;
        }
    }
    // A line still open at the end of the text is kept without being closed.
    finish(false);
    return out;
}

}  // namespace

// Parses the icon's paths in order and stops at the first bad one, putting the icon's id before
// the message.
std::expected<std::vector<Piece>, RenderError> Icon::parse() const {
    std::vector<Piece> all;
    for (const auto& [fill, text] : paths) {
        auto pieces = parse_path(text);
        if (!pieces) return std::unexpected(fmt::format("{}: {}", id, pieces.error().message()));
        for (auto& p : *pieces) {
            p.fill = fill;
            p.closed = p.closed || fill;
            all.push_back(std::move(p));
        }
    }
    return all;
}

// Looks the icon up by id, so a copy of a table entry works as well; an id not in the table gives
// an empty list. The returned reference stays valid for the rest of the program.
const std::vector<Piece>& Icon::pieces() const {
    static const std::vector<std::vector<Piece>> all = [] {
        std::vector<std::vector<Piece>> v;
        for (const auto& icon : ICONS) {
            auto p = icon.parse();
            if (!p) QW_LOG_ERROR("quirewell_render::icon_lib", "icon library: {}", p.error().message());
            // A failed icon still adds an empty entry, because the lookup below relies on this
            // list having the same indices as ICONS.
            v.push_back(p ? std::move(*p) : std::vector<Piece>{});
        }
        return v;
    }();
    static const std::vector<Piece> none;
    for (std::size_t i = 0; i < ICONS.size(); ++i)
        if (ICONS[i].id == id) return all[i];
    return none;
}

// Each word must occur somewhere in the id, label, category name or keywords, but different words
// may match in different places. A query without words matches every icon of the category, or the
// whole table. Ids and keywords are compared as stored, so only their lower-case letters can
// match. Results keep the table's order.
std::vector<const Icon*> search(std::string_view query, std::optional<Category> category) {
    // Words are cut at any white space, a no-break or an ideographic space included.
    std::vector<std::string> words;
    std::size_t begin = 0;
    // Runs one step past the last character so that the final word is ended as well; the i > begin
    // test drops the empty words between adjacent spaces.
    for (std::size_t i = 0; i <= query.size();) {
        const base::utf8::Decoded d = i < query.size() ? base::utf8::decode(query, i) : base::utf8::Decoded{};
        const char32_t c = d.cp;
        const std::size_t n = d.len;
        if (i == query.size() || base::is_white_space(c)) {
            if (i > begin) words.push_back(doc::unicode::to_lower(query.substr(begin, i - begin)));
            if (i == query.size()) break;
            i += std::max<std::size_t>(n, 1);
            begin = i;
        } else {
            i += std::max<std::size_t>(n, 1);
        }
    }
    std::vector<const Icon*> out;
    for (const auto& icon : ICONS) {
        if (category && icon.category != *category) continue;
        const std::string label = base::ascii_lower(icon.label);
        const std::string cat = base::ascii_lower(kCategoryNames[std::size_t(icon.category)]);
        bool all = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
            if (icon.id.find(w) != std::string_view::npos || label.find(w) != std::string::npos ||
                cat.find(w) != std::string::npos)
                return true;
            return std::any_of(icon.keywords.begin(), icon.keywords.end(),
                               [&](std::string_view k) { return k.find(w) != std::string_view::npos; });
        });
        if (all) out.push_back(&icon);
    }
    return out;
}

// Paints an icon in one colour on a transparent square, with the side held between 8 and 4096
// pixels. An icon without pieces gives an empty picture.
Rendered render(const Icon& icon, std::uint32_t size, Rgb colour) {
    const std::uint32_t e = std::clamp<std::uint32_t>(size, 8, 4096);
    layout::display::DrawList items;
    for (const auto& p : icon.pieces()) {
        layout::display::Path path;
        for (std::size_t i = 0; i < p.points.size(); ++i) {
            auto [x, y] = p.points[i];
            if (i == 0)
                path.segs.push_back(doc::graphic::PathMove{x, y});
            else
                path.segs.push_back(doc::graphic::PathLine{x, y});
        }
        if (p.closed) path.segs.push_back(doc::graphic::PathClose{});
        if (p.fill)
            path.fill = colour;
        else
            path.stroke = colour;
        path.width = 2;
        items.push_back(std::move(path));
    }
    static const doc::Document empty;
    std::vector<std::uint32_t> px(std::size_t(e) * e, 0);
    // Icons are drawn on a 24-unit grid: at 48 pixels the scale is 2 and the 2-unit stroke becomes
    // 4 pixels wide.
    const Affine view = Affine::scale(e / 24.0, e / 24.0);
    // Painted as a page is, its rows in bands over the workers of the call.
    paint_in_bands(e, worker_count(std::thread::hardware_concurrency()), [&](std::uint32_t y0, std::uint32_t y1) {
        Painter painter(px.data() + std::size_t(y0) * e, int(e), int(y1 - y0), int(e * 4));
        // Moves the picture up by y0 pixels, so that row y0 of the whole falls on the first row of
        // this band.
        const Affine band_view = Affine::translate(0, -double(y0)) * view;
        const Area visible = visible_area(view, e, e);
        for (const auto& item : items) painter.draw(empty, item, band_view, visible, RenderOptions{});
        // Finishes this band's drawing before to_rendered reads the buffer.
        painter.flush();
    });
    return to_rendered(px, e, e);
}

}  // namespace quirewell::render::icon_lib
