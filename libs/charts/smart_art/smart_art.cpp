// SmartArt data part written from an editable description and read back; the definition parts.
#include "charts/smart_art/smart_art.hpp"
#include "charts/smart_art/smart_art_internal.hpp"

#include <algorithm>
#include <cstdio>

#include "xml/limits.hpp"
#include "xml/names.hpp"

namespace quirewell::charts::smart_art {

namespace {

// Turns a SmartArt description into the XML of its data, layout, quick-style and colour parts, and
// turns a data part back into a description. The parts agree because their ids come from the same
// helpers: layout_id, colors_id and quick_style_id supply both the references in the data part and
// the unique ids of the definitions. Point and connection ids depend on item position alone, so
// one description and relationship id give the same data part each time. Reading relies on that:
// spec_of collects a candidate description, writes it again with data_xml and keeps it only if
// same finds the two trees equal. Nothing is shared between calls but constant tables.
constexpr std::size_t kMaxNodes = 100;

// One layout family, used both for the ids in the data part and for the layout definition. The
// views refer to string literals in the table, so a row may be kept by reference without lifetime
// concerns.
struct LayoutRow {
    std::string_view name;  // after the layout prefix
    std::string_view category;
    std::string_view title;
    std::string_view desc;
    std::string_view alg;
    std::vector<std::pair<std::string_view, std::string_view>> params;
    std::string_view node_shape;
};

// The enum value is the index into the table, so the rows must stand in the order of the
// enumerators. A new family needs its row at the matching place and an entry in kLayouts, or
// spec_of will not recognise it.
const LayoutRow& row(SmartArtLayout layout) {
    // Built on the first call and kept until the program ends, which is what lets callers hold the
    // returned reference.
    static const std::vector<LayoutRow> rows = {
        {"default",
         "list",
         "Basic List",
         "Shows items of equal weight as blocks in rows.",
         "snake",
         {{"grDir", "tL"}, {"flowDir", "row"}, {"contDir", "sameDir"}},
         "rect"},
        {"process1",
         "process",
         "Basic Process",
         "Shows steps in order, left to right, with arrows between them.",
         "lin",
         {{"linDir", "fromL"}, {"nodeVertAlign", "mid"}},
         "roundRect"},
        {"cycle2",
         "cycle",
         "Basic Cycle",
         "Shows steps that repeat, around a circle.",
         "cycle",
         {{"stAng", "0"}, {"spanAng", "360"}},
         "ellipse"},
        {"hierarchy1",
         "hierarchy",
         "Hierarchy",
         "Shows a tree: each item below the item it belongs to.",
         "hierChild",
         {{"linDir", "fromL"}, {"chAlign", "t"}},
         "roundRect"},
        {"pyramid1",
         "pyramid",
         "Basic Pyramid",
         "Shows parts that build on each other, largest at the bottom.",
         "pyra",
         {{"linDir", "fromT"}},
         "trapezoid"},
        {"radial1",
         "cycle",
         "Basic Radial",
         "Shows items around a central idea: the first item is the centre.",
         "cycle",
         {{"stAng", "0"}, {"spanAng", "360"}, {"ctrShpMap", "fNode"}},
         "ellipse"},
        {"matrix3",
         "matrix",
         "Basic Matrix",
         "Shows parts of a whole as quadrants.",
         "snake",
         {{"grDir", "tL"}, {"flowDir", "row"}, {"contDir", "sameDir"}},
         "roundRect"},
        {"venn1",
         "relationship",
         "Basic Venn",
         "Shows overlapping ideas as overlapping circles.",
         "cycle",
         {{"stAng", "0"}, {"spanAng", "360"}},
         "ellipse"},
    };
    // The index is not range checked: the caller must pass a value that has a row.
    return rows[static_cast<std::size_t>(layout)];
}

// The candidates spec_of tries when it matches a stored layout id. A layout missing here could be
// written but not read back.
constexpr SmartArtLayout kLayouts[] = {SmartArtLayout::basicList, SmartArtLayout::process, SmartArtLayout::cycle,
                                       SmartArtLayout::hierarchy, SmartArtLayout::pyramid, SmartArtLayout::radial,
                                       SmartArtLayout::matrix,    SmartArtLayout::venn};
// The same for colour schemes: spec_of tries these in turn against the stored colour id.
constexpr SmartArtColors kColors[] = {SmartArtColors::accent1, SmartArtColors::accent2, SmartArtColors::accent3,
                                      SmartArtColors::accent4, SmartArtColors::accent5, SmartArtColors::accent6,
                                      SmartArtColors::colorful};

void declaration(W& w) {
    w.raw(xml::names::xml_declaration);
    w.raw("\n");
}

// "dgm:t" holding an empty paragraph.
void empty_text(W& w) {
    w.open("dgm:t").empty("a:bodyPr").empty("a:lstStyle");
    w.open("a:p").empty("a:endParaRPr", {{"lang", "en-US"}}).close("a:p");
    w.close("dgm:t");
}

}  // namespace

// Puts the number, as 12 upper-case hex digits with leading zeros, into the last group of a fixed
// GUID. For example, 10 ends in 00000000000A. Existing data parts are recognised by writing them
// again and comparing, so changing the prefix or the format would make spec_of refuse parts
// written before.
std::string model_id(std::uint64_t n) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%012llX", static_cast<unsigned long long>(n));
    return std::string("{5743A57A-0000-4000-8000-") + digits + "}";
}

// Blocks of four keep the ids of different items apart, and starting at 1 leaves number 0 to the
// document point. Item 2 has b = 8 and gets 9, 10, 11 and 12, ending in 9, A, B and C.
std::array<std::string, 4> item_ids(std::size_t i) {
    const std::uint64_t b = 4 * static_cast<std::uint64_t>(i);
    return {model_id(b + 1), model_id(b + 2), model_id(b + 3), model_id(b + 4)};
}

namespace detail {

// The published unique id and the category of a layout family.
std::pair<std::string, std::string_view> layout_id(SmartArtLayout layout) {
    const auto& r = row(layout);
    return {std::string(xml::names::diagram_layout_prefix) + std::string(r.name), r.category};
}

}  // namespace detail

using detail::layout_id;

// The accent number is the enum value plus one, so the accent enumerators must count up from 0.
// Value 2 gives an id ending in "accent3_2" and the category "accent3". The colourful scheme does
// not fit this pattern and is handled first.
std::pair<std::string, std::string> colors_id(SmartArtColors colors) {
    if (colors == SmartArtColors::colorful)
        return {std::string(xml::names::diagram_colors_prefix) + "colorful1", "colorful"};
    const std::string n = std::to_string(static_cast<int>(colors) + 1);
    return {std::string(xml::names::diagram_colors_prefix) + "accent" + n + "_2", "accent" + n};
}

namespace {

// The published unique id of the quick style every diagram uses.
std::string quick_style_id() { return std::string(xml::names::diagram_quick_style_prefix) + "simple1"; }

}  // namespace

// Writes all points first and the connections after them, though each refers to the other by id.
// This works without a lookup because item_ids gives the same four ids in both loops.
std::string data_xml(const SmartArtSpec& art, std::string_view rel_id) {
    W w;
    declaration(w);
    w.open("dgm:dataModel", {{"xmlns:dgm", xml::names::ns_diagram}, {"xmlns:a", xml::names::ns_drawingml}});
    w.open("dgm:ptLst");
    // Number 0 is never an item id, so a connection whose source is this id marks a top-level
    // item.
    const std::string doc_id = model_id(0);
    const auto [lo_id, lo_cat] = layout_id(art.layout);
    const auto [cs_id, cs_cat] = colors_id(art.colors);
    const std::string qs_id = quick_style_id();
    w.open("dgm:pt", {{"modelId", doc_id}, {"type", "doc"}});
    w.empty("dgm:prSet", {{"loTypeId", lo_id},
                          {"loCatId", lo_cat},
                          {"qsTypeId", qs_id},
                          {"qsCatId", "simple"},
                          {"csTypeId", cs_id},
                          {"csCatId", cs_cat}});
    w.empty("dgm:spPr");
    empty_text(w);
    w.close("dgm:pt");
    // Each item gives three points in a row: its node, then its two transitions. The node has no
    // type attribute, and that is how spec_of tells items from the other points.
    for (std::size_t i = 0; i < art.items.size(); ++i) {
        const auto ids = item_ids(i);
        w.open("dgm:pt", {{"modelId", ids[0]}}).empty("dgm:prSet").empty("dgm:spPr");
        w.open("dgm:t").empty("a:bodyPr").empty("a:lstStyle").open("a:p").open("a:r");
        w.empty("a:rPr", {{"lang", "en-US"}}).leaf("a:t", {}, art.items[i].text);
        w.close("a:r").close("a:p").close("dgm:t").close("dgm:pt");
        // Both transition points name the item's connection, ids[1], which is written later in the
        // connection list and names them in turn. For item 0 the connection is number 2, and the
        // points are 3 and 4.
        for (std::string_view type : {"parTrans", "sibTrans"}) {
            w.open("dgm:pt", {{"modelId", type == "parTrans" ? ids[2] : ids[3]}, {"type", type}, {"cxnId", ids[1]}});
            w.empty("dgm:prSet").empty("dgm:spPr");
            empty_text(w);
            w.close("dgm:pt");
        }
    }
    w.close("dgm:ptLst");
    w.open("dgm:cxnLst");
    const auto parents = art.parents();
    std::vector<std::size_t> child_count(art.items.size() + 1, 0);  // last slot: the document point
    for (std::size_t i = 0; i < art.items.size(); ++i) {
        const auto ids = item_ids(i);
        // An item without a parent counts against the extra last slot, whose index is the number
        // of items.
        const std::size_t src = parents[i] ? *parents[i] : art.items.size();
        const std::string src_id = parents[i] ? item_ids(*parents[i])[0] : doc_id;
        // The order is the item's position among the children of its own source, not in the whole
        // list. With items A, B under A, then C at the top, A gets 0, B gets 0 and C gets 1.
        const std::string ord = std::to_string(child_count[src]++);
        w.empty("dgm:cxn", {{"modelId", ids[1]},
                            {"srcId", src_id},
                            {"destId", ids[0]},
                            {"srcOrd", ord},
                            {"destOrd", "0"},
                            {"parTransId", ids[2]},
                            {"sibTransId", ids[3]}});
    }
    w.close("dgm:cxnLst");
    w.empty("dgm:bg").empty("dgm:whole");
    // The extension carries the relationship id that leads to the drawing part. spec_of needs it
    // and gives up when it is absent.
    w.open("dgm:extLst").open("a:ext", {{"uri", xml::names::ns_diagram_drawing}});
    w.empty("dsp:dataModelExt",
            {{"xmlns:dsp", xml::names::ns_diagram_drawing}, {"relId", rel_id}, {"minVer", xml::names::ns_diagram}});
    w.close("a:ext").close("dgm:extLst");
    w.close("dgm:dataModel");
    return w.take();
}

bool same(const El& a, const El& b, int depth) {
    // Bounds the recursion, so a very deep tree is reported as unequal instead of using up the
    // stack.
    if (depth > xml::limits::kMaxTreeDepth) return false;
    if (a.name != b.name || a.attrs.size() != b.attrs.size()) return false;
    // Looking up each attribute by name makes the order irrelevant. One direction is enough, since
    // the counts are equal and an XML element can't repeat an attribute name.
    for (const auto& [name, value] : a.attrs)
        if (b.attr(name) != std::optional<std::string_view>(value)) return false;
    if (a.text() != b.text()) return false;
    const auto ac = a.els();
    const auto bc = b.els();
    if (ac.size() != bc.size()) return false;
    for (std::size_t i = 0; i < ac.size(); ++i)
        if (!same(*ac[i], *bc[i], depth + 1)) return false;
    return true;
}

// Reads leniently and checks strictly at the end. The early returns stop where a needed value is
// absent or unknown; everything else that differs, such as extra formatting or other ids, is left
// to the final comparison. Nothing is returned for a diagram that could not be written back
// unchanged.
std::optional<SmartArtSpec> spec_of(const El& root) {
    const El* pts = root.child("dgm:ptLst");
    if (!pts) return std::nullopt;
    const El* doc_pt = nullptr;
    for (const El* pt : pts->children("dgm:pt"))
        if (pt->attr("type") == std::optional<std::string_view>("doc")) {
            doc_pt = pt;
            break;
        }
    const El* pr = doc_pt ? doc_pt->child("dgm:prSet") : nullptr;
    if (!pr) return std::nullopt;

    SmartArtSpec art;
    auto lo = pr->attr("loTypeId");
    if (!lo) return std::nullopt;
    bool found = false;
    // The stored id is matched against the id each layout would be written with, so there is no
    // separate parsing table to keep in step. The category is not looked at here; the final
    // comparison covers it.
    for (SmartArtLayout l : kLayouts)
        if (layout_id(l).first == *lo) {
            art.layout = l;
            found = true;
            break;
        }
    if (!found) return std::nullopt;
    auto cs = pr->attr("csTypeId");
    if (!cs) return std::nullopt;
    found = false;
    for (SmartArtColors c : kColors)
        if (colors_id(c).first == *cs) {
            art.colors = c;
            found = true;
            break;
        }
    if (!found) return std::nullopt;

    // The id is not part of the description, but the rewrite must use the same one or the trees
    // would differ.
    const El* ext = root.find("dsp:dataModelExt");
    auto rel_id = ext ? ext->attr("relId") : std::nullopt;
    if (!rel_id) return std::nullopt;

    std::vector<const El*> nodes;
    // Items take the order of the points in the list, not the order of the connections.
    for (const El* pt : pts->children("dgm:pt")) {
        if (pt->attr("type")) continue;
        nodes.push_back(pt);
        // Limits the work as well as the result: node_of below is a linear search and runs up to
        // twice for each connection.
        if (nodes.size() > kMaxNodes) return std::nullopt;
    }
    auto doc_id = doc_pt->attr("modelId");
    if (!doc_id) return std::nullopt;
    std::vector<std::optional<std::string_view>> ids;
    for (const El* n : nodes) ids.push_back(n->attr("modelId"));

    // Stays empty until a connection reaches the node, so "no level yet" differs from level 0.
    std::vector<std::optional<std::uint8_t>> levels(nodes.size());
    auto node_of = [&](std::string_view id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return i;
        return std::nullopt;
    };
    const El* cxns = root.child("dgm:cxnLst");
    if (!cxns) return std::nullopt;
    std::size_t seen = 0;
    for (const El* cx : cxns->children("dgm:cxn")) {
        // Caps the searching on an overlong list. data_xml writes one connection per item, so such
        // a list does not have its form.
        if (++seen > kMaxNodes + 1) break;
        auto dest = cx->attr("destId");
        auto target = dest ? node_of(*dest) : std::nullopt;
        if (!target) return std::nullopt;
        auto src = cx->attr("srcId");
        if (!src) return std::nullopt;
        // Children of the document point are the top level.
        if (*src == *doc_id) {
            levels[*target] = 0;
            continue;
        }
        auto source = node_of(*src);
        // The source must already have its level, so a parent's connection has to come before
        // those of its children. This also refuses loops that no top-level item leads into. The
        // test for 255 keeps the addition below from wrapping round to 0.
        if (!source || !levels[*source] || *levels[*source] == 255) return std::nullopt;
        // One deeper than the source: for A at the top, B under A and C under B, the levels become
        // 0, 1 and 2.
        levels[*target] = static_cast<std::uint8_t>(*levels[*source] + 1);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A node that no connection points to has no place in the tree.
        if (!levels[i]) return std::nullopt;
        const El* t = nodes[i]->child("dgm:t");
        const El* p = t ? t->child("a:p") : nullptr;
        if (!p) return std::nullopt;
        std::string text;
        // Joins the text of all runs. data_xml writes a single run, so a paragraph split into
        // several is refused by the comparison below.
        for (const El* r : p->children("a:r"))
            if (const El* at = r->child("a:t")) text += at->text();
        art.items.push_back({std::move(text), *levels[i]});
    }
    // Must come before the rewrite: if it changes anything that data_xml writes, the trees differ
    // and the part is refused, so a caller never gets a silently altered description.
    art.sanitize();

    // The real test of form. The rewrite is parsed so that trees are compared, not bytes, and
    // attribute order does not matter.
    auto again = parse_ns(data_xml(art, *rel_id));
    if (!again || !same(*again, root, 0)) return std::nullopt;
    return art;
}

// ---- definition parts --------------------------------------------------------------------------

namespace {

// "dgm:shape" of a type (or none), with an empty blip reference and adjust list.
void shape_el(W& w, std::string_view type) {
    // Without a type the attribute is left out altogether, not written empty. Nodes that only
    // arrange others use this form.
    if (type.empty())
        w.open("dgm:shape", {{"r:blip", ""}});
    else
        w.open("dgm:shape", {{"type", type}, {"r:blip", ""}});
    w.empty("dgm:adjLst").close("dgm:shape");
}

// Follows "dgm:presOf" in every layout node written here, including those with nothing to
// constrain.
void tail(W& w) { w.empty("dgm:constrLst").empty("dgm:ruleLst"); }

void self_map(W& w) {
    w.empty("dgm:presOf", {{"axis", "self"}});
    tail(w);
}

void desc_map(W& w) {
    w.empty("dgm:presOf", {{"axis", "desc;self"}, {"ptType", "node;node"}, {"st", "1;1"}, {"cnt", "0;1"}});
    tail(w);
}

// Leaves "dgm:layoutNode" open so that callers can nest further elements in it; each call needs a
// matching close. Callers pass false for descendants where the children get shapes of their own.
void text_node(W& w, std::string_view name, std::string_view label, std::string_view shape, bool descendants) {
    w.open("dgm:layoutNode", {{"name", name}, {"styleLbl", label}});
    w.empty("dgm:alg", {{"type", "tx"}});
    shape_el(w, shape);
    descendants ? desc_map(w) : self_map(w);
}

// Leaves the root element open for the caller to fill and close. The r prefix is declared for
// layouts only, because shape_el writes "r:blip" there and an undeclared prefix would make the
// part invalid.
void header(W& w, std::string_view root, std::string_view unique_id, std::string_view title, std::string_view desc,
            std::string_view category, bool with_r) {
    declaration(w);
    if (with_r)
        w.open(root, {{"xmlns:dgm", xml::names::ns_diagram},
                      {"xmlns:a", xml::names::ns_drawingml},
                      {"xmlns:r", xml::names::ns_r},
                      {"uniqueId", unique_id}});
    else
        w.open(root,
               {{"xmlns:dgm", xml::names::ns_diagram}, {"xmlns:a", xml::names::ns_drawingml}, {"uniqueId", unique_id}});
    w.empty("dgm:title", {{"val", title}});
    w.empty("dgm:desc", {{"val", desc}});
    w.open("dgm:catLst").empty("dgm:cat", {{"type", category}, {"pri", "1000"}}).close("dgm:catLst");
}

// The style and colour definitions each write one entry per label. Every styleLbl that layout_xml
// uses must be in this list, or its shapes would have no matching entry.
constexpr std::string_view kLabels[] = {"node1", "connector", "venn"};

// Used by both definitions, so the quick style and the colour part agree on the text colour of a
// label.
std::string_view label_text(std::string_view label) { return label == "venn" ? "tx1" : "lt1"; }

void scene(W& w) {
    w.open("dgm:scene3d");
    w.empty("a:camera", {{"prst", "orthographicFront"}});
    w.empty("a:lightRig", {{"rig", "threePt"}, {"dir", "t"}});
    w.close("dgm:scene3d");
}

// The black is a fixed value in the reference; the scheme colours for the same labels are written
// by colors_xml.
void black_ref(W& w, std::string_view name, std::string_view idx) {
    w.open(name, {{"idx", idx}}).empty("a:scrgbClr", {{"r", "0"}, {"g", "0"}, {"b", "0"}}).close(name);
}

}  // namespace

// The outer node holds the family's algorithm and parameters, and the branches below fill it with
// loops over the data points. Opens and closes must balance by hand, counting the node that each
// text_node call leaves open.
std::string layout_xml(SmartArtLayout layout) {
    const auto& r = row(layout);
    const auto [id, category] = layout_id(layout);
    W w;
    header(w, "dgm:layoutDef", id, r.title, r.desc, category, true);
    w.open("dgm:layoutNode", {{"name", "diagram"}});
    w.open("dgm:alg", {{"type", r.alg}});
    for (const auto& [type, val] : r.params) w.empty("dgm:param", {{"type", type}, {"val", val}});
    w.close("dgm:alg");
    // The outer node only arranges its children: it has no shape type and its empty "dgm:presOf"
    // maps no data.
    shape_el(w, "");
    w.empty("dgm:presOf");
    tail(w);
    if (layout == SmartArtLayout::radial) {
        // The count of 1 limits this loop to the first top-level item, which becomes the centre.
        w.open("dgm:forEach", {{"name", "middle"}, {"axis", "ch"}, {"ptType", "node"}, {"cnt", "1"}});
        text_node(w, "centre", "node1", r.node_shape, false);
        // Nested in the still open centre node, so the child axis now starts from the centre item
        // and the spokes are that item's children.
        w.open("dgm:forEach", {{"name", "around"}, {"axis", "ch"}, {"ptType", "node"}});
        text_node(w, "spoke", "node1", r.node_shape, true);
        w.close("dgm:layoutNode");
        w.close("dgm:forEach");
        w.close("dgm:layoutNode");
        w.close("dgm:forEach");
    } else if (layout == SmartArtLayout::hierarchy) {
        // The name matters: the "deeper" loop further down refers to it to repeat this whole
        // block.
        w.open("dgm:forEach", {{"name", "branches"}, {"axis", "ch"}, {"ptType", "node"}});
        w.open("dgm:layoutNode", {{"name", "branch"}});
        w.empty("dgm:alg", {{"type", "hierRoot"}});
        shape_el(w, "");
        w.empty("dgm:presOf");
        tail(w);
        // Maps only the item's own text, since its children are drawn as branches of their own.
        text_node(w, "item", "node1", r.node_shape, false);
        w.close("dgm:layoutNode");
        w.open("dgm:layoutNode", {{"name", "below"}});
        w.open("dgm:alg", {{"type", "hierChild"}}).empty("dgm:param", {{"type", "chAlign"}, {"val", "t"}});
        w.close("dgm:alg");
        shape_el(w, "");
        w.empty("dgm:presOf");
        tail(w);
        // Runs over the parent transitions, not the nodes, which gives one connector for each
        // child connection.
        w.open("dgm:forEach", {{"name", "joins"}, {"axis", "ch"}, {"ptType", "parTrans"}});
        w.open("dgm:layoutNode", {{"name", "join"}, {"styleLbl", "connector"}});
        w.open("dgm:alg", {{"type", "conn"}});
        // A bent line from the bottom centre of one shape to the top centre of the other, to suit
        // a tree that grows downwards.
        for (auto [type, val] : {std::pair<std::string_view, std::string_view>{"dim", "1D"},
                                 {"connRout", "bend"},
                                 {"begPts", "bCtr"},
                                 {"endPts", "tCtr"}})
            w.empty("dgm:param", {{"type", type}, {"val", val}});
        w.close("dgm:alg");
        shape_el(w, "conn");
        self_map(w);
        w.close("dgm:layoutNode");
        w.close("dgm:forEach");
        // Applies the "branches" loop again to the children of the current item. This recursion
        // lets a fixed definition cover a tree of any depth: for A, B under A and C under B, it is
        // entered for B and then for C.
        w.empty("dgm:forEach", {{"name", "deeper"}, {"ref", "branches"}});
        w.close("dgm:layoutNode");
        w.close("dgm:layoutNode");
        w.close("dgm:forEach");
    } else {
        // The remaining families have one shape per top-level item, with deeper items mapped into
        // that shape.
        w.open("dgm:forEach", {{"name", "items"}, {"axis", "ch"}, {"ptType", "node"}});
        text_node(w, "item", layout == SmartArtLayout::venn ? "venn" : "node1", r.node_shape, true);
        // Closes the node opened by text_node, so that an arrow becomes a sibling of the item's
        // shape, not a part of it.
        w.close("dgm:layoutNode");
        if (layout == SmartArtLayout::process || layout == SmartArtLayout::cycle) {
            // Still inside the "items" loop, so it is evaluated for each item and takes at most
            // one sibling transition after it.
            w.open("dgm:forEach", {{"name", "arrows"}, {"axis", "followSib"}, {"ptType", "sibTrans"}, {"cnt", "1"}});
            w.open("dgm:layoutNode", {{"name", "arrow"}, {"styleLbl", "connector"}});
            w.open("dgm:alg", {{"type", "conn"}}).empty("dgm:param", {{"type", "dim"}, {"val", "2D"}});
            w.close("dgm:alg");
            shape_el(w, "rightArrow");
            self_map(w);
            w.close("dgm:layoutNode");
            w.close("dgm:forEach");
        }
        w.close("dgm:forEach");
    }
    w.close("dgm:layoutNode");
    w.close("dgm:layoutDef");
    return w.take();
}

// Takes no argument because every data part refers to the same style id. Each label gets the same
// line, fill and effect references, and only the font colour differs.
std::string quick_style_xml() {
    W w;
    header(w, "dgm:styleDef", quick_style_id(), "Flat", "", "simple", false);
    scene(w);
    for (std::string_view label : kLabels) {
        w.open("dgm:styleLbl", {{"name", label}});
        scene(w);
        w.empty("dgm:sp3d").empty("dgm:txPr");
        w.open("dgm:style");
        black_ref(w, "a:lnRef", "2");
        black_ref(w, "a:fillRef", "1");
        black_ref(w, "a:effectRef", "0");
        w.open("a:fontRef", {{"idx", "minor"}}).empty("a:schemeClr", {{"val", label_text(label)}}).close("a:fontRef");
        w.close("dgm:style");
        w.close("dgm:styleLbl");
    }
    w.close("dgm:styleDef");
    return w.take();
}

// Builds the definition whose id data_xml stores for the same scheme; both take it from colors_id.
// The title uses the same value plus one, so value 2 is titled "Accent 3".
std::string colors_xml(SmartArtColors colors) {
    const auto [id, category] = colors_id(colors);
    const bool colorful = colors == SmartArtColors::colorful;
    const std::string title = colorful ? "Colorful" : "Accent " + std::to_string(static_cast<int>(colors) + 1);
    W w;
    header(w, "dgm:colorsDef", id, title, "", category, false);
    for (std::string_view label : kLabels) {
        w.open("dgm:styleLbl", {{"name", label}});
        // The colourful scheme lists all six accents for the fill, while the others list just
        // their own. Outline and text colours do not depend on the scheme.
        w.open("dgm:fillClrLst", {{"meth", colorful ? "cycle" : "repeat"}});
        if (colorful) {
            for (int i = 1; i <= 6; ++i) w.empty("a:schemeClr", {{"val", "accent" + std::to_string(i)}});
        } else {
            w.empty("a:schemeClr", {{"val", "accent" + std::to_string(static_cast<int>(colors) + 1)}});
        }
        w.close("dgm:fillClrLst");
        w.open("dgm:linClrLst", {{"meth", "repeat"}}).empty("a:schemeClr", {{"val", "lt1"}}).close("dgm:linClrLst");
        w.empty("dgm:effectClrLst").empty("dgm:txLinClrLst");
        w.open("dgm:txFillClrLst", {{"meth", "repeat"}})
            .empty("a:schemeClr", {{"val", label_text(label)}})
            .close("dgm:txFillClrLst");
        w.empty("dgm:txEffectClrLst");
        w.close("dgm:styleLbl");
    }
    w.close("dgm:colorsDef");
    return w.take();
}

}  // namespace quirewell::charts::smart_art
