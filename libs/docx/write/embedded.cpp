// Embedded objects written back from the markup they were read with: their parts copied into
// the package, their relationships renumbered into the part being written.
#include <algorithm>

#include "base/log.hpp"
#include "docx/common/container.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/write/embed.hpp"
#include "docx/write/writer.hpp"
#include "xml/names.hpp"
#include "xml/strict.hpp"

namespace quirewell::docx::write {

namespace {

constexpr std::string_view kEmbedTarget = "quirewell_docx::write::embed";

// Markup read from a Strict package names its relationship types and graphic kinds in the
// Strict forms; the package we write is Transitional, whose readers know only those forms.
void transitional_graphics(El& el, int depth) {
    if (depth > limits::kMaxTreeDepth) return;
    if (el.name == "a:graphicData")
        for (Attr& a : el.attrs)
            if (a.first == "uri")
                if (auto uri = xml::names::transitional_namespace(a.second)) a.second = std::string(*uri);
    for (Node& n : el.nodes)
        if (El* c = n.el()) transitional_graphics(*c, depth + 1);
}

}  // namespace

std::optional<El> Writer::embedded_tree(const doc::graphic::Embedded& embedded, PartRels& rels,
                                        const std::optional<ResizeRequest>& resize) {
    embed::EmbedWriter& e = this->embed;

    // 1. The save-wide budget of carried markup; an object over it is not charged.
    if (e.markup_budget < embedded.xml.size()) {
        QW_LOG_WARN(kEmbedTarget, "docx: too much embedded-object markup; the rest is left out");
        return std::nullopt;
    }
    e.markup_budget -= embedded.xml.size();

    // 2. Markup that does not parse is left out quietly.
    auto parsed = parse_ns(embedded.xml);
    if (!parsed) return std::nullopt;
    El tree = std::move(*parsed);

    // 3 and 4. Every id the markup uses needs a relationship that can be written.
    std::vector<std::string> used;
    embed::rel_attr_values(tree, used);
    const auto& refs = embedded.refs;
    if (!used.empty()) {
        bool complete = !refs.empty() && std::all_of(used.begin(), used.end(), [&](const std::string& id) {
            return std::any_of(refs.begin(), refs.end(), [&](const doc::graphic::EmbeddedRef& r) {
                return r.id == id && (r.external || e.available(r.target));
            });
        });
        if (!complete) {
            QW_LOG_WARN(kEmbedTarget, "docx: an embedded object's parts are missing; it is left out");
            return std::nullopt;
        }
    }

    // 5. An object whose parts were already copied gets copies of its own while the copy budget
    // lasts; otherwise it shares the copies made so far.
    std::vector<std::string> targets;
    for (const auto& r : refs)
        if (!r.external) targets.push_back(r.target);
    bool own = false;
    if (!targets.empty() && !e.new_names.empty() &&
        std::any_of(targets.begin(), targets.end(), [&](const std::string& t) { return e.new_names.contains(t); })) {
        std::uint64_t cost = e.tree_cost(targets);
        if (cost <= e.copy_budget) {
            e.copy_budget -= cost;
            own = true;
        }
    }
    embed::NameMap private_names;
    embed::NameMap shared;
    if (!own) shared = std::move(e.new_names);
    embed::NameMap& names = own ? private_names : shared;

    // 6. Copies and new ids in this part's list.
    std::unordered_map<std::string, std::string> ids;
    std::vector<std::size_t> copied;
    if (!used.empty() || !refs.empty()) {
        for (const auto& r : refs) {
            std::string id;
            if (r.external) {
                id = rels.add(xml::transitional_relationship(r.kind), r.target, true);
            } else {
                auto n = e.copy_tree(r.target, names, copied);
                if (!n) continue;
                id = rels.add(xml::transitional_relationship(r.kind), relative(names::part_main, *n), false);
            }
            ids[r.id] = id;
        }
    }
    if (!own) e.new_names = std::move(shared);

    // 7. Every id used must have been given a new one.
    for (const std::string& id : used)
        if (!ids.contains(id)) {
            QW_LOG_WARN(kEmbedTarget, "docx: an embedded object lost a part; it is left out");
            return std::nullopt;
        }

    // 8. A diagram data part names its host's relationship to the diagram drawing.
    for (std::size_t i : copied) {
        auto& part = e.parts[i];
        if (part.content_type.find("diagramData") != std::string::npos)
            part.bytes = embed::patch_rel_ids(part.bytes, ids);
    }

    // 9 and 10. The markup with its new ids, brought to the object's current frame when asked.
    embed::set_rel_ids(tree, ids);
    transitional_graphics(tree, 0);
    if (resize) resize_object(tree, resize->frame, resize->alt, 0, resize->width, resize->height);
    return tree;
}

bool Writer::embedded_object(W& w, const doc::para::obj::Image& image, const doc::props::CharProps& props,
                             PartRels& rels) {
    if (!image.ole) return false;
    auto tree = embedded_tree(**image.ole, rels, ResizeRequest{image.float_, image.alt, image.w, image.h});
    if (!tree) return false;
    rev_open(w, props);
    w.open("w:r");
    rpr(w, props);
    w.raw(tree->to_xml());
    w.close("w:r");
    rev_close(w, props);
    return true;
}

}  // namespace quirewell::docx::write
