// Shapes of DrawingML ("wps:wsp") with their text boxes, and drawing groups ("wpg:wgp") whose
// members are flattened into the outermost group's coordinate space.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "charts/drawingml/color.hpp"
#include "charts/drawingml/freeform.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "doc/drawing/connector_internal.hpp"
#include "doc/drawing/shape_look.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

using doc::para::Float;
using doc::para::ShapeKind;
namespace obj = doc::para::obj;

namespace {

// Counted on the flattened list, which every nesting level appends to, so the cap covers the whole
// outermost group and not each subgroup.
constexpr std::size_t kMaxGroupMembers = 1000;
// Left, top, right, bottom in EMUs, 12700 to the point: 7.2 pt at the sides and 3.6 pt above and
// below.
constexpr std::uint32_t kDefaultInset[4] = {91440, 45720, 91440, 45720};

// An unsigned 32-bit decimal with surrounding white space and an optional "+".
std::optional<std::uint32_t> u32_attr(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return std::nullopt;
    std::string_view s = base::trim_white_space(*v);
    // from_chars does not accept a leading "+", so one is dropped here; the next check then
    // refuses a second sign, as in "++5" or "+-5".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    std::uint32_t out = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must use up the whole text and fit: "12x" and "4294967296" both give nothing.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return out;
}

// A trimmed "val n" formula's number.
std::optional<std::int64_t> val_formula(std::string_view f) {
    f = base::trim_white_space(f);
    if (f.substr(0, 3) != "val") return std::nullopt;
    f = base::trim_white_space(f.substr(3));
    // One sign at most: after a "+" only digits may follow.
    if (!f.empty() && f.front() == '+') {
        f.remove_prefix(1);
        if (!f.empty() && (f.front() == '+' || f.front() == '-')) return std::nullopt;
    }
    if (f.empty()) return std::nullopt;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
    if (ec != std::errc() || p != f.data() + f.size()) return std::nullopt;
    return v;
}

// Brings an angle into 0 up to but not including 360: -90 gives 270 and 725 gives 5.
float normal_angle(float rot) {
    float a = std::fmod(rot, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, and fmod of an infinity is
    // NaN; both end as 0 here.
    if (!std::isfinite(a) || a < 0 || a >= 360.0f) a = 0;
    return a;
}

void apply_spin(Float& f, const El* props) {
    auto spin = story::xfrm_spin(props);
    f.rot = normal_angle(spin.rot);
    f.flipH = spin.flipH;
    f.flipV = spin.flipV;
}

// One glued end of a connector. Without a positive shape id there is no end at all; a missing or
// unreadable site index leaves the default site.
std::optional<doc::connector::ConnEnd> conn_end(const El* el) {
    if (!el) return std::nullopt;
    auto id = units::int_(el->attr("id").value_or(""));
    if (!id || *id <= 0) return std::nullopt;
    doc::connector::ConnEnd end;
    // Ids too large for 32 bits saturate. Group members' own ids are stored with the same limit,
    // so the two sides still compare equal.
    end.id = static_cast<std::uint32_t>(std::min<std::int64_t>(*id, std::numeric_limits<std::uint32_t>::max()));
    if (auto idx = units::int_(el->attr("idx").value_or("")))
        end.site = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*idx, 0, 64));
    return end;
}

// The finite test comes first because std::clamp would hand a NaN straight back. Infinities also
// give 0, not the nearer bound.
float finite_clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

}  // namespace

namespace story {

// The first guide with the wanted name decides: if its formula is missing or is not a plain "val
// n", the result is nothing and later guides of that name are not tried.
std::optional<std::int64_t> preset_adj(const El& prst_geom, std::string_view name) {
    const El* av = prst_geom.child("a:avLst");
    if (!av) return std::nullopt;
    for (const El* gd : av->children("a:gd")) {
        if (gd->attr("name") != std::optional<std::string_view>(name)) continue;
        auto f = gd->attr("fmla");
        if (!f) return std::nullopt;
        return val_formula(*f);
    }
    return std::nullopt;
}

// An unknown preset name gives no warp at all, while an unreadable adjustment is skipped and the
// rest of the warp is kept.
std::optional<doc::wordart::TextWarp> text_warp(const El& warp) {
    auto prst = warp.attr("prst");
    if (!prst) return std::nullopt;
    const auto& names = doc::wordart::kWarpPresets;
    if (std::find(names.begin(), names.end(), *prst) == names.end()) return std::nullopt;
    doc::wordart::TextWarp out;
    out.preset = std::string(*prst);
    if (const El* av = warp.child("a:avLst"))
        for (const El* gd : av->children("a:gd")) {
            auto name = gd->attr("name");
            auto f = gd->attr("fmla");
            if (!name || !f) continue;
            if (auto v = val_formula(*f)) out.set_adj(*name, *v);
        }
    return out;
}

// Reads the group's box and its child coordinate space. Missing elements or attributes read as 0,
// so has_ch_off and has_ch_ext tell an absent element from one that holds zeros.
GroupXfrm group_xfrm(const El* props) {
    GroupXfrm g;
    const El* x = props ? props->child("a:xfrm") : nullptr;
    if (!x) return g;
    auto read = [](const El* el, std::string_view name, bool extent) {
        if (!el) return 0.0f;
        auto v = el->attr(name);
        float f = v ? units::measure(*v, units::emus).value_or(0) : 0.0f;
        f = std::clamp(f, -14400.0f, 14400.0f);
        // Written as a negated comparison so that a NaN extent, which passes through std::clamp,
        // becomes 0 along with negative ones.
        if (extent && !(f >= 0)) f = 0;
        return f;
    };
    const El* off = x->child("a:off");
    const El* ext = x->child("a:ext");
    const El* ch_off = x->child("a:chOff");
    const El* ch_ext = x->child("a:chExt");
    g.x = read(off, "x", false);
    g.y = read(off, "y", false);
    g.w = read(ext, "cx", true);
    g.h = read(ext, "cy", true);
    g.has_ch_off = ch_off != nullptr;
    g.ch_x = read(ch_off, "x", false);
    g.ch_y = read(ch_off, "y", false);
    g.has_ch_ext = ch_ext != nullptr;
    g.ch_w = read(ch_ext, "cx", true);
    g.ch_h = read(ch_ext, "cy", true);
    return g;
}

}  // namespace story

// Reads the content one level deeper and stores it as a text box part. The result is the part's
// id, or 0 when no part could be added, which read_wsp turns into "no story".
std::uint32_t Reader::read_textbox(std::uint32_t depth, const El& content, const Rels& rels) {
    doc::Blocks blocks = read_story(content, rels, depth + 1, false);
    auto id = doc.try_add_part(doc::PartKind::textBox, std::move(blocks));
    return id ? *id : 0;
}

// Builds one shape in dependent steps: kind and paint first, then the text story, then the body
// properties written into that story's part, and last the custom geometry, which may replace the
// kind. The caller supplies the size, already scaled for group members.
InlineObject Reader::read_wsp(std::uint32_t depth, const El& wsp, const Rels& rels, Float f, float w, float h) {
    obj::Shape s;
    s.w = w;
    s.h = h;
    const El* sp_pr = wsp.child("wps:spPr");
    apply_spin(f, sp_pr);
    const El* geom = sp_pr ? sp_pr->child("a:prstGeom") : nullptr;
    std::string prst = geom ? std::string(geom->attr("prst").value_or("rect")) : "rect";

    const El* content = nullptr;
    const El* style = nullptr;
    const El* txbx = wsp.child("wps:txbx");
    bool has_children = !wsp.els().empty();
    s.kind = ShapeKind::rectangle;
    if (has_children) {
        if (txbx) content = txbx->child("w:txbxContent");
        s.kind = charts::shape_style::preset_kind(prst);
        const El* nv = wsp.child("wps:cNvSpPr");
        auto tb = nv ? nv->attr("txBox") : std::nullopt;
        // An explicit txBox flag wins over the preset. Without it a plain rectangle with text
        // counts as a text box, while a rounded rectangle with text keeps its own kind.
        if (tb == std::optional<std::string_view>("true") || tb == std::optional<std::string_view>("1"))
            s.kind = ShapeKind::textBox;
        else if (s.kind == ShapeKind::rectangle && content)
            s.kind = ShapeKind::textBox;
        style = wsp.child("wps:style");
    }

    // The paint, gradient and outline helpers take xml::El, so the elements are converted once and
    // kept as locals; pointers into them are used until the end of the method.
    std::optional<xml::El> own_sp_pr = sp_pr ? std::optional<xml::El>(sp_pr->to_el()) : std::nullopt;
    std::optional<xml::El> own_style = style ? std::optional<xml::El>(style->to_el()) : std::nullopt;
    auto paint = charts::shape_style::shape_paint(own_sp_pr ? &*own_sp_pr : nullptr, own_style ? &*own_style : nullptr,
                                                  pc.theme_colors);
    s.fill = paint.fill;
    s.stroke = paint.stroke;
    s.stroke_width = paint.stroke_width;
    // Lines and connectors have no interior. Dropping the fill here also keeps the gradient step
    // below from running for them.
    if (s.kind == ShapeKind::line || doc::connector::is_connector(s.kind)) s.fill.reset();
    if (s.fill && sp_pr && !sp_pr->child("a:noFill") && !sp_pr->child("a:blipFill"))
        if (auto g = charts::drawing_color::fill_gradient(*own_sp_pr, pc.theme_colors))
            s.gradient = base::Shared<doc::fill::Gradient>(std::move(*g));

    if (sp_pr)
        if (const El* fx = sp_pr->child("a:effectLst")) s.effects = story::effect_list(*fx);
    const El* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;

    std::optional<std::uint32_t> own;
    // Past the depth limit the shape is still returned, but without its text, which bounds the
    // recursion through boxes inside boxes.
    if (content && depth < limits::kMaxBoxDepth) own = read_textbox(depth, *content, rels);
    if (own && *own == 0) own.reset();
    s.story = own;

    if (has_children) {
        const El* linked = wsp.child("wps:linkedTxbx");
        if (!linked || content) {
            // The box that holds the text opens a chain with sequence 0. With chain id 3 it
            // records {3, 0, its part}, and a continuation with seq 1 records {3, 1, a new empty
            // part}.
            if (txbx && own)
                if (auto chain = u32_attr(*txbx, "id")) box_links.push_back({*chain, 0, *own});
        } else {
            auto chain = u32_attr(*linked, "id");
            auto seq = u32_attr(*linked, "seq");
            // A continuation needs both chain id and sequence number; otherwise it stays a shape
            // without a story.
            if (chain && seq)
                if (auto id = doc.try_add_part(doc::PartKind::textBox, {})) {
                    box_links.push_back({*chain, *seq, *id});
                    s.kind = ShapeKind::textBox;
                    s.story = *id;
                }
        }
    }

    const El* body_pr = wsp.child("wps:bodyPr");
    // These settings belong to the story's part, not to the shape, so this step must follow the
    // linking above; the empty part of a continuation box then gets them too.
    if (s.story && body_pr)
        if (auto it = doc.parts.find(*s.story); it != doc.parts.end()) {
            doc::TextBody& body = it->second.body;
            if (auto v = body_pr->attr("vert")) {
                body.vert = (*v == "vert" || *v == "eaVert" || *v == "mongolianVert") ? doc::TextVert::vert
                            : *v == "vert270"                                         ? doc::TextVert::vert270
                            : (*v == "wordArtVert" || *v == "wordArtVertRtl")         ? doc::TextVert::stacked
                                                                                      : doc::TextVert::horz;
            }
            if (auto a = body_pr->attr("anchor")) {
                body.anchor = (*a == "ctr" || *a == "dist") ? doc::props::VAlign::center
                              : *a == "b"                   ? doc::props::VAlign::bottom
                                                            : doc::props::VAlign::top;
            }
            std::array<std::uint32_t, 4> inset{};
            const char* names[4] = {"lIns", "tIns", "rIns", "bIns"};
            for (int i = 0; i < 4; ++i) {
                // A missing or unreadable inset takes the default for its side, so the names must
                // stay in the order of kDefaultInset. Others are held to 0 to 20116800 EMUs (1584
                // pt).
                auto v = units::int_(body_pr->attr(names[i]).value_or(""));
                inset[i] = v ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 20116800)) : kDefaultInset[i];
            }
            // Insets that equal the defaults are stored as unset, so writing them out and leaving
            // them off give the same body. With only lIns="0" the stored set is 0, 45720, 91440,
            // 45720.
            if (std::equal(inset.begin(), inset.end(), std::begin(kDefaultInset)))
                body.inset.reset();
            else
                body.inset = inset;
            body.autoFit = body_pr->child("a:spAutoFit") != nullptr;
            body.noWrap = body_pr->attr("wrap") == std::optional<std::string_view>("none");
        }

    if (prst == "roundRect" && geom)
        if (auto adj = story::preset_adj(*geom, "adj"))
            s.extra.corner = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*adj, 0, 50000));

    if (ln) {
        auto arrow = [&](const char* name) {
            const El* e = ln->child(name);
            auto t = e ? e->attr("type") : std::nullopt;
            return t && *t != "none";
        };
        // DrawingML calls the start of a line its head and the end its tail, so headEnd sets the
        // start arrow. An end without a type, or with type "none", has no arrow.
        s.extra.arrowStart = arrow("a:headEnd");
        s.extra.arrowEnd = arrow("a:tailEnd");
    }

    if (const El* cn = wsp.child("wps:cNvCnPr")) {
        s.extra.start = conn_end(cn->child("a:stCxn"));
        s.extra.end = conn_end(cn->child("a:endCxn"));
        // Collects the ids of shapes that connectors attach to, whether or not those shapes have
        // been read yet.
        if (s.extra.start) glued.insert(s.extra.start->id);
        if (s.extra.end) glued.insert(s.extra.end->id);
    }

    if (body_pr)
        if (const El* warp = body_pr->child("a:prstTxWarp")) s.extra.warp = story::text_warp(*warp);

    // Runs after the kind is otherwise settled, because a readable custom outline overrides even a
    // text box kind. The story found above stays with the shape.
    if (own_sp_pr)
        if (auto ff = charts::freeform::cust_geom(*own_sp_pr, w, h)) {
            ff->alpha = charts::freeform::line_alpha(own_sp_pr->child("a:ln"));
            s.freeform = base::Shared<doc::freeform::Freeform>(std::move(*ff));
            s.kind = ShapeKind::freeform;
        }

    s.float_ = std::move(f);
    return InlineObject(std::move(s));
}

std::optional<InlineObject> Reader::read_group(std::uint32_t depth, const El& wgp, const Rels& rels, Float f, float w,
                                               float h) {
    const El* props = wgp.child("wpg:grpSpPr");
    auto x = story::group_xfrm(props);
    apply_spin(f, props);
    // The child extent counts when both its sides are positive; otherwise the group's own size is
    // used, at least 1 a side so the space is never empty.
    float cw = x.has_ch_ext && x.ch_w > 0 && x.ch_h > 0 ? x.ch_w : std::max(w, 1.0f);
    float ch = x.has_ch_ext && x.ch_w > 0 && x.ch_h > 0 ? x.ch_h : std::max(h, 1.0f);
    // Scale stays 1 at the top: members keep the group's child units, shifted so that the child
    // offset becomes the origin. With a child offset of 100, a member at 150 lands at 50.
    GroupMap map{-x.ch_x, -x.ch_y, 1, 1};
    std::vector<doc::para::GroupChild> members;
    group_members(depth, wgp, rels, map, 0, members);
    if (members.empty()) return std::nullopt;
    obj::Group g;
    g.w = w;
    g.h = h;
    g.float_ = std::move(f);
    g.ch_w = cw;
    g.ch_h = ch;
    g.children = std::move(members);
    return InlineObject(std::move(g));
}

// Walks the group tree depth first and appends shapes and pictures to one flat list in document
// order. `map` turns coordinates of the current parent into those of the outermost group.
void Reader::group_members(std::uint32_t depth, const El& parent, const Rels& rels, const GroupMap& map, int level,
                           std::vector<doc::para::GroupChild>& out) {
    for (const El* child : parent.els()) {
        if (out.size() >= kMaxGroupMembers) return;
        const El* el = child;
        if (el->name == "mc:AlternateContent") {
            const El* branch = story::children_of_choice(*el);
            auto kids = branch ? branch->els() : std::vector<const El*>{};
            if (kids.empty()) continue;
            el = kids.front();
        }
        std::string_view n = el->name;
        const El* props = nullptr;
        bool group = false, shape = false;
        if (n == "wps:wsp")
            props = el->child("wps:spPr"), shape = true;
        else if (n == "pic:pic")
            props = el->child("pic:spPr");
        else if (n == "wpg:wgp" || n == "wpg:grpSp")
            props = el->child("wpg:grpSpPr"), group = true;
        else
            continue;
        auto x = story::group_xfrm(props);
        if (group) {
            // A subgroup nested too deeply is left out with all its members; its siblings are
            // still read.
            if (level > limits::kMaxGroupNesting) continue;
            bool has_ext = x.has_ch_ext && x.ch_w > 0 && x.ch_h > 0;
            float cw = has_ext ? x.ch_w : std::max(x.w, 1.0f);
            float ch = has_ext ? x.ch_h : std::max(x.h, 1.0f);
            float rx = x.w / cw, ry = x.h / ch;
            // Chains the subgroup's map onto the parent's. With offset 100, width 200, child
            // offset 0, child width 400, and a parent shift of -20 at scale 1, the scale is 0.5
            // and the shift 80, so a child at 40 lands at 100.
            GroupMap inner{(x.x - x.ch_x * rx) * map.sx + map.tx, (x.y - x.ch_y * ry) * map.sy + map.ty, rx * map.sx,
                           ry * map.sy};
            group_members(depth, *el, rels, inner, level + 1, out);
            continue;
        }
        // Sizes take the scale alone; the shift applies to positions further down.
        float mw = finite_clamp(x.w * map.sx, 0, 14400);
        float mh = finite_clamp(x.h * map.sy, 0, 14400);
        const El* nv = shape ? el->child("wps:cNvPr") : el->find("pic:cNvPr");
        auto alt = story::nv_alt(nv);
        Float f;
        f.alt = alt.alt;
        f.hidden = nv && story::drawing_on_off(nv->attr("hidden"));
        std::optional<InlineObject> obj;
        if (shape) {
            obj = read_wsp(depth, *el, rels, std::move(f), mw, mh);
            if (nv)
                if (auto id = units::int_(nv->attr("id").value_or("")); id && *id > 0) {
                    // The id is set here because read_wsp does not read it; connector ends refer
                    // to shapes by this number.
                    obj->as<obj::Shape>()->extra.id = static_cast<std::uint32_t>(
                        std::min<std::int64_t>(*id, std::numeric_limits<std::uint32_t>::max()));
                    shape_ids = true;
                }
        } else {
            obj = read_pic(*el, rels, alt.descr, mw, mh, std::move(f));
            // A picture that cannot be read is dropped without ending the walk.
            if (!obj) continue;
        }
        obj->set_alt_text(alt.descr);
        doc::para::GroupChild gc;
        gc.x = finite_clamp(x.x * map.sx + map.tx, -14400, 14400);
        gc.y = finite_clamp(x.y * map.sy + map.ty, -14400, 14400);
        gc.obj = std::move(*obj);
        out.push_back(std::move(gc));
    }
}

}  // namespace quirewell::docx::read
