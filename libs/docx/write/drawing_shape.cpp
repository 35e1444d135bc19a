// Shapes: preset and free-form geometry, fill, outline, effects, connector ends and text boxes,
// with linked boxes written as chains.
#include <algorithm>
#include <cmath>

#include "doc/drawing/shape_look.hpp"
#include "docx/common/units.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace obj = doc::para::obj;
using doc::para::ShapeKind;

namespace {

// Kinds without a case of their own, text boxes among them, come out as "rect". So does a freeform
// shape that carries no geometry, because wsp falls back to a preset then.
std::string_view preset(ShapeKind kind) {
    switch (kind) {
    case ShapeKind::roundedRectangle:
        return "roundRect";
    case ShapeKind::ellipse:
        return "ellipse";
    case ShapeKind::triangle:
        return "triangle";
    case ShapeKind::rightTriangle:
        return "rtTriangle";
    case ShapeKind::diamond:
        return "diamond";
    case ShapeKind::line:
        return "line";
    case ShapeKind::arrow:
        return "rightArrow";
    case ShapeKind::star:
        return "star5";
    case ShapeKind::heart:
        return "heart";
    case ShapeKind::straightConnector:
        return "straightConnector1";
    case ShapeKind::elbowConnector:
        return "bentConnector3";
    case ShapeKind::curvedConnector:
        return "curvedConnector3";
    default:
        return "rect";
    }
}

// A plain line is not a connector here: it gets ordinary shape properties and shares only the rule
// that it is never filled.
bool is_connector(ShapeKind kind) {
    return kind == ShapeKind::straightConnector || kind == ShapeKind::elbowConnector ||
           kind == ShapeKind::curvedConnector;
}

}  // namespace

// Writes nothing when the object is not a shape. The schema fixes the order of the children:
// names, connector or shape properties, spPr, text, then bodyPr, so the blocks below cannot be
// swapped. Without an id the name properties are left out.
void Writer::wsp(W& w, const doc::para::InlineObject& o, const std::optional<std::string>& id, float x, float y,
                 PartRels& rels, std::size_t depth) {
    const auto* s = o.as<obj::Shape>();
    if (!s) return;
    const doc::para::Float& f = s->float_;
    const doc::freeform::Freeform* ff = s->freeform ? &**s->freeform : nullptr;
    w.open("wps:wsp");
    if (id) nv_props(w, "wps:cNvPr", *id, shape_name(s->kind, ff, *id), f.alt.text, f.alt, f.hidden);

    if (is_connector(s->kind)) {
        const auto& e = s->extra;
        // The two ends are independent: an end attached to nothing is left out, and the start must
        // come before the end.
        if (!e.start && !e.end) {
            w.empty("wps:cNvCnPr");
        } else {
            w.open("wps:cNvCnPr");
            if (e.start)
                w.empty("a:stCxn", {{"id", std::to_string(e.start->id)}, {"idx", std::to_string(e.start->site)}});
            if (e.end) w.empty("a:endCxn", {{"id", std::to_string(e.end->id)}, {"idx", std::to_string(e.end->site)}});
            w.close("wps:cNvCnPr");
        }
    } else if (s->kind == ShapeKind::textBox) {
        // Only the text box kind gets this flag. Another kind of shape with a story still gets its
        // text further down, without the flag.
        w.empty("wps:cNvSpPr", {{"txBox", "1"}});
    } else {
        w.empty("wps:cNvSpPr");
    }

    w.open("wps:spPr");
    // The position is the one the caller passes, not the frame's own x and y; only rotation and
    // flips come from the frame.
    xfrm(w, norm_degrees(f.rot), f.flipH, f.flipV, x, y, s->w, s->h);
    // Only free-form geometry changes these two, so a preset shape always gets an opaque outline
    // without round caps.
    float opacity = 1;
    bool ink = false;
    if (s->kind == ShapeKind::freeform && ff) {
        cust_geom(w, *ff, s->w, s->h);
        opacity = ff->alpha;
        ink = ff->ink.has_value();
    } else {
        w.open("a:prstGeom", {{"prst", preset(s->kind)}});
        // The adjustment counts in 100,000ths of the shorter side, so 50000, half of it, is the
        // roundest corner: 16667 is written as "val 16667", 70000 as "val 50000". Without a value
        // the empty list keeps the preset's default.
        if (s->kind == ShapeKind::roundedRectangle && s->extra.corner) {
            w.open("a:avLst");
            w.empty("a:gd", {{"name", "adj"},
                             {"fmla", "val " + std::to_string(std::min<std::uint32_t>(*s->extra.corner, 50000))}});
            w.close("a:avLst");
        } else {
            w.empty("a:avLst");
        }
        w.close("a:prstGeom");
    }
    // A gradient counts only when a fill is set as well. Ink, lines and connectors stay unfilled
    // whatever fill they carry.
    if (!s->fill || ink || s->kind == ShapeKind::line || is_connector(s->kind))
        w.empty("a:noFill");
    else if (s->gradient)
        gradient_fill(w, **s->gradient);
    else
        solid_fill(w, s->fill);
    if (!s->stroke) {
        w.open("a:ln").empty("a:noFill").close("a:ln");
    } else {
        Attrs ln{{"w", emu_in(s->stroke_width, 0, 100)}};
        if (ink) ln.emplace_back("cap", "rnd");
        w.open("a:ln", ln).open("a:solidFill");
        // Opacity goes to the outline alone: 0.5 is written as 50000, and a negative value,
        // infinite or not, as 0. A value of 1 or more needs no alpha element.
        if (opacity < 1) {
            float a = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f;
            w.open("a:srgbClr", {{"val", hex(*s->stroke)}});
            w.empty("a:alpha", {{"val", std::to_string(std::lround(a * 100000.0f))}});
            w.close("a:srgbClr");
        } else {
            w.empty("a:srgbClr", {{"val", hex(*s->stroke)}});
        }
        w.close("a:solidFill");
        // The join must stand between the line's fill and its arrow ends, as the schema orders
        // them.
        if (ink) w.empty("a:round");
        if (s->extra.arrowStart) w.empty("a:headEnd", {{"type", "triangle"}});
        if (s->extra.arrowEnd) w.empty("a:tailEnd", {{"type", "triangle"}});
        w.close("a:ln");
    }
    effect_list(w, s->effects);
    w.close("wps:spPr");

    const doc::Part* box = nullptr;
    // A story name that is unknown, or that belongs to another kind of part, leaves the shape
    // without text and with plain body properties.
    if (s->story)
        if (auto it = doc.parts.find(*s->story); it != doc.parts.end() && it->second.kind == doc::PartKind::textBox)
            box = &it->second;
    if (box) {
        auto chain = text_box_chains.find(*s->story);
        bool open = false;
        // A chain holds an id and a place in it. Boxes after place 0 only refer to the chain; the
        // text itself is written once, by the box at place 0.
        if (chain != text_box_chains.end() && chain->second.second > 0) {
            w.empty("wps:linkedTxbx",
                    {{"id", std::to_string(chain->second.first)}, {"seq", std::to_string(chain->second.second)}});
        } else if (box_budget.enter(*s->story)) {
            if (chain != text_box_chains.end())
                w.open("wps:txbx", {{"id", std::to_string(chain->second.first)}});
            else
                w.open("wps:txbx");
            open = true;
        }
        if (open) {
            w.open("w:txbxContent");
            // The box's paragraphs are written in the middle of the paragraph that holds the
            // shape, whose style later runs still resolve their sizes against.
            std::optional<std::string> outer_style = para_style;
            blocks(w, box->blocks, rels, false, depth + 1);
            para_style = std::move(outer_style);
            w.close("w:txbxContent").close("wps:txbx");
            // The entry is removed only after the blocks are written, so it still stands while
            // boxes nested in this one are being written.
            if (!box_budget.open.empty()) box_budget.open.pop_back();
        }
    }

    // These settings come from the text box part, not the shape, and are written for linked boxes
    // and for boxes the budget refused too.
    Attrs body;
    bool auto_fit = false;
    if (box) {
        const doc::TextBody& b = box->body;
        switch (b.vert) {
        case doc::TextVert::vert:
            body.emplace_back("vert", "vert");
            break;
        case doc::TextVert::vert270:
            body.emplace_back("vert", "vert270");
            break;
        case doc::TextVert::stacked:
            body.emplace_back("vert", "wordArtVert");
            break;
        default:
            break;
        }
        if (b.noWrap) body.emplace_back("wrap", "none");
        if (b.anchor == doc::props::VAlign::center) body.emplace_back("anchor", "ctr");
        if (b.anchor == doc::props::VAlign::bottom) body.emplace_back("anchor", "b");
        // The four insets are stored in the order left, top, right, bottom and are written without
        // conversion.
        if (b.inset) {
            body.emplace_back("lIns", std::to_string((*b.inset)[0]));
            body.emplace_back("tIns", std::to_string((*b.inset)[1]));
            body.emplace_back("rIns", std::to_string((*b.inset)[2]));
            body.emplace_back("bIns", std::to_string((*b.inset)[3]));
        }
        auto_fit = b.autoFit;
    }
    // The warp belongs to the shape and applies even without a text box. It must precede the
    // auto-fit element inside bodyPr.
    std::optional<doc::wordart::TextWarp> warp = s->extra.warp ? s->extra.warp->sanitized() : std::nullopt;
    if (warp || auto_fit) {
        w.open("wps:bodyPr", body);
        if (warp) text_warp(w, *warp);
        if (auto_fit) w.empty("a:spAutoFit");
        w.close("wps:bodyPr");
    } else {
        w.empty("wps:bodyPr", body);
    }
    w.close("wps:wsp");
}

}  // namespace quirewell::docx::write
