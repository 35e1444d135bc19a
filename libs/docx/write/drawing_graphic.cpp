// Graphic frames: charts, SmartArt diagrams, ink and carried drawings framed from their markup,
// with alternate content rebuilt around them; and the ink rewrite that follows the object's
// current size, rotation and flips.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "charts/chart/record.hpp"
#include "charts/smart_art/smart_art.hpp"
#include "doc/drawing/chart.hpp"
#include "docx/common/container.hpp"
#include "docx/common/embed.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/common/units.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace obj = doc::para::obj;
using doc::graphic::GraphicKind;

namespace {

// The largest coordinate in EMU: 14400 points at 12,700 each, the same limit drawing_open sets on
// a frame's sides.
constexpr double kMaxEmu = 182'880'000.0;

// Looks at direct children only, so a branch nested deeper is not mistaken for the element's own.
// The result points into the element.
const El* first_child(const El& el, std::string_view name) {
    for (const Node& n : el.nodes)
        if (const El* c = n.el(); c && c->name == name) return c;
    return nullptr;
}

// Ends in a space because the drawing id follows, as in "Ink 12".
std::string_view kind_name(GraphicKind kind) {
    switch (kind) {
    case GraphicKind::chart:
        return "Chart ";
    case GraphicKind::diagram:
        return "Diagram ";
    case GraphicKind::ink:
        return "Ink ";
    }
    return "Chart ";
}

}  // namespace

void replace_spin(El& el, float angle, bool flip_h, bool flip_v) {
    // The old attributes must go first: spin_attrs leaves out what is zero or false, so a former
    // "rot" would otherwise survive a return to 0 degrees.
    std::erase_if(el.attrs, [](const Attr& a) { return a.first == "rot" || a.first == "flipH" || a.first == "flipV"; });
    for (auto& a : spin_attrs(angle, flip_h, flip_v)) el.attrs.push_back(std::move(a));
}

// Walks the ink markup to each "w14:xfrm", sets its rotation and flips, and scales its offset and
// extent by the ratio of new to old size. Callers start at depth 0; elements nested past the limit
// are left as they are.
void Writer::ink_transform(El& el, bool flip_h, bool flip_v, std::size_t depth, float old_w, float old_h, float new_w,
                           float new_h, float rot) {
    if (depth > limits::kMaxTreeDepth) return;
    if (el.name != "w14:xfrm") {
        for (Node& n : el.nodes)
            if (El* c = n.el()) ink_transform(*c, flip_h, flip_v, depth + 1, old_w, old_h, new_w, new_h, rot);
        return;
    }
    replace_spin(el, norm_degrees(rot), flip_h, flip_v);
    // From 100 to 150 points the factor is 1.5, so an x of 12700 becomes 19050. An old side that
    // is zero, negative or not finite gives no ratio and leaves the axis unscaled; a negative new
    // side counts as 0.
    auto factor = [](float old_side, float new_side) {
        if (old_side > 0 && std::isfinite(old_side) && std::isfinite(new_side))
            return static_cast<double>(std::max(new_side, 0.0f)) / static_cast<double>(old_side);
        return 1.0;
    };
    double sx = factor(old_w, new_w), sy = factor(old_h, new_h);
    for (Node& n : el.nodes) {
        El* c = n.el();
        if (!c || (c->name != "a:off" && c->name != "a:ext")) continue;
        bool ext = c->name == "a:ext";
        for (Attr& a : c->attrs) {
            double k = (a.first == "x" || a.first == "cx") ? sx : (a.first == "y" || a.first == "cy") ? sy : 1.0;
            // An unscaled value keeps its exact text, as does one that does not read as a whole
            // number.
            if (k == 1.0) continue;
            auto v = units::int_(a.second);
            if (!v) continue;
            double scaled = static_cast<double>(*v) * k;
            if (std::isnan(scaled)) scaled = 0;
            // An offset may be negative but an extent may not, hence the two lower limits.
            scaled = std::clamp(scaled, ext ? 0.0 : -kMaxEmu, kMaxEmu);
            a.second = std::to_string(static_cast<long long>(std::llround(scaled)));
        }
    }
}

// Takes the tree by value because ink is rewritten in place. The pointers set below lead into this
// copy, so it must not be moved or changed after them.
void write_graphic_tree(Writer& wr, W& w, const obj::Graphic& g, El tree, const doc::props::CharProps& props) {
    const doc::graphic::Graphic& graphic = *g.graphic;
    bool ink = graphic.kind == GraphicKind::ink;
    const doc::para::Float& f = g.float_;
    if (ink && tree.name != "w:contentPart")
        Writer::ink_transform(tree, f.flipH, f.flipV, 0, graphic.w, graphic.h, g.w, g.h, f.rot);

    const El* framed = &tree;
    const El* choice = nullptr;
    const El* fallback = nullptr;
    // A content part stands directly in the run, without a frame, and so takes no drawing id and
    // no place in the stacking order.
    if (tree.name == "w:contentPart" && ink) {
        wr.rev_open(w, props);
        w.open("w:r");
        wr.rpr(w, props);
        w.raw(tree.to_xml());
        w.close("w:r");
        wr.rev_close(w, props);
        return;
    }
    if (tree.name == "mc:AlternateContent") {
        choice = first_child(tree, "mc:Choice");
        framed = choice ? choice->find("a:graphic") : nullptr;
        // Leaves before anything is opened, so a choice without a graphic writes nothing rather
        // than an unfinished run.
        if (!framed) return;
        // May be missing; the graphic of the choice is then framed plainly, without alternate
        // content.
        fallback = first_child(tree, "mc:Fallback");
    }
    wr.rev_open(w, props);
    w.open("w:r");
    wr.rpr(w, props);
    if (fallback) {
        // Ink always asks for "wpi"; other drawings keep the requirement they were read with. The
        // choice cannot be null here, since a fallback is only looked for once a choice is found.
        std::string requires_ = ink ? "wpi" : std::string(choice->attr("Requires").value_or(""));
        w.open("mc:AlternateContent").open("mc:Choice", {{"Requires", requires_}});
    }
    std::string id = wr.next_docpr();
    std::string name = std::string(kind_name(graphic.kind)) + id;
    // Both branches show one object, so they share its id, name and stacking place. If the counter
    // stands at 5, the choice gets 6; it is then set back to 5 and the fallback gets 6 as well.
    std::uint32_t height = wr.relative_height;
    wr.graphic_frame(w, f, id, name, g.w, g.h, g.alt, *framed);
    if (fallback) {
        w.close("mc:Choice");
        // The fallback of ink is never framed anew. It goes out as it stands, and so does a
        // fallback that holds no graphic.
        const El* second = ink ? nullptr : fallback->find("a:graphic");
        if (second) {
            wr.relative_height = height;
            w.open("mc:Fallback");
            wr.graphic_frame(w, f, id, name, g.w, g.h, g.alt, *second);
            w.close("mc:Fallback");
        } else {
            w.raw(fallback->to_xml());
        }
        w.close("mc:AlternateContent");
    }
    w.close("w:r");
    wr.rev_close(w, props);
}

// Generates the five parts of a diagram, adds them to the package and returns the graphic that
// refers to four of them. The fifth, the drawing, is reached through its relationship id inside
// the data part.
std::string Writer::smart_art_graphic(const doc::smart_art::SmartArtSpec& art, PartRels& rels, float width,
                                      float height) {
    auto names_ = embed.fresh_set({"word/diagrams/data", "word/diagrams/layout", "word/diagrams/quickStyle",
                                   "word/diagrams/colors", "word/diagrams/drawing"},
                                  ".xml");
    // Checked before any part or relationship is added, so failing here leaves the package as it
    // was.
    if (names_.size() != 5) return {};
    auto target = [](const std::string& part) { return relative(names::part_main, part); };
    // Has to come before the parts are generated, because data_xml writes this id into its text.
    std::string drawing_id = rels.add(names::rel_diagram_drawing, target(names_[4]));
    struct Generated {
        std::string bytes;
        std::string_view content_type;
        std::string_view rel_type;
    };
    // The order must match that of the names requested above and of the ids used below: data,
    // layout, style, colours, drawing.
    const std::array<Generated, 5> parts{{
        {charts::smart_art::data_xml(art, drawing_id), names::ct_diagram_data, names::rel_diagram_data},
        {charts::smart_art::layout_xml(art.layout), names::ct_diagram_layout, names::rel_diagram_layout},
        {charts::smart_art::quick_style_xml(), names::ct_diagram_style, names::rel_diagram_quick_style},
        {charts::smart_art::colors_xml(art.colors), names::ct_diagram_colors, names::rel_diagram_colors},
        {charts::smart_art::drawing_xml(art, width, height), names::ct_diagram_drawing, names::rel_diagram_drawing},
    }};
    std::array<std::string, 5> ids;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        embed.parts.push_back({names_[i], parts[i].bytes, std::string(parts[i].content_type), PartRels{}});
        ids[i] = rels.add(parts[i].rel_type, target(names_[i]));
    }
    W w;
    w.open("a:graphic", {{"xmlns:a", names::ns_drawingml}});
    w.open("a:graphicData", {{"uri", names::uri_diagram}});
    w.empty("dgm:relIds", {{"xmlns:dgm", names::ns_diagram},
                           {"xmlns:r", names::ns_r},
                           {"r:dm", ids[0]},
                           {"r:lo", ids[1]},
                           {"r:qs", ids[2]},
                           {"r:cs", ids[3]}});
    w.close("a:graphicData").close("a:graphic");
    return w.take();
}

// A chart part generated from the description, its data held in the part, and the graphic that
// refers to it.
std::string chart_graphic(Writer& wr, const doc::chart::ChartSpec& chart, PartRels& rels) {
    // Asks for the name first, so without one neither a part nor a relationship is added.
    auto names_ = wr.embed.fresh_set({"word/charts/chart"}, ".xml");
    if (names_.size() != 1) return {};
    wr.embed.parts.push_back(
        {names_[0], charts::chart_spec::chart_xml(chart), std::string(names::ct_chart), PartRels{}});
    // Relationship targets are written relative to the main document part, where the graphic is
    // placed.
    std::string id = rels.add(names::rel_chart, relative(names::part_main, names_[0]));
    W w;
    w.open("a:graphic", {{"xmlns:a", names::ns_drawingml}});
    w.open("a:graphicData", {{"uri", names::uri_chart}});
    w.empty("c:chart", {{"xmlns:c", names::ns_chart}, {"xmlns:r", names::ns_r}, {"r:id", id}});
    w.close("a:graphicData").close("a:graphic");
    return w.take();
}

// Tries the chart description, then the diagram description, then the markup as read, so an
// editable description always wins over the source. Generated text is parsed back so that
// write_graphic_tree gets an element tree in every case.
std::optional<El> graphic_tree(Writer& wr, const obj::Graphic& g, PartRels& rels) {
    const doc::graphic::Graphic& graphic = *g.graphic;
    // Charts and diagrams with an editable description are written from parts generated from it.
    if (graphic.chart) {
        auto parsed = parse_ns(chart_graphic(wr, **graphic.chart, rels));
        if (!parsed) return std::nullopt;
        return std::move(*parsed);
    }
    if (graphic.smartArt) {
        auto parsed = parse_ns(wr.smart_art_graphic(**graphic.smartArt, rels, g.w, g.h));
        if (!parsed) return std::nullopt;
        return std::move(*parsed);
    }
    if (!graphic.source) return std::nullopt;
    // The drawing carried as read, its parts copied and its relationships renumbered; ink is
    // brought to the object's current frame.
    std::optional<Writer::ResizeRequest> resize;
    // Only ink carries its size inside its own markup and needs bringing up to date; for the
    // others the frame's extent gives the current size.
    if (graphic.kind == GraphicKind::ink) resize = Writer::ResizeRequest{g.float_, g.alt, g.w, g.h};
    return wr.embedded_tree(**graphic.source, rels, resize);
}

// The tree is completed before the run is begun, so a graphic that cannot be produced leaves no
// trace in the text.
void Writer::graphic_object(W& w, const obj::Graphic& g, const doc::props::CharProps& props, PartRels& rels) {
    std::optional<El> tree = graphic_tree(*this, g, rels);
    if (!tree) return;
    write_graphic_tree(*this, w, g, std::move(*tree), props);
}

}  // namespace quirewell::docx::write
