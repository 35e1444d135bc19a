// Re-saving keeps what a document had: every real document in testdata/docx is read, written and
// read again. The two models must be equal, and the re-saved package must keep every element and
// attribute of the original, counted per content type (so that renamed parts still compare),
// except the few listed below that carry no meaning of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/edit/edit.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "helpers.hpp"
#include "xml/reader.hpp"

namespace quirewell::docx::testing {
namespace {

// What may be fewer after saving, by element name or "element@attribute" ("@name" for the
// attribute on any element), in parts of one content type ("" for any), and why.
struct MayGo {
    const char* type;
    const char* key;
    const char* reason;
};

constexpr const char* kApp = "application/vnd.openxmlformats-officedocument.extended-properties+xml";
constexpr const char* kCore = "application/vnd.openxmlformats-package.core-properties+xml";
constexpr const char* kNumbering = "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";

const MayGo kMayGo[] = {
    // The conditional formatting a table style gives a paragraph, row or cell: a cache that
    // follows from the table's style and look, which the reading program works out again.
    {"", "w:cnfStyle", "table-style condition cache"},
    // A Strict original says so on its root; the package written is transitional.
    {"", "w:document@w:conformance", "conformance class of a Strict original"},
    // Revision-save ids tie paragraphs to editing sessions of the program that wrote them; a new
    // save is a new session.
    {"", "@w:rsidR", "revision-save id"},
    {"", "@w:rsidRPr", "revision-save id"},
    {"", "@w:rsidRDefault", "revision-save id"},
    {"", "@w:rsidP", "revision-save id"},
    {"", "@w:rsidDel", "revision-save id"},
    {"", "@w:rsidSect", "revision-save id"},
    {"", "@w:rsidTr", "revision-save id"},
    {"", "w:rsid", "revision-save id"},
    {"", "w:rsid@w:val", "revision-save id"},
    {"", "w:rsids", "revision-save id list"},
    {"", "w:rsidRoot", "revision-save id"},
    {"", "@w14:paraId", "paragraph ids of one editing session"},
    {"", "@w14:textId", "paragraph ids of one editing session"},
    {"", "@wp14:anchorId", "drawing ids of one editing session"},
    {"", "@wp14:editId", "drawing ids of one editing session"},
    // Proofing marks are recomputed by whoever checks the text next.
    {"", "w:proofErr", "spelling/grammar mark"},
    {"", "w:proofErr@w:type", "spelling/grammar mark"},
    {"", "w:proofState", "spelling/grammar state"},
    // A smart tag around runs and a comment's own reference mark: nothing draws them.
    {"", "w:smartTag", "not read"},
    {"", "w:annotationRef", "not read"},
    // Text effects are saved as the record holds them: a theme colour and its modifiers as the
    // colour they give, and the 3-D settings, which are not read, not at all.
    {"", "w14:schemeClr", "saved as the colour it gives"},
    {"", "w14:lumMod", "saved as the colour it gives"},
    {"", "w14:lumOff", "saved as the colour it gives"},
    {"", "w14:satMod", "saved as the colour it gives"},
    {"", "w14:shade", "saved as the colour it gives"},
    {"", "w14:tint", "saved as the colour it gives"},
    {"", "w14:props3d", "not read"},
    {"", "w14:bevelT", "not read"},
    {"", "w14:contourClr", "not read"},
    // A page break the last program's layout put there; our layout makes its own.
    {"", "w:lastRenderedPageBreak", "layout cache"},
    // Adjacent runs of equal formatting are joined into one.
    {"", "w:r", "joined runs"},
    {"", "w:t", "joined runs"},
    {"", "w:rPr", "joined runs"},
    {"", "@xml:space", "joined runs"},
    // The pieces of one field's instruction, formatted alike, are joined into one.
    {"", "w:instrText", "joined instruction pieces"},
    // What a list part says beyond the levels its lists are drawn with is not read: template codes,
    // unused-level marks, restarting after a break, the list style a definition defines, the id of
    // another program's last clean-up, and the picture settings of a picture bullet beyond its size.
    {kNumbering, "w:lvl@w:tplc", "not read"},
    {kNumbering, "w:lvl@w:tentative", "not read"},
    {kNumbering, "w:abstractNum@w15:restartNumberingAfterBreak", "not read"},
    {kNumbering, "w:styleLink", "not read"},
    {kNumbering, "w:numIdMacAtCleanup", "not read"},
    {kNumbering, "o:lock", "not read"},
    // Statistics and the identity of the program that saved: the saving program writes its own
    // (we count words and paragraphs; pages, lines and characters need a layout, and the lists of
    // headings and hyperlinks are caches other programs rebuild).
    {kApp, "ep:Application", "the saving program"},
    {kApp, "ep:AppVersion", "the saving program"},
    {kApp, "ep:TotalTime", "editing time of the last program"},
    {kApp, "ep:Pages", "statistics"},
    {kApp, "ep:Lines", "statistics"},
    {kApp, "ep:Characters", "statistics"},
    {kApp, "ep:CharactersWithSpaces", "statistics"},
    {kApp, "ep:HeadingPairs", "cache of headings"},
    {kApp, "ep:TitlesOfParts", "cache of headings"},
    {kApp, "ep:HLinks", "cache of hyperlinks"},
    {kApp, "vt:vector", "in the caches above"},
    {kApp, "vt:variant", "in the caches above"},
    {kApp, "vt:lpstr", "in the caches above"},
    {kApp, "vt:lpwstr", "in the caches above"},
    {kApp, "vt:i4", "in the caches above"},
    {kApp, "vt:vector@size", "in the caches above"},
    {kApp, "vt:vector@baseType", "in the caches above"},
    // Core properties the document does not hold (when last printed, the language, the status,
    // identifier and version), and a revision count of none, which a save numbers afresh.
    {kCore, "cp:lastPrinted", "not read"},
    {kCore, "dc:language", "not read"},
    {kCore, "cp:contentStatus", "not read"},
    {kCore, "dc:identifier", "not read"},
    {kCore, "cp:version", "not read"},
    {kCore, "cp:revision", "a revision count of none"},
    {kCore, "cp:coreProperties", "a part holding none of the properties the document holds"},
};

// An element that may go takes its attributes with it.
bool fidelity_allowed(const std::string& type, const std::string& key) {
    std::string_view k = key;
    std::size_t at = k.find('@');
    std::string_view attr = at == std::string_view::npos ? std::string_view{} : k.substr(at);
    std::string_view element = k.substr(0, at);
    for (const MayGo& a : kMayGo) {
        if (*a.type && type != a.type) continue;
        if (k == a.key || element == a.key || (!attr.empty() && attr == a.key)) return true;
    }
    return false;
}

using MarkupHistogram = std::map<std::string, std::size_t>;

// Elements that only restate a default, by name (and the element they sit in, "" for any), the
// attribute that says so and its values.
struct Redundant {
    const char* element;
    const char* parent;
    const char* attr;
    std::vector<std::string_view> values;
    bool alone;  // only when the element has no other attribute
    const char* reason;
};

const Redundant kRedundant[] = {
    {"w:tblInd", "", "w:w", {"0", "0pt"}, false, "a table indent of zero is the default"},
    {"w:documentProtection", "", "w:enforcement", {"0", "false", "off"}, true, "protection off, naming nothing"},
    {"w:formProt", "", "w:val", {"0", "false", "off"}, true, "a section's form fields are not protected unless said"},
    {"w:pgNumType", "", "w:fmt", {"decimal"}, true, "page numbers are decimal unless said"},
    {"w:textDirection", "", "w:val", {"lrTb", "tb"}, true, "text runs left to right, top to bottom unless said"},
    {"w:numFmt", "w:footnotePr", "w:val", {"decimal"}, true, "footnotes are numbered in decimal unless said"},
    {"w:effect", "", "w:val", {"none"}, true, "text is not animated unless said"},
    // The drawing grid only guides placing shapes while editing; a spacing of zero is no spacing
    // at all, read as the default one.
    {"w:drawingGridHorizontalSpacing", "", "w:val", {"0", "0pt"}, true, "a drawing grid of no spacing has the default"},
    {"w:drawingGridVerticalSpacing", "", "w:val", {"0", "0pt"}, true, "a drawing grid of no spacing has the default"},
};

// Attributes that only restate a default, with the element that carries them.
struct RedundantAttr {
    const char* element;
    const char* attr;
    std::vector<std::string_view> values;
    const char* reason;
};

const RedundantAttr kRedundantAttrs[] = {
    {"w:tab", "w:leader", {"none"}, "a tab stop has no leader unless said"},
    {"w:ind", "w:hanging", {"0", "0pt"}, "a hanging indent of zero is written as a first-line indent of zero"},
    {"w:docGrid", "w:type", {"default"}, "a section has no document grid unless said"},
    {"w:docGrid", "w:charSpace", {"0"}, "no extra character pitch unless said"},
    {"w:cols", "w:equalWidth", {"1", "true", "on"}, "columns are of equal width unless said"},
    {"w:cols", "w:sep", {"0", "false", "off"}, "no line between columns unless said"},
    {"w:pgBorders", "w:display", {"allPages"}, "page borders are drawn on every page unless said"},
};

constexpr const char* kStyles = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";

// A style's list reference that names a level but no list takes the list of its nearest base
// style; where no base names one it shows no list, and the reader drops it (the count of list
// references then falls by one; where a base names a list it is written with that list).
bool level_without_list(const El& el, const std::string& type) {
    return type == kStyles && el.name == "w:numPr" && !el.child("w:numId");
}

bool redundant(const El& el, std::string_view parent) {
    for (const Redundant& r : kRedundant) {
        if (el.name != r.element || (*r.parent && parent != r.parent) || (r.alone && el.attrs.size() != 1)) continue;
        auto v = el.attr(r.attr);
        if (v && std::find(r.values.begin(), r.values.end(), *v) != r.values.end()) return true;
    }
    return false;
}

// An on/off property given as "true" or "on" says what the bare element says (the reader takes
// both as on, and the writer writes the bare element); "1" is left out, as it is also a number.
// An explicit off is counted: against a base style that turns the property on, it shows.
bool on_spelled_out(const El& el, std::string_view attr, std::string_view value) {
    return el.name.starts_with("w:") && attr == "w:val" && el.attrs.size() == 1 && el.els().empty() &&
           (value == "true" || value == "on");
}

bool redundant_attr(std::string_view element, std::string_view attr, std::string_view value) {
    for (const RedundantAttr& r : kRedundantAttrs)
        if (element == r.element && attr == r.attr &&
            std::find(r.values.begin(), r.values.end(), value) != r.values.end())
            return true;
    return false;
}

// How much of the document a run's properties apply to: the bytes of its text, and one for each
// other piece of content (a tab, a break, a symbol, a drawing) but what may go (a layout's page
// break). Joining two runs of equal formatting keeps the sum, so run properties are counted with
// this weight.
// A field's end mark and a comment's reference marks show nothing: the end takes its field's
// formatting and a reference its style alone, so what their runs say is not counted.
bool shows_nothing(const El& e) {
    return e.name == "w:commentReference" || e.name == "w:annotationRef" ||
           (e.name == "w:fldChar" && e.attr("w:fldCharType") == std::optional<std::string_view>("end"));
}

std::size_t run_weight(const El& run) {
    std::size_t n = 0;
    for (const Node& c : run.nodes)
        if (const El* e = c.el(); e && e->name != "w:rPr" && e->name != "w:lastRenderedPageBreak" && !shows_nothing(*e))
            n += (e->name == "w:t" || e->name == "w:delText" || e->name == "w:instrText") ? e->text().size() : 1;
    return n;
}

// Counts every element and attribute below `el`, each `weight` times. An element of an unknown
// namespace is counted as "*:" and its local name, and compared by local names. Property parts
// hold one value per element: an empty one says nothing and is not counted.
// Strict files name the parts of a shape or group in the drawing namespace and a box's content in
// the Word 2006 namespace, and give indents by start and end; a transitional package says the
// same with other names, by which they are counted.
std::string transitional_name(const std::string& name) {
    static const std::map<std::string, std::string, std::less<>> kNames = {
        {"wp:wsp", "wps:wsp"},
        {"wp:cNvSpPr", "wps:cNvSpPr"},
        {"wp:cNvCnPr", "wps:cNvCnPr"},
        {"wp:spPr", "wps:spPr"},
        {"wp:style", "wps:style"},
        {"wp:txbx", "wps:txbx"},
        {"wp:linkedTxbx", "wps:linkedTxbx"},
        {"wp:bodyPr", "wps:bodyPr"},
        {"wp:wgp", "wpg:wgp"},
        {"wp:grpSp", "wpg:grpSp"},
        {"wp:grpSpPr", "wpg:grpSpPr"},
        {"wp:cNvGrpSpPr", "wpg:cNvGrpSpPr"},
        {"wp:graphicFrame", "wpg:graphicFrame"},
        {"wp:cNvFrPr", "wpg:cNvFrPr"},
        {"*:txbxContent", "w:txbxContent"},
    };
    auto it = kNames.find(name);
    return it == kNames.end() ? name : it->second;
}

std::string transitional_attr(std::string_view element, const std::string& attr) {
    if (element == "w:ind") {
        if (attr == "w:start") return "w:left";
        if (attr == "w:end") return "w:right";
        if (attr == "w:startChars") return "w:leftChars";
        if (attr == "w:endChars") return "w:rightChars";
    }
    return attr;
}

// A container of paragraph, run, row, cell or table properties says nothing when it holds
// nothing, or only what may go (a table-style condition cache): a writer leaves it out. (An empty
// section container is a section break and is counted.)
bool says_nothing(const El& el, const std::string& type) {
    static const std::set<std::string, std::less<>> kContainers = {"w:pPr", "w:rPr", "w:trPr", "w:tcPr", "w:tblPr"};
    if (!kContainers.contains(el.name) || !el.attrs.empty() || !el.deep_text().empty()) return false;
    for (const El* c : el.els()) {
        bool nothing = kContainers.contains(c->name) ? says_nothing(*c, type)
                                                     : fidelity_allowed(type, c->name) || redundant(*c, el.name);
        if (!nothing) return false;
    }
    return true;
}

// The entries of a table of contents link to the headings' "_Toc" bookmarks. Word processors
// show a contents entry in its contents style, not in the link character style its runs name, and
// the reader takes that style off the links of a contents field on purpose (so that the entries
// show and edit as they look): it is not counted there.
bool contents_link(const El& el) {
    return el.name == "w:hyperlink" && el.attr("w:anchor").value_or("").starts_with("_Toc");
}

bool contents_link_style(const El& el, bool in_contents_link) {
    return in_contents_link && el.name == "w:rStyle" &&
           el.attr("w:val") == std::optional<std::string_view>("Hyperlink");
}

// A field shows in the formatting of its result: a character style only the run of its begin mark
// names (the office suite puts a link's style there) shows nothing, and the reader takes the
// result's formatting for the field. Whether the run at `i` of `siblings` is such a begin mark:
// one fldChar "begin", followed at its level by a separate mark and result text before its end.
const El* only_field_char(const El& run) {
    const El* mark = nullptr;
    for (const El* c : run.els()) {
        if (c->name == "w:rPr") continue;
        if (c->name != "w:fldChar" || mark) return nullptr;
        mark = c;
    }
    return mark;
}

bool begin_of_shown_result(const std::vector<const El*>& siblings, std::size_t i) {
    const El* begin = siblings[i]->name == "w:r" ? only_field_char(*siblings[i]) : nullptr;
    if (!begin || begin->attr("w:fldCharType") != std::optional<std::string_view>("begin")) return false;
    int nested = 0;
    bool separated = false;
    for (std::size_t j = i + 1; j < siblings.size(); ++j) {
        if (siblings[j]->name != "w:r") continue;
        for (const El* c : siblings[j]->els()) {
            if (c->name == "w:fldChar") {
                auto t = c->attr("w:fldCharType").value_or("");
                if (t == "begin")
                    ++nested;
                else if (t == "separate" && nested == 0)
                    separated = true;
                else if (t == "end" && nested-- == 0)
                    return false;
            } else if (c->name == "w:t" && separated && nested == 0 && !c->text().empty()) {
                return true;
            }
        }
    }
    return false;
}

void count_markup(const El& el, MarkupHistogram& h, const std::string& type, bool properties, std::size_t weight = 1,
                  int depth = 0, std::string_view parent = {}, bool in_contents_link = false, bool begin_mark = false) {
    if (depth > 256) return;
    // Not read, and all it holds goes with it: a row's own exceptions to its table's properties,
    // and what a smart tag says of its runs (the runs are read; nothing draws the tag).
    if (el.name == "w:tblPrEx" || el.name == "w:smartTagPr") return;
    if (begin_mark && parent == "w:rPr" && el.name == "w:rStyle") return;
    if (properties && depth > 0 && el.attrs.empty() && el.deep_text().empty() && el.els().empty()) return;
    if (redundant(el, parent) || says_nothing(el, type) || contents_link_style(el, in_contents_link) ||
        level_without_list(el, type))
        return;
    in_contents_link = in_contents_link || contents_link(el);
    std::string name = transitional_name(el.name.starts_with("?:") ? "*:" + el.name.substr(2) : el.name);
    h[name] += weight;
    for (const auto& [attr, value] : el.attrs) {
        std::string a = transitional_attr(name, attr.starts_with("?:") ? "*:" + attr.substr(2) : attr);
        if (!redundant_attr(name, a, value) && !on_spelled_out(el, a, value)) h[name + "@" + a] += weight;
    }
    // A property given twice in one run-properties container (two font elements, the second
    // naming a face the first gave already) is read as one: what the repeat restates is not
    // counted.
    std::vector<const El*> earlier;
    std::vector<const El*> children = el.els();
    std::size_t index = 0;
    for (const Node& n : el.nodes)
        if (const El* c = n.el()) {
            bool begin_of_shown = begin_of_shown_result(children, index++);
            if (el.name == "w:rPr" && !c->attrs.empty() && c->els().empty()) {
                bool repeat = false;
                for (const El* e : earlier)
                    if (e->name == c->name) repeat = true;
                earlier.push_back(c);
                if (repeat) {
                    for (const auto& [attr, value] : c->attrs) {
                        bool restated = false;
                        for (const El* e : earlier)
                            if (e != c && e->name == c->name && e->attr(attr) == std::optional<std::string_view>(value))
                                restated = true;
                        if (!restated) h[c->name + "@" + attr] += weight;
                    }
                    continue;
                }
            }
            std::size_t w = el.name == "w:r" && c->name == "w:rPr" ? run_weight(el) : weight;
            bool mark =
                begin_of_shown || (begin_mark && ((el.name == "w:r" && c->name == "w:rPr") || el.name == "w:rPr"));
            count_markup(*c, h, type, properties, w, depth + 1, el.name, in_contents_link, mark);
        }
}

// "a:b@c:d" as "b@d".
std::string local_names(std::string_view key) {
    std::size_t at = key.find('@');
    auto local = [](std::string_view n) {
        std::size_t colon = n.rfind(':');
        return std::string(colon == std::string_view::npos ? n : n.substr(colon + 1));
    };
    if (at == std::string_view::npos) return local(key);
    return local(key.substr(0, at)) + "@" + local(key.substr(at + 1));
}

bool xml_content_type(std::string_view type) { return type.ends_with("+xml") || type.ends_with("/xml"); }

// Element and attribute counts of every XML part, keyed by content type.
std::map<std::string, MarkupHistogram> markup_histograms(const Package& pkg) {
    ContentTypes types = ContentTypes::read(pkg);
    std::map<std::string, MarkupHistogram> out;
    for (const auto& [name, bytes] : pkg.parts) {
        auto type = types.of(name);
        // The content-type table is checked through the grouping itself.
        if (!type || !xml_content_type(*type) || name.ends_with(".rels") || name == "[Content_Types].xml") continue;
        auto el = parse_ns(bytes);
        if (!el) continue;
        // A part that holds nothing (an empty list of numberings) says nothing: it is left out.
        if (el->attrs.empty() && el->els().empty() && el->deep_text().empty()) continue;
        bool properties = type->ends_with("-properties+xml");
        count_markup(*el, out[std::string(*type)], std::string(*type), properties);
    }
    return out;
}

// Which members of the two documents differ, with the first differing block of a story.
std::string model_difference_of(const doc::Document& a, const doc::Document& b) {
    std::ostringstream out;
    auto blocks = [&](const char* what, const doc::Blocks& x, const doc::Blocks& y) {
        if (x == y) return;
        out << what << " (" << x.size() << " vs " << y.size() << " blocks";
        for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
            if (!(x[i] == y[i])) {
                out << ", first difference at " << i;
                break;
            }
        out << "); ";
    };
    blocks("body", a.body, b.body);
    if (!(a.lastSection == b.lastSection)) out << "lastSection; ";
    if (a.parts.size() != b.parts.size()) out << "parts count " << a.parts.size() << " vs " << b.parts.size() << "; ";
    for (const auto& [id, p] : a.parts) {
        auto it = b.parts.find(id);
        if (it == b.parts.end())
            out << "part " << id << " missing; ";
        else if (!(p == it->second))
            blocks(("part " + std::to_string(id)).c_str(), p.blocks, it->second.blocks);
    }
    if (!(a.styles == b.styles)) out << "styles; ";
    if (!(a.numbering == b.numbering)) out << "numbering; ";
    if (!(a.comments == b.comments)) out << "comments; ";
    if (!(a.revisions == b.revisions)) out << "revisions; ";
    if (!(a.settings == b.settings)) out << "settings; ";
    if (!(a.core == b.core)) out << "core; ";
    if (!(a.sources == b.sources)) out << "sources; ";
    if (!(a.customProps == b.customProps)) out << "customProps; ";
    if (!(a.footnoteSeparators == b.footnoteSeparators)) out << "footnoteSeparators; ";
    if (!(a.endnoteSeparators == b.endnoteSeparators)) out << "endnoteSeparators; ";
    if (!(a.media == b.media)) out << "media; ";
    for (const auto& [k, v] : a.passthrough) {
        auto it = b.passthrough.find(k);
        if (it == b.passthrough.end())
            out << "passthrough " << k << " missing; ";
        else if (!(v == it->second))
            out << "passthrough " << k << " differs; ";
    }
    for (const auto& [k, v] : b.passthrough)
        if (!a.passthrough.count(k)) out << "passthrough " << k << " added; ";
    return out.str();
}

std::vector<std::string> fidelity_corpus() {
    std::vector<std::string> out;
    std::filesystem::path dir = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx";
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".docx") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A document of testdata/docx read and written again: the file's bytes, the model read and the
// package saved. A failure to read or write is reported, and leaves `saved` empty.
struct Resaved {
    std::string original;
    doc::Document read;
    std::string saved;
};

Resaved resaved(const std::string& file) {
    Resaved r;
    r.original = read_fixture("docx/" + file);
    auto d = read::read(r.original);
    if (!d) {
        ADD_FAILURE() << file << ": " << d.error().message();
        return r;
    }
    auto saved = write::write_as(*d, Flavor::Document);
    if (!saved) {
        ADD_FAILURE() << file << ": " << saved.error().message();
        return r;
    }
    r.read = std::move(*d);
    r.saved = std::move(*saved);
    return r;
}

// "document.main" for "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml".
std::string short_type(std::string_view type) {
    for (std::string_view p : {"application/vnd.openxmlformats-officedocument.", "wordprocessingml.", "application/"})
        if (type.starts_with(p)) type.remove_prefix(p.size());
    if (type.ends_with("+xml")) type.remove_suffix(4);
    return std::string(type);
}

// Losses not mended yet, one per line: file, content type, name, count before and after saving.
// The test holds them to exactly these figures, so that a mended loss is taken off the list and
// no new one joins it unnoticed.
constexpr const char* kOpenLossesFile = "docx/fidelity-open-losses.tsv";

const std::set<std::string>& open_losses() {
    static const std::set<std::string> lines = [] {
        std::set<std::string> out;
        std::istringstream in(read_fixture(kOpenLossesFile));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') out.insert(line);
        return out;
    }();
    return lines;
}

// Every face a part's runs, paragraph marks and styles name for a slot is named for that slot
// after saving: the faces of each slot are kept apart. Equations name their own faces; a slot
// that follows a theme face is saved as the face the theme gives and is not compared.
void collect_fonts(const El& el, std::set<std::string>& out, int depth = 0) {
    if (depth > 256) return;
    for (const El* c : el.els()) {
        if (c->name.starts_with("m:")) continue;
        if (c->name == "w:rFonts") {
            // Each slot's named face; a slot that follows a theme face is saved as the face the
            // theme gives, so only the named ones are compared.
            std::map<std::string, std::string> attrs(c->attrs.begin(), c->attrs.end());
            for (const auto& [name, theme] :
                 {std::pair{"w:ascii", "w:asciiTheme"}, std::pair{"w:hAnsi", "w:hAnsiTheme"},
                  std::pair{"w:eastAsia", "w:eastAsiaTheme"}, std::pair{"w:cs", "w:cstheme"}})
                if (!attrs.count(theme) && attrs.count(name)) out.insert(std::string(name) + "=" + attrs[name]);
        }
        collect_fonts(*c, out, depth + 1);
    }
}

// The root element of a part of a package, when the package opens and holds the part.
std::optional<El> part_root(const std::string& package, const std::string& part) {
    auto p = Package::open(package);
    if (!p) return std::nullopt;
    auto root = p->xml(part);
    if (!root || !*root) return std::nullopt;
    return std::move(**root);
}

std::set<std::string> fonts_of(const std::string& package, const std::string& part) {
    std::set<std::string> out;
    if (auto root = part_root(package, part)) collect_fonts(*root, out);
    return out;
}

class Fidelity : public ::testing::TestWithParam<std::string> {};

TEST_P(Fidelity, ResavedDocumentKeepsModelAndMarkup) {
    const std::string& file = GetParam();
    Resaved r = resaved(file);
    ASSERT_FALSE(r.saved.empty());
    auto second = read::read(r.saved);
    ASSERT_TRUE(second.has_value()) << second.error().message();
    // The first save renumbers what the reader numbers in reading order (header and footer parts,
    // revisions, relationship ids of kept markup), so the model is compared from the first saved
    // form on: saving that again must give the same document. What the first save kept of the
    // original is compared through the markup counts below.
    auto again = write::write_as(*second, Flavor::Document);
    ASSERT_TRUE(again.has_value()) << again.error().message();
    auto third = read::read(*again);
    ASSERT_TRUE(third.has_value()) << third.error().message();
    // The settings part kept for the next save is merged with what we write, so its bytes change.
    doc::Document a = *second, b = *third;
    a.passthrough.erase("quirewell:settings.orig");
    b.passthrough.erase("quirewell:settings.orig");
    EXPECT_TRUE(a == b) << model_difference_of(a, b);

    auto original = Package::open(r.original);
    auto saved = Package::open(r.saved);
    ASSERT_TRUE(original && saved);
    auto before = markup_histograms(*original);
    auto after = markup_histograms(*saved);
    std::set<std::string> lost;
    for (const auto& [type, h] : before) {
        const MarkupHistogram& kept = after[type];
        MarkupHistogram kept_local;
        for (const auto& [key, m] : kept) kept_local[local_names(key)] += m;
        for (const auto& [key, n] : h) {
            bool unknown = key.find("*:") != std::string::npos;
            const MarkupHistogram& in = unknown ? kept_local : kept;
            auto it = in.find(unknown ? local_names(key) : key);
            std::size_t m = it == in.end() ? 0 : it->second;
            if (m < n && !fidelity_allowed(type, key))
                lost.insert(file + "\t" + short_type(type) + "\t" + key + "\t" + std::to_string(n) + "\t" +
                            std::to_string(m));
        }
    }
    // The re-saved files, for a look with other programs (peer-diff).
    if (const char* dir = std::getenv("QW_FIDELITY_SAVED_DIR")) {
        std::ofstream f(std::filesystem::path(dir) / file, std::ios::binary);
        f << r.saved;
    }
    if (const char* out = std::getenv("QW_FIDELITY_LOSSES_OUT")) {
        std::ofstream f(out, std::ios::app);
        for (const std::string& l : lost) f << l << "\n";
    }
    const std::set<std::string>& open = open_losses();
    std::ostringstream worse, better;
    for (const std::string& l : lost)
        if (!open.count(l)) worse << "  " << l << "\n";
    for (const std::string& l : open)
        if (l.starts_with(file + "\t") && !lost.count(l)) better << "  " << l << "\n";
    EXPECT_EQ(worse.str(), "") << "markup lost on re-saving (file, content type, name, count before and after)";
    for (const char* part : {"word/document.xml", "word/styles.xml"}) {
        std::set<std::string> kept_fonts = fonts_of(r.saved, part);
        std::string lost_fonts;
        for (const std::string& f : fonts_of(r.original, part))
            if (!kept_fonts.count(f)) lost_fonts += "  " + f + "\n";
        EXPECT_EQ(lost_fonts, "") << "faces lost on re-saving in " << part;
    }
    EXPECT_EQ(better.str(), "") << "less is lost than " << kOpenLossesFile
                                << " says: take these lines out of it (or regenerate it with QW_FIDELITY_LOSSES_OUT)";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Fidelity, ::testing::ValuesIn(fidelity_corpus()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - 5);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace quirewell::docx::testing

namespace quirewell::docx::testing {
namespace {

std::string part_of(const std::string& package, const std::string& name) {
    auto p = Package::open(package);
    if (!p) return {};
    const std::string* bytes = p->get(name);
    return bytes ? *bytes : std::string();
}

// The theme part comes back byte for byte while the document's theme is unchanged, and is
// written fresh once it changes.
TEST(FidelityTheme, KeptWhileUnchanged) {
    std::string bytes = read_fixture("docx/Comment002.docx");
    auto d = read::read(bytes);
    ASSERT_TRUE(d.has_value());
    std::string original = part_of(bytes, "word/theme/theme1.xml");
    ASSERT_FALSE(original.empty());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(part_of(*saved, "word/theme/theme1.xml"), original);

    for (int change = 0; change < 2; ++change) {
        doc::Document edited = *d;
        if (change == 0)
            edited.settings.themeColors[4] = doc::props::Rgb{1, 2, 3};
        else
            edited.settings.minorFont = "Other Face";
        auto resaved = write::write_as(edited, Flavor::Document);
        ASSERT_TRUE(resaved.has_value());
        std::string theme = part_of(*resaved, "word/theme/theme1.xml");
        EXPECT_NE(theme, original) << change;
        auto back = read::read(*resaved);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->settings.themeColors, edited.settings.themeColors) << change;
        EXPECT_EQ(back->settings.minorFont, edited.settings.minorFont) << change;
    }
}

// Mail-merge settings come back with their data source (an outside file, related as it was) and
// their recipient list (a part of the package), under the ids the merged settings name.
// The bibliography sources are written from the model, unchanged or not: what the sources do not
// hold (the file's ids) is not written, and the sources and the style read back as they were.
TEST(FidelitySources, WrittenFromTheModel) {
    std::string bytes = read_fixture("docx/test_various.docx");
    auto d = read::read(bytes);
    ASSERT_TRUE(d.has_value());
    ASSERT_FALSE(d->sources.empty());
    ASSERT_NE(part_of(bytes, "customXml/item1.xml").find("b:Guid"), std::string::npos);

    for (int change = 0; change < 3; ++change) {
        doc::Document edited = *d;
        if (change == 1)
            edited.sources[0].title = "Another title";
        else if (change == 2)
            edited.settings.bibStyle = "Chicago";
        auto resaved = write::write_as(edited, Flavor::Document);
        ASSERT_TRUE(resaved.has_value());
        std::string part = part_of(*resaved, "customXml/item1.xml");
        EXPECT_EQ(part.find("b:Guid"), std::string::npos) << change;
        auto back = read::read(*resaved);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->sources, edited.sources) << change;
        EXPECT_EQ(back->settings.bibStyle, edited.settings.bibStyle) << change;
    }
}

// mailmerge.docx's settings name a data source and a recipient list through relationships of the
// settings part. Saved again, its mail merge settings are left out with them (they would name
// relationships of the package read); the view and the proofing state stay.
TEST(FidelitySettings, MailMergeSettingsNamingRelationshipsAreLeftOut) {
    auto d = read::read(read_fixture("docx/mailmerge.docx"));
    ASSERT_TRUE(d.has_value());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto p = Package::open(*saved);
    ASSERT_TRUE(p.has_value());
    auto settings = p->xml("word/settings.xml");
    ASSERT_TRUE(settings && *settings);
    EXPECT_EQ((*settings)->child("w:mailMerge"), nullptr);
    EXPECT_NE((*settings)->child("w:view"), nullptr);
    EXPECT_NE((*settings)->child("w:proofState"), nullptr);
    for (const Rel& r : p->rels("word/settings.xml").list)
        EXPECT_FALSE(r.kind.ends_with("/mailMergeSource") || r.kind.ends_with("/recipientData")) << r.kind;
    EXPECT_EQ(p->get("word/recipientData.xml"), nullptr);
}

// A settings part read from a Strict package keeps what the model does not hold under the root it
// was read with, Strict namespaces and all, and is read back with the settings written into it.
TEST(FidelitySettings, StrictSettingsAreMergedUnderTheirOwnRoot) {
    auto d = read::read(read_fixture("docx/Strict01.docx"));
    ASSERT_TRUE(d.has_value());
    ASSERT_TRUE(d->passthrough.contains("quirewell:settings.orig"));
    d->settings.trackChanges = true;
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    const std::string settings = part_of(*saved, "word/settings.xml");
    EXPECT_NE(settings.find("xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\""), std::string::npos)
        << settings;
    EXPECT_NE(settings.find("<w:view w:val=\"web\"/>"), std::string::npos);
    EXPECT_NE(settings.find("<w:trackRevisions/>"), std::string::npos);
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->settings.trackChanges);
    EXPECT_FLOAT_EQ(back->settings.defaultTab, d->settings.defaultTab);
}

// The zoom a document is saved at comes back, also for a file whose settings part is kept.
TEST(FidelitySettings, TheZoomSavedIsTheDocumentsOwn) {
    auto d = read::read(read_fixture("docx/Headers.docx"));
    ASSERT_TRUE(d.has_value());
    ASSERT_TRUE(d->passthrough.contains("quirewell:settings.orig"));
    ASSERT_EQ(d->settings.zoom, (doc::Zoom{70, std::nullopt}));
    for (const auto& zoom : {std::optional<doc::Zoom>(doc::Zoom{150, doc::ZoomFit::pageWidth}),
                             std::optional<doc::Zoom>(doc::Zoom{85, std::nullopt}), std::optional<doc::Zoom>()}) {
        doc::Document edited = *d;
        edited.settings.zoom = zoom;
        auto saved = write::write_as(edited, Flavor::Document);
        ASSERT_TRUE(saved.has_value());
        const std::string settings = part_of(*saved, "word/settings.xml");
        EXPECT_EQ(settings.find("<w:zoom "), settings.rfind("<w:zoom ")) << "one zoom";
        EXPECT_NE(settings.find("<w:rsids>"), std::string::npos) << "the rest is kept";
        auto back = read::read(*saved);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->settings.zoom.value_or(doc::Zoom{100, std::nullopt}),
                  zoom.value_or(doc::Zoom{100, std::nullopt}))
            << settings;
    }
}

// The values of one attribute, in order, wherever it stands in a part.
std::vector<std::string> attr_values(const std::string& xml, const std::string& name) {
    std::vector<std::string> out;
    const std::string lead = " " + name + "=\"";
    for (std::size_t at = xml.find(lead); at != std::string::npos; at = xml.find(lead, at + 1)) {
        std::size_t from = at + lead.size();
        out.push_back(xml.substr(from, xml.find('"', from) - from));
    }
    return out;
}

// Pictures, charts, diagrams and embedded workbooks of a Strict package are written back from
// their markup in the Transitional forms of their graphic kinds and relationship types.
TEST(FidelityObjects, StrictMarkupIsWrittenInTransitionalForms) {
    auto d = read::read(read_fixture("docx/Strict01.docx"));
    ASSERT_TRUE(d.has_value());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto p = Package::open(*saved);
    ASSERT_TRUE(p.has_value());
    const std::string main = part_of(*saved, "word/document.xml");
    std::vector<std::string> kinds = attr_values(main, "uri");
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "http://schemas.openxmlformats.org/drawingml/2006/picture"),
              kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "http://schemas.openxmlformats.org/drawingml/2006/chart"),
              kinds.end());
    for (const std::string& kind : kinds) EXPECT_EQ(kind.find("purl.oclc.org"), std::string::npos) << kind;
    Rels rels = p->rels("word/document.xml");
    std::size_t named = 0;
    for (const char* attr : {"r:embed", "r:id", "r:dm", "r:lo", "r:qs", "r:cs"})
        for (const std::string& id : attr_values(main, attr)) {
            const Rel* r = rels.by_id(id);
            ASSERT_NE(r, nullptr) << attr << " " << id;
            EXPECT_EQ(r->kind.find("purl.oclc.org"), std::string::npos) << r->kind;
            ++named;
        }
    EXPECT_GE(named, 8u);
}

// Comments saved from real files: a picture in a comment is related from the comments part, and
// every entry of the extension parts names a paragraph of the comments part.
TEST(FidelityComments, PicturesAndExtensionEntriesPointIntoTheCommentsPart) {
    for (const char* file : {"docx/testComment.docx", "docx/Comment002.docx"}) {
        auto d = read::read(read_fixture(file));
        ASSERT_TRUE(d.has_value()) << file;
        ASSERT_FALSE(d->comments.empty()) << file;
        auto saved = write::write_as(*d, Flavor::Document);
        ASSERT_TRUE(saved.has_value()) << file;
        auto p = Package::open(*saved);
        ASSERT_TRUE(p.has_value()) << file;
        const std::string comments = part_of(*saved, "word/comments.xml");
        Rels rels = p->rels("word/comments.xml");
        for (const std::string& id : attr_values(comments, "r:embed")) {
            const Rel* r = rels.by_id(id);
            ASSERT_NE(r, nullptr) << file << " " << id;
            EXPECT_TRUE(r->kind.ends_with("/image")) << file;
            EXPECT_NE(p->get(r->target), nullptr) << file << " " << r->target;
        }
        if (std::string(file) == "docx/testComment.docx") {
            EXPECT_EQ(attr_values(comments, "r:embed").size(), 1u);
        }
        std::vector<std::string> paras = attr_values(comments, "w14:paraId");
        std::set<std::string> known(paras.begin(), paras.end());
        EXPECT_EQ(known.size(), paras.size()) << file << ": paragraph ids repeat";
        for (auto [part, attr] : {std::pair{"word/commentsExtended.xml", "w15:paraId"},
                                  {"word/commentsExtended.xml", "w15:paraIdParent"},
                                  {"word/commentsIds.xml", "w16cid:paraId"}}) {
            std::vector<std::string> named = attr_values(part_of(*saved, part), attr);
            if (std::string(attr) != "w15:paraIdParent") {
                EXPECT_EQ(named.size(), d->comments.size()) << file << part;
            }
            for (const std::string& id : named) EXPECT_TRUE(known.contains(id)) << file << " " << part << " " << id;
        }
    }
}

// Picture bullets are written as VML pictures of their size, with one picture frame type, and
// come back as they were; a changed size is what is written.
TEST(FidelityNumbering, PictureBulletsAreWrittenAtTheirSize) {
    auto d = read::read(read_fixture("docx/bullet-picture.docx"));
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(d->numbering.picBullets.size(), 2u);
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    std::string numbering = part_of(*saved, "word/numbering.xml");
    EXPECT_NE(numbering.find("width:11.25pt;height:11.25pt"), std::string::npos) << numbering;
    EXPECT_EQ(numbering.find("_x0000_t75\" coordsize"), numbering.rfind("_x0000_t75\" coordsize"));  // one frame type
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->numbering.picBullets, d->numbering.picBullets);

    doc::Document edited = *d;
    edited.numbering.picBullets[1].width = 20;
    auto fresh = write::write_as(edited, Flavor::Document);
    ASSERT_TRUE(fresh.has_value());
    numbering = part_of(*fresh, "word/numbering.xml");
    EXPECT_NE(numbering.find("width:20pt"), std::string::npos);
    auto again = read::read(*fresh);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->numbering.picBullets, edited.numbering.picBullets);
}

// A Strict package relates its extended properties with a camel-case type: they are read as
// properties, not carried as an unknown part beside the ones we write.
TEST(FidelityStrict, PropertyPartsAreKnown) {
    auto d = read::read(read_fixture("docx/Strict01.docx"));
    ASSERT_TRUE(d.has_value());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto p = Package::open(*saved);
    ASSERT_TRUE(p.has_value());
    std::size_t extended = 0;
    for (const Rel& r : p->rels("").list)
        if (r.kind.ends_with("extended-properties") || r.kind.ends_with("extendedProperties")) ++extended;
    EXPECT_EQ(extended, 1u);
    for (const auto& [name, data] : p->parts) EXPECT_FALSE(name.starts_with("word/embeddings/part")) << name;
}

// The shapes of test_2006ml.docx take their gradient fills from the fill styles of the file's
// theme, which the model does not hold: the saved theme keeps them, and the office suite draws
// the title page's gradient as the original has it (written fresh, the theme's fills are plain
// and the gradient turns).
TEST(FidelityTheme, TheFillStylesShapesReferToAreKept) {
    const std::string bytes = read_fixture("docx/test_2006ml.docx");
    const std::string original = part_of(bytes, "word/theme/theme1.xml");
    const std::size_t from = original.find("<a:fillStyleLst>"), to = original.find("</a:fillStyleLst>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string fills = original.substr(from, to - from);
    ASSERT_NE(fills.find("<a:gradFill"), std::string::npos);
    auto d = read::read(bytes);
    ASSERT_TRUE(d.has_value());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(part_of(*saved, "word/theme/theme1.xml").find(fills), std::string::npos);
}

// A Strict theme comes back in the Transitional vocabulary of the package we write, with what the
// model does not read of it (fonts per script, fill and effect styles), its percentages in
// thousandths; written fresh once the theme changes.
TEST(FidelityStrict, ThemeIsKeptInTheTransitionalVocabulary) {
    std::string bytes = read_fixture("docx/Strict01.docx");
    auto d = read::read(bytes);
    ASSERT_TRUE(d.has_value());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    std::string theme = part_of(*saved, "word/theme/theme1.xml");
    EXPECT_EQ(theme.find("purl.oclc.org"), std::string::npos);
    EXPECT_NE(theme.find(R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"), std::string::npos);
    EXPECT_NE(theme.find(R"(<a:lumMod val="110000"/>)"), std::string::npos);
    EXPECT_EQ(theme.find(R"(%")"), std::string::npos);
    // The theme family's extension is of a vocabulary the reader does not know: left out, and
    // no declaration of it is needed.
    EXPECT_EQ(theme.find("themeFamily"), std::string::npos);
    EXPECT_EQ(theme.find("?:"), std::string::npos);
    EXPECT_NE(theme.find(R"(<a:font script="Jpan")"), std::string::npos);
    auto parsed = xml::parse_ns(theme);
    ASSERT_TRUE(parsed.has_value());
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->settings.themeColors, d->settings.themeColors);
    EXPECT_EQ(back->settings.minorFont, d->settings.minorFont);

    doc::Document edited = *d;
    edited.settings.minorFont = "Other Face";
    auto fresh = write::write_as(edited, Flavor::Document);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(part_of(*fresh, "word/theme/theme1.xml").find("thm15:themeFamily"), std::string::npos);
}

// The charts and diagrams of a document's body, in order.
std::vector<const doc::graphic::Graphic*> body_graphics(const doc::Document& d) {
    std::vector<const doc::graphic::Graphic*> out;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* g = o.as<doc::para::obj::Graphic>()) out.push_back(&*g->graphic);
    return out;
}

// The parts a Strict package's objects and settings reach (a chart and its workbook, a diagram's
// five parts, the font table, web settings, custom XML properties) are carried into the package
// we write in the Transitional vocabulary, with Transitional relationship types, and read back
// as they were read from the original. (The settings part itself keeps the root it was read
// with: it is merged with the kept part.)
TEST(FidelityStrict, CarriedPartsAreWrittenInTheTransitionalVocabulary) {
    const std::string original = read_fixture("docx/Strict01.docx");
    auto d = read::read(original);
    ASSERT_TRUE(d.has_value());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto p = Package::open(*saved);
    ASSERT_TRUE(p.has_value());
    for (const auto& [name, bytes] : p->parts) {
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        if (name != "word/settings.xml") {
            EXPECT_EQ(bytes.find("purl.oclc.org"), std::string::npos) << name;
        }
        EXPECT_TRUE(xml::well_formed(bytes)) << name;
    }

    // Each carried kind, found through the relationships that reach it.
    Rels main = p->rels("word/document.xml");
    auto target = [&](const Rels& rels, std::string_view kind) -> std::string {
        for (const Rel& r : rels.list)
            if (r.kind == kind) return r.target;
        return {};
    };
    const std::string t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string chart = target(main, t + "chart");
    ASSERT_FALSE(chart.empty());
    EXPECT_NE(part_of(*saved, chart)
                  .find(R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")"
                        R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"),
              std::string::npos);
    const std::string book = target(p->rels(chart), t + "package");
    ASSERT_FALSE(book.empty());
    EXPECT_NE(p->get(book), nullptr) << book;
    for (const char* kind : {"diagramData", "diagramLayout", "diagramQuickStyle", "diagramColors"}) {
        const std::string part = target(main, t + kind);
        ASSERT_FALSE(part.empty()) << kind;
        EXPECT_NE(part_of(*saved, part).find(R"(xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram")"),
                  std::string::npos)
            << kind;
    }
    EXPECT_FALSE(target(main, "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing").empty());
    const std::string fonts = target(main, t + "fontTable");
    const std::string web = target(main, t + "webSettings");
    ASSERT_FALSE(fonts.empty());
    ASSERT_FALSE(web.empty());
    for (const std::string& part : {fonts, web})
        EXPECT_NE(
            part_of(*saved, part).find(R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"),
            std::string::npos)
            << part;
    const std::string item = target(main, t + "customXml");
    ASSERT_FALSE(item.empty());
    EXPECT_EQ(part_of(*saved, item), part_of(original, "customXml/item1.xml")) << "custom data stays its owner's";
    const std::string props = target(p->rels(item), t + "customXmlProps");
    ASSERT_FALSE(props.empty());
    EXPECT_NE(
        part_of(*saved, props).find(R"(xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml")"),
        std::string::npos);

    // Read back, the chart and the diagram are drawn and described as from the original.
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    auto before = body_graphics(*d), after = body_graphics(*back);
    ASSERT_EQ(after.size(), before.size());
    std::set<doc::graphic::GraphicKind> kinds;
    for (std::size_t i = 0; i < before.size(); ++i) {
        kinds.insert(after[i]->kind);
        EXPECT_EQ(after[i]->kind, before[i]->kind) << i;
        EXPECT_FALSE(after[i]->items.empty()) << i;
        EXPECT_TRUE(after[i]->items == before[i]->items) << i;
        EXPECT_EQ(after[i]->chart.has_value(), before[i]->chart.has_value()) << i;
        if (after[i]->chart && before[i]->chart) {
            EXPECT_TRUE(**after[i]->chart == **before[i]->chart) << i;
        }
        EXPECT_EQ(after[i]->smartArt.has_value(), before[i]->smartArt.has_value()) << i;
        if (after[i]->smartArt && before[i]->smartArt) {
            EXPECT_TRUE(**after[i]->smartArt == **before[i]->smartArt) << i;
        }
    }
    EXPECT_TRUE(kinds.contains(doc::graphic::GraphicKind::chart));
    EXPECT_TRUE(kinds.contains(doc::graphic::GraphicKind::diagram));
    EXPECT_EQ(back->settings.romanFonts, d->settings.romanFonts);
}

// What each section shows as its header and footer of each kind (default, first, even): the text
// of the part it names (or inherits from the section before) and the drawings in it, one line per
// section and kind.
void collect_sections(const El& el, std::vector<const El*>& out, int depth = 0) {
    if (depth > 64) return;
    for (const El* c : el.els()) {
        if (c->name == "w:sectPrChange" || c->name == "w:pPrChange") continue;
        if (c->name == "w:sectPr") out.push_back(c);
        collect_sections(*c, out, depth + 1);
    }
}

std::size_t count_named(const El& el, std::string_view name, int depth = 0) {
    if (depth > 256) return 0;
    std::size_t n = el.name == name;
    for (const El* c : el.els()) n += count_named(*c, name, depth + 1);
    return n;
}

void text_of_runs(const El& el, std::string& out, int depth = 0) {
    if (depth > 256) return;
    if (el.name == "w:t") out += el.text();
    for (const El* c : el.els()) text_of_runs(*c, out, depth + 1);
}

std::string header_kinds(const std::string& package) {
    auto p = Package::open(package);
    if (!p) return "unreadable";
    auto root = p->xml("word/document.xml");
    if (!root || !*root) return "no main part";
    Rels rels = p->rels("word/document.xml");
    std::vector<const El*> sections;
    collect_sections(**root, sections);
    std::map<std::string, std::string> shown;
    std::string out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        for (const El* ref : sections[i]->els()) {
            if (ref->name != "w:headerReference" && ref->name != "w:footerReference") continue;
            std::string kind = ref->name.substr(2, 6) + "/" + std::string(ref->attr("w:type").value_or("default"));
            const Rel* r = rels.by_id(ref->attr("r:id").value_or(""));
            const std::string* bytes = r ? p->get(r->target) : nullptr;
            std::optional<El> part;
            if (bytes)
                if (auto parsed = parse_ns(*bytes)) part = std::move(*parsed);
            std::string text;
            if (part) text_of_runs(*part, text);
            shown[kind] = part ? text + " [" + std::to_string(count_named(*part, "w:drawing")) + " drawings, " +
                                     std::to_string(count_named(*part, "w:pict")) + " pictures]"
                               : "missing";
        }
        for (const auto& [kind, what] : shown) out += std::to_string(i) + " " + kind + ": " + what + "\n";
    }
    return out;
}

// Every section keeps its headers and footers of each kind: the header that held Strict01's
// watermark (its default one) holds it after saving, under whatever part name.
TEST(FidelityHeaders, SectionsKeepTheirHeadersOfEachKind) {
    for (const std::string& file : fidelity_corpus()) {
        Resaved r = resaved(file);
        if (r.saved.empty()) continue;
        EXPECT_EQ(header_kinds(r.saved), header_kinds(r.original)) << file;
    }
}

// The complex fields of a body, in the order they end: the first word of the instruction and the
// number of paragraph ends between the field's beginning and its end. Text boxes and the
// fallbacks of alternate content are left out (what they hold is another story).
struct FieldSpan {
    std::string word;
    std::size_t paragraphs = 0;
    bool operator==(const FieldSpan&) const = default;
};

void collect_field_spans(const El& el, std::size_t& paragraph, std::vector<std::pair<std::string, std::size_t>>& open,
                         std::vector<FieldSpan>& out) {
    for (const El* c : el.els()) {
        if (c->name == "w:txbxContent" || c->name == "mc:Fallback") continue;
        if (c->name == "w:fldChar") {
            std::string_view type = c->attr("w:fldCharType").value_or("");
            if (type == "begin") {
                open.emplace_back(std::string(), paragraph);
            } else if (type == "end" && !open.empty()) {
                std::istringstream words(open.back().first);
                std::string word;
                words >> word;
                for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                out.push_back({word, paragraph - open.back().second});
                open.pop_back();
            }
        } else if (c->name == "w:instrText") {
            if (!open.empty()) open.back().first += c->text();
        } else {
            collect_field_spans(*c, paragraph, open, out);
        }
        if (c->name == "w:p") ++paragraph;
    }
}

std::vector<FieldSpan> field_spans(const std::string& package) {
    auto p = Package::open(package);
    if (!p) return {};
    auto root = p->xml("word/document.xml");
    if (!root || !*root) return {};
    std::size_t paragraph = 0;
    std::vector<std::pair<std::string, std::size_t>> open;
    std::vector<FieldSpan> out;
    collect_field_spans(**root, paragraph, open, out);
    return out;
}

std::string spans_text(const std::vector<FieldSpan>& spans) {
    std::string out;
    for (const FieldSpan& s : spans) out += s.word + ":" + std::to_string(s.paragraphs) + " ";
    return out;
}

// A field whose result runs over several paragraphs (an index, a bibliography, contents) ends where
// it did after saving: test_2006ml's index closed in its first paragraph, before the section break
// that follows it, and other programs then drew the cover page's boxes wider.
TEST(FidelityFields, ResultsOverParagraphsEndWhereTheyDid) {
    for (const std::string& file : fidelity_corpus()) {
        Resaved r = resaved(file);
        if (r.saved.empty()) continue;
        std::vector<FieldSpan> before, after;
        for (const FieldSpan& s : field_spans(r.original))
            if (s.paragraphs > 0) before.push_back(s);
        for (const FieldSpan& s : field_spans(r.saved))
            if (s.paragraphs > 0) after.push_back(s);
        EXPECT_EQ(spans_text(after), spans_text(before)) << file;
    }
}

}  // namespace
}  // namespace quirewell::docx::testing

namespace quirewell::docx::testing {
namespace {

using Looks = std::vector<doc::resolve::ResolvedChar>;

// How every character of a story looks: its paragraph's style, its run's character style and its
// own formatting resolved, one entry per byte of text and one for each paragraph mark. Revisions
// are numbered afresh on saving: only whether a character has one is kept.
Looks looks_of(const doc::Document& d, const doc::Blocks& blocks) {
    Looks out;
    auto add = [&](std::optional<std::string_view> style, const doc::props::CharProps& own, std::size_t n) {
        auto look = d.styles.resolve_char_in(style, nullptr, own);
        for (auto* rev : {&look.ins, &look.del, &look.fmt})
            if (*rev) *rev = 0;
        out.insert(out.end(), n, look);
    };
    for (const auto& b : blocks)
        doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
            const std::optional<std::string_view> style =
                p.props->style ? std::optional<std::string_view>(*p.props->style) : std::nullopt;
            const std::size_t at = out.size();
            for (const doc::para::Run& run : p.runs) add(style, *run.props, run.len);
            // A comment's end stands for its reference mark, which is saved in the reference
            // style alone: its look is not compared.
            for (std::size_t i = 0, obj = 0; i + 3 <= p.text.size() && obj < p.objects.size(); ++i)
                if (p.text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
                    if (p.objects[obj++].is<doc::para::obj::CommentEnd>() && at + i + 3 <= out.size())
                        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at + i), 3, doc::resolve::ResolvedChar{});
                    i += 2;
                }
            add(style, *p.mark, 1);
        });
    return out;
}

// The stories of a document whose characters do not look as they do in the other's: the body,
// then every other story that has no counterpart (parts are numbered afresh on saving, so they
// are matched by their looks).
std::string looks_lost(const doc::Document& a, const doc::Document& b) {
    std::string out;
    const Looks body_a = looks_of(a, a.body), body_b = looks_of(b, b.body);
    if (body_a != body_b) {
        std::size_t i = 0;
        while (i < std::min(body_a.size(), body_b.size()) && body_a[i] == body_b[i]) ++i;
        out += "body from character " + std::to_string(i) + "; ";
    }
    std::vector<Looks> others;
    for (const auto& [id, part] : b.parts) others.push_back(looks_of(b, part.blocks));
    for (const auto& [id, part] : a.parts) {
        auto it = std::find(others.begin(), others.end(), looks_of(a, part.blocks));
        if (it == others.end())
            out += "part " + std::to_string(id) + "; ";
        else
            others.erase(it);
    }
    return out;
}

// The run formatting of a part's text, one entry per byte, as the elements and attributes of the
// properties that make it bold, italic, sized or coloured.
void direct_looks(const El& el, std::vector<std::string>& out, int depth = 0) {
    if (depth > 256) return;
    for (const El* c : el.els()) {
        if (c->name != "w:r") {
            direct_looks(*c, out, depth + 1);
            continue;
        }
        std::string key;
        if (const El* rpr = c->child("w:rPr"))
            for (const El* p : rpr->els()) {
                static const std::set<std::string, std::less<>> kShown = {"w:b",  "w:bCs",  "w:i",    "w:iCs",
                                                                          "w:sz", "w:szCs", "w:color"};
                if (!kShown.count(p->name)) continue;
                key += p->name;
                // A theme reference beside the colour it gives changes nothing that is shown; the
                // value beside a theme colour is the file's stand-in for it ("~"), which its writer
                // may have rounded otherwise than the theme's colour is.
                const bool themed = p->attr("w:themeColor").has_value();
                for (const auto& [name, value] : p->attrs)
                    if (!name.starts_with("w:theme"))
                        key += " " + name + (themed && name == "w:val" ? "~" : "=") + value;
                key += ";";
            }
        for (const El* piece : c->children("w:t")) out.insert(out.end(), piece->text().size(), key);
        direct_looks(*c, out, depth + 1);
    }
}

// Whether a character's look after saving is its look before: equal, but for a themed colour's
// stand-in value ("w:val~RRGGBB"), which may be written as the theme's colour, within two per
// channel of it.
bool looks_alike(const std::string& before, const std::string& after) {
    if (before == after) return true;
    if (before.size() != after.size()) return false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (before[i] != '~' || after[i] != '=' || i + 7 > before.size()) return false;
        auto b = doc::props::Rgb::parse(before.substr(i + 1, 6)), a = doc::props::Rgb::parse(after.substr(i + 1, 6));
        if (!a || !b) return false;
        auto near = [](int x, int y) { return std::abs(x - y) <= 2; };
        if (!near(a->r, b->r) || !near(a->g, b->g) || !near(a->b, b->b)) return false;
        i += 6;
    }
    return true;
}

std::vector<std::string> direct_looks(const std::string& package, const std::string& part) {
    std::vector<std::string> out;
    if (auto root = part_root(package, part)) direct_looks(*root, out);
    return out;
}

// Saving joins adjacent runs of equal formatting, so a re-saved part holds fewer run properties
// (drawing.docx: 1,278 runs become 409, and 233 "w:b" 139), but every character looks as it
// did: its own bold, italic, size and colour are the same elements, and resolved through its
// styles it has the same formatting. (Field characters and instructions show nothing; a field
// keeps one formatting for them.)
TEST(FidelityRuns, EveryCharacterKeepsItsLook) {
    for (const std::string& file : fidelity_corpus()) {
        SCOPED_TRACE(file);
        Resaved r = resaved(file);
        if (r.saved.empty()) continue;
        auto back = read::read(r.saved);
        ASSERT_TRUE(back.has_value()) << back.error().message();
        EXPECT_EQ(looks_lost(r.read, *back), "") << "characters that look different after saving";

        const auto direct_before = direct_looks(r.original, "word/document.xml");
        const auto direct_after = direct_looks(r.saved, "word/document.xml");
        ASSERT_EQ(direct_before.size(), direct_after.size());
        for (std::size_t i = 0; i < direct_before.size(); ++i)
            if (!looks_alike(direct_before[i], direct_after[i])) {
                ADD_FAILURE() << "character " << i << " was formatted [" << direct_before[i] << "] and is ["
                              << direct_after[i] << "]";
                break;
            }
    }
}

}  // namespace
}  // namespace quirewell::docx::testing
