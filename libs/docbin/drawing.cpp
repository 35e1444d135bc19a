/*
 * Turns the drawing records of a legacy document into model objects, each tied to the character
 * position where the text anchors it. The entry function first adds the text box stories to the
 * document as parts and records their ids, because the shapes built afterwards look their text up
 * in that map. It then reads one anchor table for the main text and one for the headers, finds
 * each anchor's shape by id, and builds either a single object or a group with its nested members
 * flattened. An anchor whose shape is known but yields no object is reported to the picture
 * collector as dropped. Sizes come out in points, and values read from the file are clamped before
 * they reach the model.
 */
#include "docbin/drawing.hpp"

#include <algorithm>
#include <cmath>

#include "docbin/media.hpp"

namespace quirewell::docbin::drawing {

namespace para = doc::para;

// The layout is n + 1 positions of 4 bytes followed by n elements of s bytes, so n is (size - 4) /
// (4 + s). With s = 22 and 56 bytes, n is 2: positions stand at 0, 4 and 8, elements at 12 and 34.
// The closing position is not returned. The element views point into `b`, which must outlive them.
std::vector<std::pair<std::uint32_t, ByteView>> plc(ByteView b, std::size_t s) {
    std::vector<std::pair<std::uint32_t, ByteView>> out;
    if (b.size() < 4) return out;
    const std::size_t n = (b.size() - 4) / (4 + s);
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 10'000); ++i) {
        // The offset uses the full n, not the capped count, since the elements begin after all the
        // positions.
        const std::size_t el = 4 * (n + 1) + s * i;
        if (!fits(b, 4 * i, 4) || !fits(b, el, s)) continue;
        out.emplace_back(le32(b, 4 * i), b.subspan(el, s));
    }
    return out;
}

namespace {
// An absent location and one that runs outside the table both give none, so callers treat a
// damaged table like a missing one.
std::optional<ByteView> located(ByteView table, std::optional<std::pair<std::uint32_t, std::uint32_t>> loc) {
    if (!loc || !fits(table, loc->first, loc->second)) return std::nullopt;
    return table.subspan(loc->first, loc->second);
}

// Infinity and NaN become 0, as std::clamp would let NaN through. The clamp comes before the
// narrowing, so the result fits a float.
float finite_clamp(double v, double lo, double hi) {
    if (!std::isfinite(v)) return 0;
    return static_cast<float>(std::clamp(v, lo, hi));
}
}  // namespace

// Gives the shape id, start and end of each text box, with positions counted from the start of the
// text box story.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> textbox_stories(
    ByteView table, std::optional<std::pair<std::uint32_t, std::uint32_t>> loc) {
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> out;
    const auto b = located(table, loc);
    if (!b) return out;
    std::uint32_t running = 0;
    for (std::size_t k = 0; const auto& [cp, el] : plc(*b, 22)) {
        // An entry ends where the next begins. For the last entry this reads the closing position,
        // which `plc` does not return.
        const std::size_t at = 4 * (k + 1);
        ++k;
        if (!fits(*b, at, 4)) continue;
        const std::uint32_t next = le32(*b, at);
        const std::uint32_t lid = le32(el, 14);
        // Empty ranges, zero ids and ranges starting before the end of the last one kept are
        // skipped, so no text lands in two boxes. With positions 0, 10, 5, 20 only 0 to 10 is
        // kept: 10 to 5 is empty, and 5 to 20 starts before 10.
        if (next > cp && lid != 0 && cp >= running) {
            out.emplace_back(lid, cp, next);
            running = next;
        }
    }
    return out;
}

// Builds one ungrouped object, trying a picture first, then art text, then a plain shape. None
// means there is nothing to place. `ctx.blips` must be set whenever a shape can carry a picture,
// as it is dereferenced unchecked.
std::optional<para::InlineObject> leaf(const Props& p, para::Float fl, const DrawContext& ctx, Pictures& pictures,
                                       float w, float h) {
    if (p.pib) {
        static const Source kNoStream;
        auto name = pictures.bse(*p.pib, *ctx.blips, ctx.zuva_document ? *ctx.zuva_document : kNoStream);
        // A picture that cannot be had ends the attempt here; it does not fall back to an empty
        // rectangle.
        if (!name) return std::nullopt;
        para::obj::Image img;
        img.media = std::move(*name);
        img.w = w;
        img.h = h;
        img.alt = p.description;
        img.float_ = std::move(fl);
        img.crop = p.crop;
        return para::InlineObject(std::move(img));
    }
    // A ZuvaArt shape draws its words as the shape: they stand in a text box of its size.
    if (!p.art_text.empty()) {
        // An unset fill flag counts as filled; just an explicit false drops the colour.
        const auto color = p.filled != std::optional<bool>(false) ? p.fill_color : std::nullopt;
        const auto id =
            ctx.add_text_box ? (*ctx.add_text_box)(art_words(p.art_text, p.art_font, color, w, h)) : std::nullopt;
        if (!id) return std::nullopt;
        auto s = art_box(*id, w, h);
        s.float_ = std::move(fl);
        return para::InlineObject(std::move(s));
    }
    std::optional<std::uint32_t> story;
    // A shape whose id has no recorded story is still drawn, without text.
    if (p.shape_type == 202 || p.has_text)
        if (auto it = ctx.text_boxes.find(p.spid); it != ctx.text_boxes.end()) story = it->second;
    using K = para::ShapeKind;
    K kind;
    switch (p.shape_type) {
    // Type 0 is refused only at this point, so a picture or art text saved with that type has
    // already been returned above.
    case 0:
        return std::nullopt;
    case 2:
        kind = K::roundedRectangle;
        break;
    case 3:
        kind = K::ellipse;
        break;
    case 4:
        kind = K::diamond;
        break;
    case 5:
        kind = K::triangle;
        break;
    case 6:
        kind = K::rightTriangle;
        break;
    case 12:
    case 187:
        kind = K::star;
        break;
    case 13:
    case 66:
    case 67:
    case 68:
    case 69:
        kind = K::arrow;
        break;
    case 20:
    case 32:
        kind = K::line;
        break;
    case 74:
        kind = K::heart;
        break;
    case 202:
        kind = K::textBox;
        break;
    default:
        // An unlisted type is kept as a box of the right size: a text box if it has a story,
        // otherwise a rectangle.
        kind = story ? K::textBox : K::rectangle;
        break;
    }
    para::obj::Shape s;
    s.kind = kind;
    s.w = w;
    s.h = h;
    auto rgb = [](const std::array<std::uint8_t, 3>& c) { return doc::props::Rgb{c[0], c[1], c[2]}; };
    // Lines never get a fill. Other shapes are white when no colour is given, unless the fill is
    // switched off.
    if (p.shape_type != 20 && p.shape_type != 32 && p.filled != std::optional<bool>(false))
        s.fill = p.fill_color ? rgb(*p.fill_color) : doc::props::Rgb{255, 255, 255};
    if (p.line != std::optional<bool>(false)) s.stroke = p.line_color ? rgb(*p.line_color) : doc::props::Rgb{0, 0, 0};
    // Line widths are stored at 12700 to the point, so 9525 gives 0.75, the same as the default.
    s.stroke_width = p.line_width ? std::min(static_cast<float>(*p.line_width) / 12700.0f, 100.0f) : 0.75f;
    s.float_ = std::move(fl);
    s.story = story;
    return para::InlineObject(std::move(s));
}

namespace {

// Maps a member's coordinates to those of the outermost group: the scale is applied first, then
// the offset, as x * sx + ox.
struct Transform {
    float ox = 0, oy = 0, sx = 1, sy = 1;
};

// Flattens nested groups into the one list `out`, carrying the combined transform down. As the
// list is shared by all levels, the limit of 1000 holds for the whole outer group.
void members_into(const std::vector<Node>& children, Transform tr, std::uint32_t depth, const DrawContext& ctx,
                  Pictures& pictures, std::vector<para::GroupChild>& out) {
    for (const Node& child : children) {
        if (out.size() >= 1000) return;
        const auto& a = child.props.child_anchor;
        if (!a) continue;
        // Subtracting in double keeps corners at opposite extremes from overflowing integer
        // arithmetic.
        const float aw = static_cast<float>(double((*a)[2]) - (*a)[0]);
        const float ah = static_cast<float>(double((*a)[3]) - (*a)[1]);
        const float l = static_cast<float>((*a)[0]), t = static_cast<float>((*a)[1]);
        if (!child.group) {
            // Reversed corners give a negative size, which becomes 0.
            const float w = std::max(finite_clamp(double(aw) * tr.sx, -1e7, 1e7), 0.0f);
            const float h = std::max(finite_clamp(double(ah) * tr.sy, -1e7, 1e7), 0.0f);
            para::Float fl;
            fl.rot = child.props.rotation;
            fl.flipH = (child.props.flags & 0x40) != 0;
            fl.flipV = (child.props.flags & 0x80) != 0;
            auto o = leaf(child.props, std::move(fl), ctx, pictures, w, h);
            if (!o) continue;
            para::GroupChild gc;
            gc.x = finite_clamp(double(l) * tr.sx + tr.ox, -1e7, 1e7);
            gc.y = finite_clamp(double(t) * tr.sy + tr.oy, -1e7, 1e7);
            gc.obj = std::move(*o);
            out.push_back(std::move(gc));
            continue;
        }
        // Stops the recursion on deeply nested input; a group found below this depth is left out
        // with its members.
        if (depth > 7) continue;
        // Without a rectangle of its own, a group's inner coordinates are taken to be its
        // anchor's, which makes the scale 1 and leaves its members where they are.
        float gl = l, gt = t, gw = aw, gh = ah;
        if (const auto& g = child.props.group_rect) {
            gl = static_cast<float>((*g)[0]);
            gt = static_cast<float>((*g)[1]);
            gw = static_cast<float>(double((*g)[2]) - (*g)[0]);
            gh = static_cast<float>(double((*g)[3]) - (*g)[1]);
        }
        // Both sides must be positive, or neither axis is scaled; this also avoids dividing by
        // zero.
        const float kx = gw > 0 && gh > 0 ? aw / gw : 1.0f;
        const float ky = gw > 0 && gh > 0 ? ah / gh : 1.0f;
        Transform inner;
        // Composes the group's mapping with its parent's. Under an identity parent, a group
        // anchored from 100 to 300 whose inner range is 0 to 400 has kx = 0.5 and ox = 100, so a
        // member at 40 lands at 120.
        inner.ox = finite_clamp((double(l) - double(gl) * kx) * tr.sx + tr.ox, -1e7, 1e7);
        inner.oy = finite_clamp((double(t) - double(gt) * ky) * tr.sy + tr.oy, -1e7, 1e7);
        inner.sx = finite_clamp(double(kx) * tr.sx, -1e7, 1e7);
        inner.sy = finite_clamp(double(ky) * tr.sy, -1e7, 1e7);
        members_into(child.children, inner, depth + 1, ctx, pictures, out);
    }
}

}  // namespace

// `cp_base` is added to each position to turn it from one counted within a story into one counted
// over the whole text. The result is sorted by position.
std::vector<std::pair<std::uint32_t, para::InlineObject>> anchors(
    ByteView table, std::optional<std::pair<std::uint32_t, std::uint32_t>> loc, std::uint32_t cp_base,
    const std::map<std::uint32_t, Node>& shapes, const DrawContext& ctx, Pictures& pictures) {
    std::vector<std::pair<std::uint32_t, para::InlineObject>> out;
    const auto b = located(table, loc);
    if (!b || shapes.empty()) return out;
    for (const auto& [cp0, el] : plc(*b, 26)) {
        const auto it = shapes.find(le32(el, 0));
        if (it == shapes.end()) continue;
        const Node& node = it->second;
        const Props& p = node.props;
        // Held in 64 bits so that the differences of the edges below cannot overflow.
        const std::int64_t xa = les32(el, 4), ya = les32(el, 8), xb = les32(el, 12), yb = les32(el, 16);
        const std::uint16_t flags = le16(el, 20);
        // Anchor edges are in twentieths of a point: 1440 becomes 72.
        float x = std::clamp(static_cast<float>(xa) / 20.0f, -3168.0f, 3168.0f);
        float y = std::clamp(static_cast<float>(ya) / 20.0f, -3168.0f, 3168.0f);
        float w = std::clamp(std::clamp(static_cast<float>(xb - xa) / 20.0f, -3168.0f, 3168.0f), 0.0f, 1584.0f);
        float h = std::clamp(std::clamp(static_cast<float>(yb - ya) / 20.0f, -3168.0f, 3168.0f), 0.0f, 1584.0f);
        float r = std::isfinite(p.rotation) ? p.rotation : 0.0f;
        r = std::fmod(r, 360.0f);
        if (r < 0) r += 360.0f;
        // Adding 360 to a tiny negative angle can round to exactly 360, which this brings back to
        // 0.
        if (!(r >= 0 && r < 360)) r = 0;
        // For a shape turned nearer to sideways, width and height are swapped about the same
        // centre. At 90 degrees, a box at (100, 100) of 200 by 50 becomes one at (175, 25) of 50
        // by 200; both are centred on (200, 125).
        if ((r >= 45 && r < 135) || (r >= 225 && r < 315)) {
            x += (w - h) / 2;
            y += (h - w) / 2;
            std::swap(w, h);
        }
        para::Float fl;
        const std::uint32_t wr = (flags >> 5) & 0xF;
        using W = para::Wrap;
        // Value 3 means no wrapping, and bit 14 then says whether the drawing lies behind or in
        // front of the text. Values not listed fall back to square.
        fl.wrap = wr == 1   ? W::topAndBottom
                  : wr == 3 ? ((flags & 0x4000) ? W::behindText : W::inFrontOfText)
                  : wr == 4 ? W::tight
                  : wr == 5 ? W::through
                            : W::square;
        using A = para::Anchor;
        // A position property on the shape itself wins over the anchor's flag bits, here and for
        // the vertical below.
        const std::uint32_t rh = p.pos_rel_h.value_or((flags >> 1) & 3);
        fl.hRel = rh == 0 ? A::margin : rh == 1 ? A::page : rh == 3 ? A::character : A::column;
        const std::uint32_t rv = p.pos_rel_v.value_or((flags >> 3) & 3);
        fl.vRel = rv == 0 ? A::margin : rv == 1 ? A::page : rv == 3 ? A::line : A::paragraph;
        auto align = [](std::optional<std::uint32_t> v) -> std::optional<para::FloatAlign> {
            if (!v || *v == 0 || *v > 5) return std::nullopt;
            // Values 1 to 5 map to the enumerators 0 to 4, so the order of `FloatAlign` matters
            // here. Zero, unset and larger values give no alignment.
            return static_cast<para::FloatAlign>(*v - 1);
        };
        fl.hAlign = align(p.pos_h);
        fl.vAlign = align(p.pos_v);
        auto dist = [&](std::size_t i, float def) {
            if (!p.wrap_dist[i]) return def;
            return std::min(static_cast<float>(static_cast<std::uint32_t>(*p.wrap_dist[i])) / 12700.0f, 1584.0f);
        };
        // The model takes one distance for both sides, so the larger is used. Unset sides count as
        // 9 points, unset top and bottom as 0.
        fl.dist = std::max(dist(0, 9), dist(2, 9));
        fl.distTop = dist(1, 0);
        fl.distBottom = dist(3, 0);
        fl.x = x;
        fl.y = y;
        fl.rot = r;
        fl.flipH = (p.flags & 0x40) != 0;
        fl.flipV = (p.flags & 0x80) != 0;
        // A drawing the text holds in line (a canvas inserted in line is saved so, its anchor
        // still saying "in front of the text") takes its room in the line like a picture: placed
        // by its anchor, it would float over the text the file lays out around it.
        if (p.pseudo_inline) {
            para::Float in_line;
            in_line.rot = fl.rot;
            in_line.flipH = fl.flipH;
            in_line.flipV = fl.flipV;
            fl = std::move(in_line);
        }
        // Drawings lie over one another in the order the drawing keeps them, not their anchors'.
        if (fl.is_floating()) fl.relativeHeight = p.order;
        // Saturating, so that a damaged position stays at the far end and does not wrap round to
        // early text.
        const std::uint32_t cp = sat_add(cp0, cp_base);
        std::optional<para::InlineObject> o;
        if (!node.group) {
            o = leaf(p, std::move(fl), ctx, pictures, w, h);
        } else {
            float l = 0, t = 0, gw = 0, gh = 0;
            if (p.group_rect) {
                l = static_cast<float>((*p.group_rect)[0]);
                t = static_cast<float>((*p.group_rect)[1]);
                gw = static_cast<float>(double((*p.group_rect)[2]) - (*p.group_rect)[0]);
                gh = static_cast<float>(double((*p.group_rect)[3]) - (*p.group_rect)[1]);
            }
            para::obj::Group g;
            g.w = w;
            g.h = h;
            // The fallback keeps the inner extent at 1 or more when the group has no usable
            // rectangle.
            g.ch_w = gw > 0 && gh > 0 ? gw : std::max(w, 1.0f);
            g.ch_h = gw > 0 && gh > 0 ? gh : std::max(h, 1.0f);
            // Members are only shifted so that the group's corner is at zero, and stay in the
            // group's own units; `ch_w` and `ch_h` give the extent to scale against `w` and `h`.
            // With a left edge of 1000, a member at 1200 is stored at 200.
            members_into(node.children, Transform{-l, -t, 1, 1}, 0, ctx, pictures, g.children);
            // A group with no drawable member is dropped, like a shape that yields nothing.
            if (!g.children.empty()) {
                g.float_ = std::move(fl);
                o = para::InlineObject(std::move(g));
            }
        }
        if (o)
            out.emplace_back(cp, std::move(*o));
        else
            pictures.dropped(cp);
    }
    // Drawings anchored at the same character keep their order in the table.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

namespace {

// Searches depth first and matches only shapes, never a group by its own id. The pointer returned
// points into the node tree and is valid only as long as that is.
const Props* shape_in(const Node& node, std::uint32_t spid, std::uint32_t depth) {
    if (!node.group) return node.props.spid == spid ? &node.props : nullptr;
    if (depth > 12) return nullptr;
    for (const Node& child : node.children)
        if (const Props* p = shape_in(child, spid, depth + 1)) return p;
    return nullptr;
}

// The properties of the shape with this id among the drawings' shapes, groups' members too.
const Props* shape_named(const Content& content, std::uint32_t spid) {
    for (const auto* shapes : {&content.main, &content.headers}) {
        // The direct lookup finds ungrouped shapes; the walk below is needed for those inside
        // groups, which are not looked up by key.
        if (auto it = shapes->find(spid); it != shapes->end() && !it->second.group) return &it->second.props;
        for (const auto& [id, node] : *shapes)
            if (const Props* p = shape_in(node, spid, 0)) return p;
    }
    return nullptr;
}

}  // namespace

// The order matters: text boxes are added and entered in `ctx.text_boxes` before any anchor is
// read, since `leaf` takes a shape's story from there. `ctx` points at locals of this call and
// must not be kept after it.
Drawings read(ByteView table, const Source& main, const Fib& fib, doc::Document& d, const StoryContext& textbox_ctx,
              const Stories& st, const Secondary& secondary, Pictures& pictures) {
    Content content;
    if (fib.fc_lcb.size() > 101 && fits(table, fib.fc_lcb[100], fib.fc_lcb[101]))
        content = officeart::content(table.subspan(fib.fc_lcb[100], fib.fc_lcb[101]));
    DrawContext ctx;
    ctx.blips = &content.blips;
    ctx.zuva_document = &main;
    const std::function<std::optional<std::uint32_t>(doc::Blocks)> add_text_box = [&d](doc::Blocks blocks) {
        return art_part(d, std::move(blocks), 50'000);
    };
    ctx.add_text_box = &add_text_box;
    auto boxes = [&](std::size_t pair, std::size_t need, std::uint32_t start, std::uint32_t len) {
        std::optional<std::pair<std::uint32_t, std::uint32_t>> loc;
        if (fib.holds(need)) loc = fib.pair(pair);
        for (const auto& [lid, from, to] : textbox_stories(table, loc)) {
            // The first story for an id wins. Testing before the part is added keeps a repeated id
            // from leaving an unused part in the document.
            if (d.parts.size() >= 50'000 || ctx.text_boxes.contains(lid)) continue;
            // The mark that ends each box's range only parts it from the next box; the box's last
            // paragraph ends with a mark of its own before it. Read with the range, every text box
            // would end with an empty paragraph the file does not show in it.
            std::uint32_t end = std::min(to, len);
            // Positions are relative to the story, so with a start of 500 and a range of 10 to 30
            // the character tested is 529. A box holding just one character keeps it, and the
            // limit on `end` keeps the sum from wrapping.
            if (end > from + 1 && end <= 0xFFFFFFFFu - start && textbox_ctx.pieces && textbox_ctx.zuva_document &&
                textbox_ctx.pieces->char_at(*textbox_ctx.zuva_document, start + end - 1).first == 0x0D)
                --end;
            const std::uint32_t id = d.add_part(doc::PartKind::textBox, secondary(textbox_ctx, start, len, from, end));
            // An id of 0 means no part was added, so the shape is later drawn without text.
            if (id != 0) ctx.text_boxes.emplace(lid, id);
        }
    };
    boxes(56, 114, st.txbx_start, st.txbx_len);
    boxes(58, 118, st.hdr_txbx_start, st.hdr_txbx_len);
    // A text box that grows to hold its text shows all of it, however small it was saved; one
    // whose lines are not wrapped grows as wide as they are.
    for (const auto& [lid, id] : ctx.text_boxes)
        if (const Props* p = shape_named(content, lid)) {
            auto& body = d.parts.at(id).body;
            body.autoFit = p->fit_text;
            body.noWrap = p->no_wrap;
        }
    Drawings out;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> mom, hdr;
    if (fib.fc_lcb.size() > 81) mom = fib.pair(40);
    if (fib.holds(84)) hdr = fib.pair(41);
    out.floats = anchors(table, mom, 0, content.main, ctx, pictures);
    // Header anchors count from the start of the header story, which follows the main text and the
    // footnotes. With 1000 and 50 characters in those, header position 20 becomes 1070.
    auto more = anchors(table, hdr, sat_add(fib.ccp_text, fib.ccp_ftn), content.headers, ctx, pictures);
    for (auto& e : more) out.floats.push_back(std::move(e));
    // Merges the two lists into one order by position; at equal positions the main text's drawings
    // come first.
    std::stable_sort(out.floats.begin(), out.floats.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

}  // namespace quirewell::docbin::drawing
