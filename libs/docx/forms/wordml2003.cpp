#include "docx/forms/wordml2003.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include <fmt/core.h>

#include "base/log.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"
#include "docx/common/container.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "xml/base64.hpp"
#include "zip/archive.hpp"

namespace quirewell::docx::wordml2003 {

namespace {

constexpr const char* kLog = "quirewell_docx::wordml2003";
constexpr uint64_t kMaxStories = 50'000;
constexpr std::size_t kMaxMedia = 4096;
constexpr std::size_t kMaxPictureText = 357'913'943;
constexpr uint64_t kMaxMediaBytes = 536'870'912;

std::string_view number_format(std::optional<std::string_view> value) {
    if (!value) return "decimal";
    std::string_view v = base::trim_white_space(*value);
    if (v.starts_with('+')) v.remove_prefix(1);
    uint32_t code = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), code);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return "decimal";
    switch (code) {
    case 0:
        return "decimal";
    case 1:
        return "upperRoman";
    case 2:
        return "lowerRoman";
    case 3:
        return "upperLetter";
    case 4:
        return "lowerLetter";
    case 5:
        return "ordinal";
    case 6:
        return "cardinalText";
    case 7:
        return "ordinalText";
    case 9:
        return "chicago";
    case 14:
        return "decimalFullWidth";
    case 15:
        return "decimalHalfWidth";
    case 18:
        return "decimalEnclosedCircle";
    case 19:
        return "decimalFullWidth";
    case 22:
        return "decimalZero";
    case 23:
        return "bullet";
    case 24:
        return "ganada";
    case 25:
        return "chosung";
    case 26:
        return "decimalEnclosedFullstop";
    case 27:
        return "decimalEnclosedParen";
    case 255:
        return "none";
    default:
        return "decimal";
    }
}

std::string annotation_id(std::optional<std::string_view> v) {
    if (!v || v->empty()) return "0";
    std::string_view s = *v;
    std::string_view digits = s;
    if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
    if (digits.empty()) return "0";
    for (char c : digits)
        if (c < '0' || c > '9') return "0";
    int64_t value = 0;
    std::string_view parse = s.starts_with('+') ? s.substr(1) : s;
    auto [end, ec] = std::from_chars(parse.data(), parse.data() + parse.size(), value);
    if (ec != std::errc() || end != parse.data() + parse.size()) return "0";
    return std::string(s);
}

std::string picture_extension(std::string_view data, std::string_view name) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    // The signatures are tried in this order, the first that matches naming the format: a bitmap
    // or a JPEG picture whose bytes 40 to 43 happen to read " EMF" is still that picture.
    const bool four = data.size() >= 4, two = data.size() >= 2;
    if (four && b(0) == 0x89 && b(1) == 0x50 && b(2) == 0x4E && b(3) == 0x47) return "png";
    if (two && b(0) == 0xFF && b(1) == 0xD8) return "jpeg";
    if (four && data.starts_with("GIF8")) return "gif";
    if (two && data.starts_with("BM")) return "bmp";
    if (data.size() >= 44 && data.substr(40, 4) == " EMF") return "emf";
    if (four) {
        const uint32_t word = b(0) | b(1) << 8 | b(2) << 16 | uint32_t(b(3)) << 24;
        if (word == 0x9AC6CDD7u || word == 0x00090001u) return "wmf";
    }
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string ext = ascii_lower(name.substr(dot + 1));
        bool ok = !ext.empty() && ext.size() <= 5 && ext != "rels" && ext != "xml";
        for (char c : ext) ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        if (ok) return ext;
    }
    return "bin";
}

// The data of a gzip member (RFC 1952) whose CRC and length check out, at most `limit` bytes;
// nothing for anything else.
std::optional<std::string> gunzip(std::string_view data, uint64_t limit) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() < 18 || b(0) != 0x1F || b(1) != 0x8B || b(2) != 8) return std::nullopt;
    const unsigned flags = b(3);
    std::size_t at = 10;
    if (flags & 4) {  // extra field
        if (data.size() < at + 2) return std::nullopt;
        at += 2 + (b(at) | b(at + 1) << 8);
    }
    for (unsigned flag : {8u, 16u})  // file name, comment
        if (flags & flag) {
            std::size_t end = data.find('\0', at);
            if (end == std::string_view::npos) return std::nullopt;
            at = end + 1;
        }
    if (flags & 2) at += 2;  // header CRC
    if (data.size() < at + 8) return std::nullopt;
    auto word = [&](std::size_t i) {
        return uint32_t(b(i)) | uint32_t(b(i + 1)) << 8 | uint32_t(b(i + 2)) << 16 | uint32_t(b(i + 3)) << 24;
    };
    zip::Entry entry;
    entry.method = 8;
    entry.crc = word(data.size() - 8);
    const uint32_t size = word(data.size() - 4);
    if (size > limit) return std::nullopt;
    // One byte more than declared shows a stream that goes on past its stated length.
    auto out = zip::read_entry(entry, data.substr(at, data.size() - 8 - at), std::size_t(size) + 1, size);
    if (!out || out->size() != size) return std::nullopt;
    return std::move(*out);
}

std::string_view picture_content_type(std::string_view ext) {
    if (ext == "png") return "image/png";
    if (ext == "jpeg" || ext == "jpg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp") return "image/bmp";
    if (ext == "emf") return "image/x-emf";
    if (ext == "wmf") return "image/x-wmf";
    return names::ct_octet_stream;
}

std::string wml_content_type(std::string_view suffix) {
    return std::string(names::ct_wml_prefix) + std::string(suffix) + "+xml";
}

std::string main_part(std::string_view file) { return std::string(names::main_folder) + std::string(file); }

El story_root(std::string name, std::vector<Node> nodes) {
    El e(std::move(name), body_ns());
    e.nodes = std::move(nodes);
    return e;
}

}  // namespace

bool keep(std::string_view name) {
    std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return true;
    std::string_view prefix = name.substr(0, colon);
    if (prefix == "xml") return true;
    for (const auto& [p, uri] : names::body_namespaces)
        if (p == prefix) return true;
    return false;
}

std::string rename(std::string_view name) {
    if (name == "w:vmerge") return "w:vMerge";
    if (name == "w:hmerge") return "w:hMerge";
    if (name == "w:fareast") return "w:eastAsia";
    if (!name.starts_with("w:")) return std::string(name);
    std::string out = "w:";
    bool upper = false;
    std::string_view rest = name.substr(2);
    for (std::size_t i = 0; i < rest.size();) {
        auto d = base::utf8::decode(rest, i);
        if (d.cp == '-') {
            upper = true;
        } else if (upper) {
            doc::unicode::append_upper(out, d.cp);
            upper = false;
        } else {
            out.append(rest.substr(i, d.len));
        }
        i += d.len;
    }
    return out;
}

Attrs attrs(const Attrs& list) {
    Attrs out;
    for (const auto& [k, v] : list)
        if (keep(k)) out.emplace_back(rename(k), v);
    return out;
}

namespace {

// A note property's value of the 2003 form as the later one spells it: "lower-roman" is
// "lowerRoman", "each-page" "eachPage".
std::string camel_cased(std::string_view v) {
    std::string out;
    bool up = false;
    for (char c : v) {
        if (c == '-') {
            up = true;
        } else {
            out += up && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            up = false;
        }
    }
    return out;
}

// Footnote or endnote properties of the 2003 form (of a section or of the document): the
// position, number format, start and restart, the 2003 form's separators left out.
El later_note_props(const El& pr) {
    El out(pr.name);
    for (const char* name : {"w:pos", "w:numFmt", "w:numStart", "w:numRestart"})
        if (const El* c = pr.child(name))
            if (auto v = c->attr("w:val"))
                out.nodes.emplace_back(
                    val_el(name, std::string(name) == "w:numStart" ? std::string(*v) : camel_cased(*v)));
    return out;
}

}  // namespace

El val_el(std::string_view name, std::string_view value) {
    return El(std::string(name), {{"w:val", std::string(value)}});
}

El list_pr(const El& lp) {
    El out("w:numPr");
    if (const El* ilvl = lp.child("w:ilvl"))
        if (auto v = ilvl->attr("w:val")) out.nodes.emplace_back(val_el("w:ilvl", *v));
    if (const El* ilfo = lp.child("w:ilfo"))
        if (auto v = ilfo->attr("w:val")) out.nodes.emplace_back(val_el("w:numId", *v));
    return out;
}

std::vector<Node> Conv::kids(const El& el, std::size_t slot, int depth) {
    std::vector<Node> out;
    for (const Node& n : el.nodes) {
        if (const auto* t = n.text()) {
            out.emplace_back(*t);
            continue;
        }
        auto converted = node(*n.el(), slot, depth + 1);
        for (auto& c : converted) out.push_back(std::move(c));
    }
    return out;
}

std::vector<Node> Conv::node(const El& el, std::size_t slot, int depth) {
    if (depth > limits::kMaxTreeDepth) return {};
    const std::string& name = el.name;
    std::vector<Node> out;
    if (name == "w:nfc") {
        out.emplace_back(val_el("w:numFmt", number_format(el.attr("w:val"))));
        return out;
    }
    if (name == "wx:sect" || name == "wx:sub-section" || name == "wx:pBdrGroup") return kids(el, slot, depth);
    if (name == "w:fonts" || name == "w:docPr" || name == "w:lists" || name == "w:styles" || name == "w:binData" ||
        name == "w:latentStyles" || name == "w:versionOfBuiltInStyleNames")
        return {};
    if (name == "w:hlink") {
        out.emplace_back(hyperlink(el, slot, depth));
        return out;
    }
    if (name == "w:listPr") {
        out.emplace_back(list_pr(el));
        return out;
    }
    if (name == "w:sectPr") {
        out.emplace_back(section(el, slot, depth));
        return out;
    }
    // Converted by the general rule, "lower-roman" and "each-page" would be values no later reader
    // knows, and the notes would come back numbered 1, 2, 3 where they read i, ii, iii.
    if (name == "w:footnotePr" || name == "w:endnotePr") {
        out.emplace_back(later_note_props(el));
        return out;
    }
    if (name == "w:footnote" || name == "w:endnote") {
        if (el.attr("w:type") || stories >= kMaxStories) return {};
        ++stories;
        std::string id = std::to_string(next_note_id);
        if (next_note_id < INT64_MAX) ++next_note_id;
        bool foot = name == "w:footnote";
        El note(name, {{"w:id", id}});
        note.nodes = kids(el, foot ? 1 : 2, depth);
        (foot ? footnotes : endnotes).emplace_back(std::move(note));
        out.emplace_back(El(foot ? "w:footnoteReference" : "w:endnoteReference", {{"w:id", id}}));
        return out;
    }
    if (name == "aml:annotation") return annotation(el, slot, depth);
    if (name.starts_with("?:")) {
        // An element of a namespace the format does not know (a smart tag, custom XML) wraps
        // the document's own runs and paragraphs: they stay, in its place, without it.
        for (const Node& n : el.nodes)
            if (const El* child = n.el())
                for (auto& c : node(*child, slot, depth + 1)) out.push_back(std::move(c));
        return out;
    }
    if (!keep(name)) return {};

    El converted(rename(name), attrs(el.attrs));
    converted.nodes = kids(el, slot, depth);
    if (name == "v:imagedata") {
        if (auto src = el.attr("src")) {
            if (auto it = media.find(*src); it != media.end()) {
                std::string id = rels[slot].add(names::rel_image, it->second);
                std::erase_if(converted.attrs, [](const Attr& a) { return a.first == "r:id"; });
                converted.attrs.emplace_back("r:id", id);
            }
        }
    } else if (name == "w:style") {
        for (auto& [k, v] : converted.attrs)
            if (k == "w:default" && v == "on") v = "1";
    }
    out.emplace_back(std::move(converted));
    return out;
}

El Conv::section(const El& sect, std::size_t slot, int depth) {
    std::vector<Node> refs;
    std::vector<Node> others;
    for (const Node& n : sect.nodes) {
        const El* child = n.el();
        if (!child) continue;
        bool hdr = child->name == "w:hdr";
        if (hdr || child->name == "w:ftr") {
            if (stories >= kMaxStories) continue;
            ++stories;
            auto t = child->attr("w:type");
            std::string type = t && (*t == "first" || *t == "even") ? std::string(*t) : "default";
            // The entry is reserved before the content is converted, so that a header nested in
            // this one's content gets the next number and slot (numbered after it, both would be
            // header1.xml, one lost, and the other given the nested one's relationships).
            std::size_t index = header_parts.size();
            std::string part = fmt::format("{}{}.xml", hdr ? "header" : "footer", index + 1);
            header_parts.emplace_back(part, El());
            rels.emplace_back();
            std::size_t own = 4 + index;
            auto content = kids(*child, own, depth + 1);
            header_parts[index].second = story_root(child->name, std::move(content));
            std::string id = rels[slot].add(hdr ? names::rel_header : names::rel_footer, part);
            refs.emplace_back(El(hdr ? "w:headerReference" : "w:footerReference", {{"w:type", type}, {"r:id", id}}));
            continue;
        }
        for (auto& c : node(*child, slot, depth + 1)) others.push_back(std::move(c));
    }
    El out("w:sectPr", attrs(sect.attrs));
    out.nodes = std::move(refs);
    for (auto& o : others) out.nodes.push_back(std::move(o));
    return out;
}

El Conv::hyperlink(const El& h, std::size_t slot, int depth) {
    El out("w:hyperlink");
    if (auto dest = h.attr("w:dest"); dest && !dest->empty())
        out.attrs.emplace_back("r:id", rels[slot].add(names::rel_hyperlink, *dest, true));
    if (auto v = h.attr("w:bookmark")) out.attrs.emplace_back("w:anchor", std::string(*v));
    if (auto v = h.attr("w:screenTip")) out.attrs.emplace_back("w:tooltip", std::string(*v));
    if (auto v = h.attr("w:target")) out.attrs.emplace_back("w:tgtFrame", std::string(*v));
    out.nodes = kids(h, slot, depth);
    return out;
}

std::vector<Node> Conv::annotation(const El& a, std::size_t slot, int depth) {
    std::string id = annotation_id(a.attr("aml:id"));
    std::string type(a.attr("w:type").value_or(""));
    const El* content = a.child("aml:content");
    auto content_in = [&](std::size_t s) { return content ? kids(*content, s, depth + 1) : std::vector<Node>(); };
    auto comment_attrs = [&] {
        Attrs at = {{"w:id", id}};
        if (auto v = a.attr("aml:author")) at.emplace_back("w:author", std::string(*v));
        if (auto v = a.attr("aml:createdate")) at.emplace_back("w:date", std::string(*v));
        return at;
    };
    std::vector<Node> out;
    if (type == names::ann_comment) {
        if (stories >= kMaxStories) return {};
        ++stories;
        El c("w:comment", comment_attrs());
        if (auto v = a.attr("w:initials")) c.attrs.emplace_back("w:initials", std::string(*v));
        c.nodes = content_in(3);
        comments.emplace_back(std::move(c));
        out.emplace_back(El("w:commentReference", {{"w:id", id}}));
    } else if (type == names::ann_comment_start) {
        out.emplace_back(El("w:commentRangeStart", {{"w:id", id}}));
    } else if (type == names::ann_comment_end) {
        out.emplace_back(El("w:commentRangeEnd", {{"w:id", id}}));
    } else if (type == names::ann_bookmark_start) {
        out.emplace_back(El("w:bookmarkStart", {{"w:id", id}, {"w:name", std::string(a.attr("w:name").value_or(""))}}));
    } else if (type == names::ann_bookmark_end) {
        out.emplace_back(El("w:bookmarkEnd", {{"w:id", id}}));
    } else if (type == names::ann_insertion || type == names::ann_deletion) {
        El c(type == names::ann_insertion ? "w:ins" : "w:del", comment_attrs());
        c.nodes = content_in(slot);
        out.emplace_back(std::move(c));
    }
    return out;
}

DocxResult<void> Conv::collect_media(const El& el, int depth, uint64_t& media_bytes) {
    if (depth > limits::kMaxTreeDepth) return {};
    for (const Node& n : el.nodes) {
        const El* child = n.el();
        if (!child) continue;
        if (child->name != "w:binData") {
            if (auto r = collect_media(*child, depth + 1, media_bytes); !r) return r;
            continue;
        }
        auto name = child->attr("w:name");
        if (!name || media.contains(*name) || media.size() >= kMaxMedia) continue;
        std::string text;
        for (const Node& t : child->nodes) {
            const auto* s = t.text();
            if (!s) continue;
            for (char c : *s)
                if (!(c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ')) text.push_back(c);
            if (text.size() > kMaxPictureText)
                return std::unexpected(
                    DocxError::limit(fmt::format("picture {} is larger than the size limit", *name)));
        }
        std::string_view coded = text;
        while (!coded.empty() && coded.back() == '=') coded.remove_suffix(1);
        // The program that wrote this format leaves stray bits in the last character of many
        // pictures; they carry no data and are ignored.
        auto bytes = xml::base64::decode_unpadded(coded, true);
        if (!bytes) {
            QW_LOG_WARN(kLog, "wordml2003: skipping picture {}: invalid base64", *name);
            continue;
        }
        // A compressed metafile (.emz, .wmz) is kept as the metafile it holds: left compressed, it
        // would be an octet stream no reader draws, and the chart or object would show as nothing.
        if (auto plain = gunzip(*bytes, kMaxMediaBytes - std::min(media_bytes, kMaxMediaBytes))) {
            std::string ext = picture_extension(*plain, "");
            if (ext == "emf" || ext == "wmf") *bytes = std::move(*plain);
        }
        media_bytes = media_bytes + bytes->size() < media_bytes ? UINT64_MAX : media_bytes + bytes->size();
        if (media_bytes > kMaxMediaBytes)
            return std::unexpected(DocxError::limit("pictures larger than the size limit"));
        std::string target = fmt::format("media/image{}.{}", media.size() + 1, picture_extension(*bytes, *name));
        parts.insert_or_assign(main_part(target), std::move(*bytes));
        media.emplace(std::string(*name), std::move(target));
    }
    return {};
}

void Conv::put(const std::string& name, const El& el) {
    std::string text(names::xml_declaration);
    text.push_back('\n');
    text += el.to_xml();
    parts.insert_or_assign(name, std::move(text));
}

void Conv::put_rels(std::string_view file, std::size_t slot) {
    if (slot >= rels.size() || rels[slot].empty()) return;
    parts.insert_or_assign(main_part("_rels/" + std::string(file) + ".rels"), rels[slot].xml());
}

DocxResult<Package> convert(std::string_view bytes) {
    Bindings extra(names::w2003_namespaces.begin(), names::w2003_namespaces.end());
    const El root = QW_TRY(parse_ns(bytes, extra));
    if (root.name != names::w2003_root_qname)
        return std::unexpected(DocxError::not_zuva("root element is " + root.name));

    Conv conv;
    uint64_t media_bytes = 0;
    QW_TRY(conv.collect_media(root, 0, media_bytes));

    // Body: exactly one section, the last, at its end.
    std::vector<Node> body_nodes;
    if (const El* body = root.child("w:body")) body_nodes = conv.kids(*body, 0, 1);
    {
        auto is_section = [](const Node& n) {
            const El* e = n.el();
            return e && e->name == "w:sectPr";
        };
        std::optional<Node> last_section;
        std::vector<Node> kept;
        kept.reserve(body_nodes.size());
        for (auto& n : body_nodes) {
            if (is_section(n))
                last_section = std::move(n);
            else
                kept.push_back(std::move(n));
        }
        if (last_section) kept.push_back(std::move(*last_section));
        body_nodes = std::move(kept);
    }
    El document("w:document", body_ns());
    document.nodes.emplace_back(El("w:body", {}, std::move(body_nodes)));

    std::vector<std::pair<std::string, std::string>> overrides;
    auto add_part = [&](std::string_view file, std::string_view suffix) {
        overrides.emplace_back("/" + main_part(file), std::string(suffix));
    };

    // Default fonts and styles.
    std::vector<Node> styles;
    if (const El* fonts = root.child("w:fonts")) {
        if (const El* defaults = fonts->child("w:defaultFonts")) {
            El doc_defaults("w:docDefaults");
            doc_defaults.nodes.emplace_back(
                El("w:rPrDefault", {}, {El("w:rPr", {}, {El("w:rFonts", attrs(defaults->attrs))})}));
            styles.emplace_back(std::move(doc_defaults));
        }
    }
    if (const El* source = root.child("w:styles"))
        for (const Node& n : source->nodes)
            if (const El* s = n.el(); s && s->name == "w:style")
                for (auto& c : conv.node(*s, 0, 2)) styles.push_back(std::move(c));
    conv.put(main_part("styles.xml"), story_root("w:styles", std::move(styles)));
    conv.rels[0].add(names::rel_styles, "styles.xml");
    add_part("styles.xml", "styles");

    // List definitions: every abstract definition before every instance.
    if (const El* lists = root.child("w:lists")) {
        std::vector<Node> numbering;
        for (const Node& n : lists->nodes) {
            const El* def = n.el();
            if (!def || def->name != "w:listDef") continue;
            auto id = def->attr("w:listDefId");
            if (!id) continue;
            El abstract("w:abstractNum", {{"w:abstractNumId", std::string(*id)}});
            for (const Node& cn : def->nodes) {
                const El* c = cn.el();
                if (!c) continue;
                if (c->name == "w:plt") {
                    auto v = c->attr("w:val");
                    std::string_view type = v == "HybridMultilevel" ? "hybridMultilevel"
                                            : v == "SingleLevel"    ? "singleLevel"
                                                                    : "multilevel";
                    abstract.nodes.emplace_back(val_el("w:multiLevelType", type));
                } else if (c->name == "w:lsid") {
                    abstract.nodes.emplace_back(val_el("w:nsid", c->attr("w:val").value_or("")));
                } else if (c->name == "w:listStyleLink") {
                    abstract.nodes.emplace_back(val_el("w:numStyleLink", c->attr("w:val").value_or("")));
                } else {
                    for (auto& x : conv.node(*c, 0, 2)) abstract.nodes.push_back(std::move(x));
                }
            }
            numbering.emplace_back(std::move(abstract));
        }
        for (const Node& n : lists->nodes) {
            const El* list = n.el();
            if (!list || list->name != "w:list") continue;
            auto ilfo = list->attr("w:ilfo");
            const El* ilst = list->child("w:ilst");
            auto abstract_id = ilst ? ilst->attr("w:val") : std::nullopt;
            if (!ilfo || !abstract_id) continue;
            El num("w:num", {{"w:numId", std::string(*ilfo)}});
            num.nodes.emplace_back(val_el("w:abstractNumId", *abstract_id));
            for (const Node& cn : list->nodes)
                if (const El* c = cn.el(); c && c->name == "w:lvlOverride")
                    for (auto& x : conv.node(*c, 0, 2)) num.nodes.push_back(std::move(x));
            numbering.emplace_back(std::move(num));
        }
        conv.put(main_part("numbering.xml"), story_root("w:numbering", std::move(numbering)));
        conv.rels[0].add(names::rel_numbering, "numbering.xml");
        add_part("numbering.xml", "numbering");
    }

    // Notes and comments.
    struct Story {
        std::vector<Node>* list;
        const char* root;
        std::size_t slot;
        const char* base;
        std::string_view rel;
    } stories[] = {
        {&conv.footnotes, "w:footnotes", 1, "footnotes", names::rel_footnotes},
        {&conv.endnotes, "w:endnotes", 2, "endnotes", names::rel_endnotes},
        {&conv.comments, "w:comments", 3, "comments", names::rel_comments},
    };
    for (auto& s : stories) {
        if (s.list->empty()) continue;
        std::string file = std::string(s.base) + ".xml";
        conv.put(main_part(file), story_root(s.root, std::move(*s.list)));
        conv.put_rels(file, s.slot);
        conv.rels[0].add(s.rel, file);
        add_part(file, s.base);
    }

    // Header and footer parts.
    for (std::size_t i = 0; i < conv.header_parts.size(); ++i) {
        const auto& [name, el] = conv.header_parts[i];
        conv.put(main_part(name), el);
        conv.put_rels(name, 4 + i);
        add_part(name, el.name == "w:ftr" ? "footer" : "header");
    }

    // Document settings that change what the document shows or lets be done with it: the editing
    // restriction (its legacy password hash, which no later form reads, left out), the default
    // tab stop, change tracking and the even and odd headers. Left out, even pages would show
    // the odd pages' header, tabs would stand elsewhere and a restricted document would open free
    // to edit. The view, the zoom and the rest are not carried.
    if (const El* doc_pr = root.child("w:docPr")) {
        std::vector<Node> settings;
        for (const char* name :
             {"w:documentProtection", "w:defaultTabStop", "w:trackRevisions", "w:evenAndOddHeaders"}) {
            const El* e = doc_pr->child(name);
            if (!e) continue;
            Attrs kept;
            for (const auto& [k, v] : e->attrs)
                if (k == "w:val" || k == "w:edit" || k == "w:formatting" || k == "w:enforcement")
                    kept.emplace_back(k, v);
            settings.emplace_back(El(name, std::move(kept)));
        }
        for (const char* notes : {"w:footnotePr", "w:endnotePr"})
            if (const El* e = doc_pr->child(notes))
                if (El pr = later_note_props(*e); !pr.nodes.empty()) settings.emplace_back(std::move(pr));
        if (!settings.empty()) {
            conv.put(main_part("settings.xml"), story_root("w:settings", std::move(settings)));
            conv.rels[0].add(names::rel_settings, "settings.xml");
            add_part("settings.xml", "settings");
        }
    }

    conv.put(std::string(names::part_main), document);
    conv.put_rels("document.xml", 0);

    write::PartRels package_rels;
    package_rels.add(names::rel_office_document, names::part_main);

    // Document properties.
    if (const El* props = root.child("o:DocumentProperties")) {
        W w;
        w.raw(names::xml_declaration).raw("\n");
        w.open("cp:coreProperties",
               {{"xmlns:cp", names::ns_core_props}, {"xmlns:dc", names::ns_dc}, {"xmlns:dcterms", names::ns_dcterms}});
        const std::pair<const char*, const char*> rows[] = {
            {"o:Title", "dc:title"},
            {"o:Subject", "dc:subject"},
            {"o:Author", "dc:creator"},
            {"o:Keywords", "cp:keywords"},
            {"o:Description", "dc:description"},
            {"o:LastAuthor", "cp:lastModifiedBy"},
            {"o:Revision", "cp:revision"},
            {"o:Category", "cp:category"},
            {"o:Created", "dcterms:created"},
            {"o:LastSaved", "dcterms:modified"},
        };
        for (const auto& [source, target] : rows) {
            const El* e = props->child(source);
            if (!e) continue;
            std::string text = e->text();
            std::string_view trimmed = base::trim_white_space(text);
            if (!trimmed.empty()) w.leaf(target, {}, trimmed);
        }
        w.close("cp:coreProperties");
        conv.parts.insert_or_assign(std::string(names::part_core_props), w.take());
        package_rels.add(names::rel_core_props, names::part_core_props);
    }
    conv.parts.insert_or_assign(std::string(names::part_package_rels), package_rels.xml());

    // Content types.
    W ct;
    ct.raw(names::xml_declaration).raw("\n");
    ct.open("Types", {{"xmlns", names::ns_content_types}});
    ct.empty("Default", {{"Extension", "rels"}, {"ContentType", names::ct_relationships}});
    ct.empty("Default", {{"Extension", "xml"}, {"ContentType", names::ct_xml}});
    std::set<std::string> extensions;
    for (const auto& [name, target] : conv.media) extensions.insert(target.substr(target.rfind('.') + 1));
    for (const auto& ext : extensions)
        ct.empty("Default", {{"Extension", ext}, {"ContentType", picture_content_type(ext)}});
    ct.empty("Override",
             {{"PartName", "/" + std::string(names::part_main)}, {"ContentType", wml_content_type("document.main")}});
    for (const auto& [name, suffix] : overrides)
        ct.empty("Override", {{"PartName", name}, {"ContentType", wml_content_type(suffix)}});
    if (conv.parts.contains(names::part_core_props))
        ct.empty("Override",
                 {{"PartName", "/" + std::string(names::part_core_props)}, {"ContentType", names::ct_core_props}});
    ct.close("Types");
    conv.parts.insert_or_assign(std::string(names::part_content_types), ct.take());

    return Package{std::move(conv.parts)};
}

}  // namespace quirewell::docx::wordml2003
