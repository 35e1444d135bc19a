// Carried drawing markup brought to the object's current frame: transforms, extents, VML
// styles, drawing ids, descriptions and the room a rotated object needs around its box.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "docx/common/limits.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/embed.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace {}  // namespace

// Walks the carried tree and rewrites elements by name, passing the same frame and size to every
// level. Anything nested deeper than the limit keeps its old values.
void Writer::resize_object(El& el, const doc::para::Float& f, std::string_view descr, std::size_t depth, float width,
                           float height) {
    if (depth > limits::kMaxTreeDepth) return;
    float rot = norm_degrees(f.rot);
    if (el.name == "a:xfrm") {
        replace_spin(el, rot, f.flipH, f.flipV);
        // Only an a:ext directly inside a:xfrm is a size; extension lists use the same name for
        // their entries, which must not get size attributes. The return also keeps the walk out of
        // the transform's children.
        for (Node& n : el.nodes)
            if (El* c = n.el(); c && c->name == "a:ext") embed::set_size_attrs(*c, width, height);
        return;
    }
    if (el.name == "v:shape") {
        for (Attr& a : el.attrs)
            if (a.first == "style") {
                // The old style string is passed in along with the new frame, and only the first
                // style attribute is replaced.
                a.second = embed::vml_style_with(a.second, f, width, height);
                break;
            }
        embed::set_attr(el, "alt", descr);
    } else if (el.name == "wp:docPr") {
        // Every wp:docPr met gets a number of its own, so several drawings in one carried tree do
        // not end up sharing an id.
        std::string id = next_docpr();
        for (Attr& a : el.attrs)
            if (a.first == "id") {
                a.second = id;
                break;
            }
        embed::set_attr(el, "descr", descr);
    } else if (el.name == "wp:extent") {
        embed::set_size_attrs(el, width, height);
    } else if (el.name == "wp:inline" || el.name == "wp:anchor") {
        bool has = std::any_of(el.nodes.begin(), el.nodes.end(),
                               [](const Node& n) { return n.el() && n.el()->name == "wp:effectExtent"; });
        // rot is already within [0, 360), so this simply asks whether the object is turned. A
        // turned object reaches beyond its box and needs an effect extent even if the markup had
        // none.
        if (!has && rot > 0 && rot < 360) {
            auto extent = std::find_if(el.nodes.begin(), el.nodes.end(),
                                       [](const Node& n) { return n.el() && n.el()->name == "wp:extent"; });
            // Inserted empty, directly after wp:extent as the schema orders it; the loop over the
            // children below then reaches it and fills in its sides.
            if (extent != el.nodes.end()) el.nodes.insert(extent + 1, Node(El(std::string("wp:effectExtent"))));
        }
    } else if (el.name == "wp:effectExtent") {
        auto effect = f.effect_extent();
        auto [pad_x, pad_y] = f.spin_pad(width, height);
        // The old sides are removed first so that none appears twice; other attributes stay. An
        // effect of 2 points on the left with a pad of 5 gives 7 points, written as 88900.
        std::erase_if(el.attrs, [](const Attr& a) {
            return a.first == "l" || a.first == "t" || a.first == "r" || a.first == "b";
        });
        el.attrs.emplace_back("l", units::emu(effect[0] + pad_x));
        el.attrs.emplace_back("t", units::emu(effect[1] + pad_y));
        el.attrs.emplace_back("r", units::emu(effect[2] + pad_x));
        el.attrs.emplace_back("b", units::emu(effect[3] + pad_y));
    }
    // Has to come after the branches above, since one of them may add a child that this loop must
    // visit.
    for (Node& n : el.nodes)
        if (El* c = n.el()) resize_object(*c, f, descr, depth + 1, width, height);
}

}  // namespace quirewell::docx::write
