// Charts, SmartArt diagrams and ink: graphic frames drawn at read time, with their markup carried
// for saving; extended charts and ink strokes wrapped in alternate content.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

#include "base/white_space.hpp"
#include "charts/chart/chart.hpp"
#include "charts/chart/switches.hpp"
#include "charts/diagram/diagram.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

using doc::graphic::Graphic;
using doc::graphic::GraphicKind;
using doc::para::Float;
namespace obj = doc::para::obj;

namespace {

// The relationship of that id when it is internal and of the type.
const Rel* internal_rel(const Rels& rels, std::optional<std::string_view> id, std::string_view type) {
    if (!id) return nullptr;
    const Rel* rel = rels.by_id(*id);
    if (!rel || rel->external || !rel_is(rel->kind, type)) return nullptr;
    return rel;
}

std::string file_digits(std::string_view part) {
    auto slash = part.rfind('/');
    std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    std::string out;
    for (char c : file)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::size_t item_cost(const doc::graphic::GraphicItem& item) {
    if (const auto* p = std::get_if<doc::graphic::PathItem>(&item)) return 1 + p->segs.size();
    return 1;
}

obj::Graphic graphic_object(Graphic g, Float f, float w, float h, const std::string& descr) {
    obj::Graphic o;
    o.w = w;
    o.h = h;
    o.float_ = std::move(f);
    o.graphic = base::Shared<Graphic>(std::move(g));
    InlineObject tmp(std::move(o));
    tmp.set_alt_text(descr);
    return std::move(*tmp.as<obj::Graphic>());
}

const El* first_graphic_data(const El& drawing) { return drawing.find("a:graphicData"); }

}  // namespace

bool Reader::chart_switches_off() {
    if (chart_switches_off_) return *chart_switches_off_;
    chart_switches_off_ = false;
    for (const Rel& r : root_rels.list) {
        if (r.external || !rel_is(r.kind, names::rel_extended_props)) continue;
        const std::string* bytes = pkg.get(r.target);
        if (!bytes) break;
        auto app = xml::Tree::parse(*bytes);
        if (!app) break;
        std::string application, version;
        for (const El* e : app->els()) {
            if (e->local() == "Application") application = e->text();
            if (e->local() == "AppVersion") version = e->text();
        }
        chart_switches_off_ = charts::chart::switches_off_when_left_out(application, version);
        break;
    }
    return *chart_switches_off_;
}

std::shared_ptr<const xml::El> Reader::graphic_part(const std::string& name) {
    if (auto it = el_cache.find(name); it != el_cache.end()) return it->second;
    std::shared_ptr<const xml::El> tree;
    if (const std::string* bytes = pkg.get(name))
        if (auto parsed = parse_ns(*bytes)) {
            // An Office 2007 chart read by the schema's rule would be drawn wrong (labels on a pie,
            // axes taken as deleted); its switches are spelled out as its producer meant them.
            if (parsed->name == "c:chartSpace" && chart_switches_off()) charts::chart::spell_out_switches(*parsed);
            tree = std::make_shared<const xml::El>(std::move(*parsed));
        }
    el_cache.emplace(name, tree);
    return tree;
}

std::optional<InlineObject> Reader::read_graphic_frame(GraphicKind kind, const El& frame, const El& data,
                                                       const Rels& rels, Float f, float w, float h,
                                                       const std::string& descr) {
    const El* graphic = frame.child("a:graphic");
    std::optional<std::string> part;
    std::optional<base::Shared<doc::graphic::Embedded>> source;
    const Rel* data_rel = nullptr;
    if (kind == GraphicKind::chart) {
        const El* c = data.child("c:chart");
        if (const Rel* rel = internal_rel(rels, c ? c->attr("r:id") : std::nullopt, names::rel_chart))
            part = rel->target;
        if (graphic) source = keep_embedded(graphic->to_el(), rels, {});
    } else {
        const El* ids = data.child("dgm:relIds");
        data_rel = internal_rel(rels, ids ? ids->attr("r:dm") : std::nullopt, names::rel_diagram_data);
        const Rel* drawing_rel = nullptr;
        if (data_rel)
            if (auto tree = graphic_part(data_rel->target))
                if (const xml::El* ext = tree->find("dsp:dataModelExt"))
                    drawing_rel = internal_rel(rels, ext->attr("relId"), names::rel_diagram_drawing);
        std::vector<std::string> further;
        if (drawing_rel) further.push_back(drawing_rel->id);
        if (graphic) source = keep_embedded(graphic->to_el(), rels, further);
        if (drawing_rel) {
            part = drawing_rel->target;
        } else if (data_rel) {
            std::string digits = file_digits(data_rel->target);
            if (!digits.empty())
                for (const Rel& r : rels.list)
                    if (!r.external && rel_is(r.kind, names::rel_diagram_drawing) && file_digits(r.target) == digits) {
                        part = r.target;
                        break;
                    }
        }
    }
    for (float& e : f.effect) e = std::max(e, 0.0f);
    if (!part) {
        Graphic g;
        g.kind = kind;
        g.w = w;
        g.h = h;
        g.source = std::move(source);
        return InlineObject(graphic_object(std::move(g), std::move(f), w, h, descr));
    }
    auto key = std::make_tuple(static_cast<int>(kind), *part, std::bit_cast<std::uint32_t>(w),
                               std::bit_cast<std::uint32_t>(h));
    if (auto it = graphic_cache.find(key); it != graphic_cache.end()) {
        obj::Graphic o;
        o.w = w;
        o.h = h;
        o.float_ = std::move(f);
        o.graphic = it->second;
        InlineObject out(std::move(o));
        out.set_alt_text(descr);
        return out;
    }
    Graphic g;
    g.kind = kind;
    g.w = w;
    g.h = h;
    if (graphic_budget > 0) {
        if (auto tree = graphic_part(*part)) {
            if (kind == GraphicKind::chart) {
                g.items = charts::chart::chart_items(*tree, pc.theme_colors, w, h);
            } else {
                Rels drawing_rels = pkg.rels(*part);
                g.items = charts::diagram::diagram_items(*tree, pc.theme_colors, diagram_drawing(drawing_rels), w, h,
                                                         &g.gradients);
            }
        }
        std::uint64_t cost = 0;
        for (const auto& item : g.items) cost += item_cost(item);
        graphic_budget -= std::min(graphic_budget, cost);
    }
    if (!g.items.empty()) {
        if (kind == GraphicKind::chart) {
            if (auto tree = graphic_part(*part))
                if (auto chart = charts::chart_spec::spec_of(*tree))
                    g.chart = base::Shared<doc::chart::ChartSpec>(std::move(*chart));
        } else if (data_rel) {
            if (auto tree = graphic_part(data_rel->target))
                if (auto art = charts::smart_art::spec_of(*tree))
                    g.smartArt = base::Shared<doc::smart_art::SmartArtSpec>(std::move(*art));
        }
    }
    if (!g.chart && !g.smartArt) g.source = std::move(source);
    base::Shared<Graphic> shared(std::move(g));
    graphic_cache[key] = shared;
    obj::Graphic o;
    o.w = w;
    o.h = h;
    o.float_ = std::move(f);
    o.graphic = std::move(shared);
    InlineObject out(std::move(o));
    out.set_alt_text(descr);
    return out;
}

charts::diagram::PictureResolver Reader::diagram_drawing(const Rels& drawing_rels) {
    return [this, &drawing_rels](std::string_view id) { return media_for(drawing_rels, id); };
}

bool Reader::is_ink_part(const Rels& rels, std::optional<std::string_view> id, const Rel** found) {
    const Rel* rel = internal_rel(rels, id, names::rel_custom_xml);
    if (!rel) return false;
    auto ct = types().of(rel->target);
    if (!ct || *ct != names::ct_inkml) return false;
    if (found) *found = rel;
    return true;
}

std::optional<InlineObject> Reader::read_ink_frame(const El& frame, const El& data, const Rels& rels, Float f, float w,
                                                   float h, const std::string& descr) {
    const El* part = data.child("w14:contentPart");
    if (!part || !is_ink_part(rels, part->attr("r:id"), nullptr)) return std::nullopt;
    const El* graphic = frame.child("a:graphic");
    auto source = graphic ? keep_embedded(graphic->to_el(), rels, {}) : std::nullopt;
    if (!source) return std::nullopt;
    auto spin = story::xfrm_spin(part->child("w14:xfrm"));
    float rot = std::fmod(spin.rot, 360.0f);
    if (rot < 0) rot += 360.0f;
    f.rot = rot >= 0 && rot < 360 ? rot : 0;
    f.flipH = spin.flipH;
    f.flipV = spin.flipV;
    auto [ph, pv] = f.spin_pad(w, h);
    f.effect[0] = std::clamp(f.effect[0] - ph, 0.0f, 1584.0f);
    f.effect[2] = std::clamp(f.effect[2] - ph, 0.0f, 1584.0f);
    f.effect[1] = std::clamp(f.effect[1] - pv, 0.0f, 1584.0f);
    f.effect[3] = std::clamp(f.effect[3] - pv, 0.0f, 1584.0f);
    Graphic g;
    g.kind = GraphicKind::ink;
    g.items.push_back(doc::graphic::ImageItem{{0, 0, w, h}, ""});
    g.w = w;
    g.h = h;
    g.source = std::move(source);
    return InlineObject(graphic_object(std::move(g), std::move(f), w, h, descr));
}

std::optional<InlineObject> Reader::read_ink_content_part(const El& el, const Rels& rels) {
    if (!is_ink_part(rels, el.attr("r:id"), nullptr)) return std::nullopt;
    auto source = keep_embedded(el.to_el(), rels, {});
    if (!source) return std::nullopt;
    Graphic g;
    g.kind = GraphicKind::ink;
    g.source = std::move(source);
    return InlineObject(graphic_object(std::move(g), Float{}, 0, 0, ""));
}

std::optional<InlineObject> Reader::read_ink_alternate(std::uint32_t depth, bool header, const El& el,
                                                       const Rels& rels) {
    const El* branch = story::children_of_choice(el);
    if (!branch || branch->name != "mc:Choice") return std::nullopt;
    const El* drawing = branch->child("w:drawing");
    const El* data = drawing ? first_graphic_data(*drawing) : nullptr;
    if (!data || data->attr("uri") != std::optional<std::string_view>(names::uri_ink)) return std::nullopt;
    const El* fallback = el.child("mc:Fallback");
    std::optional<InlineObject> fb;
    if (fallback)
        if (const El* pict = fallback->child("w:pict")) fb = read_vml(depth, header, *pict, rels);
    auto out = read_drawing(depth, *drawing, rels);
    if (!out) return fb;
    auto* go = out->as<obj::Graphic>();
    if (!go) return out;
    Graphic& g = go->graphic.make_mut();
    if (fb)
        if (const auto* pic = fb->as<obj::Image>())
            g.items = {doc::graphic::ImageItem{{0, 0, go->w, go->h}, pic->media}};
    if (fallback) {
        xml::El alt(std::string("mc:AlternateContent"));
        alt.nodes.emplace_back(branch->clone());
        alt.nodes.emplace_back(fallback->clone());
        if (auto kept = keep_embedded(alt, rels, {})) g.source = std::move(*kept);
    }
    return out;
}

std::optional<InlineObject> Reader::read_chartex_alternate(std::uint32_t depth, const El& el, const Rels& rels) {
    const El* choice = nullptr;
    for (const El* c : el.children("mc:Choice")) {
        const El* drawing = c->child("w:drawing");
        const El* data = drawing ? first_graphic_data(*drawing) : nullptr;
        if (data && data->attr("uri") == std::optional<std::string_view>(names::uri_chartex)) {
            choice = c;
            break;
        }
    }
    if (!choice) return std::nullopt;
    const auto tokens = base::white_space_words(choice->attr("Requires").value_or(""));
    if (tokens.empty() || std::find(tokens.begin(), tokens.end(), "?") != tokens.end()) return std::nullopt;
    const El* fallback = el.child("mc:Fallback");
    if (!fallback) return std::nullopt;
    xml::El alt(std::string("mc:AlternateContent"));
    alt.nodes.emplace_back(choice->clone());
    alt.nodes.emplace_back(fallback->clone());
    auto kept = keep_embedded(alt, rels, {});
    if (!kept) return std::nullopt;
    const El* drawing = fallback->child("w:drawing");
    if (!drawing) return std::nullopt;
    auto pic = read_drawing(depth, *drawing, rels);
    const auto* img = pic ? pic->as<obj::Image>() : nullptr;
    if (!img) return std::nullopt;
    Graphic g;
    g.kind = GraphicKind::chart;
    g.items.push_back(doc::graphic::ImageItem{{0, 0, img->w, img->h}, img->media});
    g.w = img->w;
    g.h = img->h;
    g.source = std::move(*kept);
    obj::Graphic o;
    o.w = img->w;
    o.h = img->h;
    o.alt = img->alt;
    o.float_ = img->float_;
    o.graphic = base::Shared<Graphic>(std::move(g));
    return InlineObject(std::move(o));
}

}  // namespace quirewell::docx::read
