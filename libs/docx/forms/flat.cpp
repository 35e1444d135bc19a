#include "docx/forms/flat.hpp"
#include "docx/forms/forms_internal.hpp"

#include <optional>
#include <vector>

#include <fmt/core.h>

#include "base/log.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "docx/common/container.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/write.hpp"
#include "xml/base64.hpp"
#include "xml/reader.hpp"

namespace quirewell::docx::flat {

namespace {

constexpr std::size_t kMaxSkipped = 10'000;
constexpr std::size_t kMaxParts = 20'000;
constexpr std::size_t kMaxDecls = 256;
constexpr uint64_t kMaxPart = 256ull << 20;
constexpr uint64_t kMaxTotal = 512ull << 20;

// The text of the input: UTF-16 transcoded, a UTF-8 byte-order mark skipped.
std::string_view decode(std::string_view bytes, std::string& storage) {
    if (auto t = utf16_to_utf8(bytes)) {
        storage = std::move(*t);
        return storage;
    }
    if (bytes.size() >= 3 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

std::string_view local_after_first_colon(std::string_view qname) {
    std::size_t c = qname.find(':');
    return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

bool in_package_ns(const xml::Reader& r) {
    auto ns = r.element_ns();
    return ns.state == xml::NsState::Bound && ns.uri == names::ns_flat_package;
}

// The first well-formed attribute of that local name, its value normalised.
std::optional<std::string> attr(const xml::Reader& r, std::string_view local) {
    for (const auto& a : r.attrs()) {
        if (local_after_first_colon(a.name) != local) continue;
        if (auto v = xml::normalize_attr_value(a.value)) return v;
        return xml::utf8_lossy(a.value);
    }
    return std::nullopt;
}

using Decl = std::pair<std::string_view, std::string_view>;

std::vector<Decl> ns_decls(const xml::Reader& r) {
    std::vector<Decl> out;
    for (const auto& a : r.attrs()) {
        if (a.name != "xmlns" && !a.name.starts_with("xmlns:")) continue;
        if (a.value.find('"') != std::string_view::npos) continue;
        if (out.size() >= kMaxDecls) break;
        out.emplace_back(a.name, a.value);
    }
    return out;
}

// Adds the declarations in scope to the root start tag of an inline XML part.
std::string with_scope(std::string_view fragment, const std::vector<std::vector<Decl>>& scopes) {
    std::vector<Decl> decls;
    for (const auto& level : scopes)
        for (const auto& d : level)
            if (d.first != "xmlns:pkg") decls.push_back(d);

    std::size_t i = 0;
    while (true) {
        while (i < fragment.size() && is_ascii_space(fragment[i])) ++i;
        std::string_view rest = fragment.substr(i);
        if (rest.starts_with("<!--")) {
            std::size_t end = fragment.find("-->", i + 4);
            if (end == std::string_view::npos) return std::string(fragment);
            i = end + 3;
        } else if (rest.starts_with("<?")) {
            std::size_t end = fragment.find("?>", i + 2);
            if (end == std::string_view::npos) return std::string(fragment);
            i = end + 2;
        } else {
            break;
        }
    }
    if (i >= fragment.size() || fragment[i] != '<') return std::string(fragment);
    std::string_view root = fragment.substr(i);
    if (decls.empty()) return std::string(root);
    std::size_t name_end = 1;
    while (name_end < root.size() && !is_ascii_space(root[name_end]) && root[name_end] != '/' && root[name_end] != '>')
        ++name_end;
    std::size_t gt = root.find('>', 1);
    std::string_view start_tag = root.substr(0, gt);
    std::string out;
    out.reserve(root.size() + 256);
    out.append(root.substr(0, name_end));
    std::vector<std::string_view> added;
    for (std::size_t k = decls.size(); k-- > 0;) {
        std::string_view name = decls[k].first;
        bool present = false;
        for (std::size_t at = start_tag.find(name); at != std::string_view::npos; at = start_tag.find(name, at + 1)) {
            std::size_t after = at + name.size();
            if (after < start_tag.size() && (start_tag[after] == ' ' || start_tag[after] == '=')) {
                present = true;
                break;
            }
        }
        if (present) continue;
        bool dup = false;
        for (auto a : added) dup = dup || a == name;
        if (dup) continue;
        added.push_back(name);
        out.append(" ").append(name).append("=\"").append(decls[k].second).append("\"");
    }
    out.append(root.substr(name_end));
    return out;
}

struct Reading {
    enum class Data { None, Xml, Base64 };
    struct Part {
        std::string name;  // as written, with its leading "/"
        std::string content_type;
        Data data = Data::None;
        std::size_t xml_start = 0;
        std::string base64;
    };

    std::optional<Part> pending;
    PartMap parts;
    std::vector<std::pair<std::string, std::string>> overrides;
    uint64_t total = 0;

    uint64_t allowed() const { return total >= kMaxTotal ? 0 : std::min(kMaxPart, kMaxTotal - total); }

    DocxResult<void> store(std::string_view name, const std::string& content_type, std::string data) {
        name = strip_leading_slashes(name);
        if (data.size() > kMaxPart)
            return std::unexpected(DocxError::limit(fmt::format("part {} is larger than the size limit", name)));
        total = total + data.size() < total ? UINT64_MAX : total + data.size();
        if (total > kMaxTotal) return std::unexpected(DocxError::limit("the package is larger than the size limit"));
        if (name.empty() || parts.contains(name)) return {};
        if (!content_type.empty() && content_type.find_first_of("\r\n") == std::string::npos)
            overrides.emplace_back(std::string(name), content_type);
        parts.emplace(std::string(name), std::move(data));
        return {};
    }

    DocxResult<void> add_base64(std::string_view text) {
        if (!pending || pending->data != Data::Base64) return {};
        if (auto fault = xml::utf8_fault(text)) return std::unexpected(DocxError::xml(*fault));
        std::size_t count = 0;
        for (char c : text)
            if (!(c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ')) ++count;
        uint64_t cap = allowed() / 3 * 4 + 4;
        if (pending->base64.size() + count > cap)
            return std::unexpected(DocxError::limit("a binary part is larger than the size limit"));
        for (char c : text)
            if (!(c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ')) pending->base64.push_back(c);
        return {};
    }

    DocxResult<void> finish_part() {
        if (!pending) return {};
        Part part = std::move(*pending);
        pending.reset();
        if (part.data != Data::Base64) return {};
        std::string_view text = part.base64;
        while (!text.empty() && text.back() == '=') text.remove_suffix(1);
        auto bytes = xml::base64::decode_unpadded(text);
        if (!bytes) return std::unexpected(DocxError::xml(fmt::format("part {} has invalid base64 data", part.name)));
        return store(part.name, part.content_type, std::move(*bytes));
    }
};

std::string content_types_part(const std::vector<std::pair<std::string, std::string>>& overrides) {
    W w;
    w.raw(names::xml_declaration).raw("\n");
    w.open("Types", {{"xmlns", names::ns_content_types}});
    for (const auto& [name, type] : overrides) w.empty("Override", {{"PartName", "/" + name}, {"ContentType", type}});
    w.close("Types");
    return w.take();
}

// The XML text of a part when it can go inline, without its declaration.
std::optional<std::string_view> inline_xml(std::string_view content_type, std::string_view bytes) {
    std::string ct = ascii_lower(content_type);
    if (!std::string_view(ct).ends_with("+xml") && !std::string_view(ct).ends_with("/xml")) return std::nullopt;
    if (!base::utf8::valid(bytes)) return std::nullopt;
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto skip_space = [](std::string_view s) {
        std::size_t i = 0;
        while (i < s.size()) {
            auto d = base::utf8::decode(s, i);
            if (!is_unicode_space(d.cp)) break;
            i += d.len;
        }
        return s.substr(i);
    };
    text = skip_space(text);
    if (text.starts_with("<?xml")) {
        std::size_t end = text.find("?>", 5);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view after = skip_space(text.substr(end + 2));
        if (after.empty()) return std::nullopt;
        text = after;
    }
    if (!text.starts_with('<')) return std::nullopt;
    if (text.find("<!DOCTYPE") != std::string_view::npos) return std::nullopt;
    // Text that is not well-formed goes in Base64: inline, it would make the whole file unreadable.
    if (!xml::well_formed(text)) return std::nullopt;
    return text;
}

}  // namespace

XmlKind sniff_xml(std::string_view bytes) {
    std::string storage;
    xml::Reader r(decode(bytes, storage));
    std::size_t skipped = 0;
    while (true) {
        auto ev = r.next();
        if (!ev || ev->kind == xml::EventKind::Eof) return XmlKind::Neither;
        if (ev->kind == xml::EventKind::Start || ev->kind == xml::EventKind::Empty) {
            auto ns = r.element_ns();
            if (ns.state != xml::NsState::Bound) return XmlKind::Neither;
            std::string_view local = local_after_first_colon(ev->content);
            if (local == "package" && ns.uri == names::ns_flat_package) return XmlKind::Flat;
            if (local == names::w2003_root && ns.uri == names::ns_w2003) return XmlKind::Zuva2003;
            return XmlKind::Neither;
        }
        if (++skipped >= kMaxSkipped) return XmlKind::Neither;
    }
}

DocxResult<Package> read_package(std::string_view bytes) {
    std::string storage;
    std::string_view text = decode(bytes, storage);
    xml::Reader r(text);
    Reading st;
    std::vector<std::vector<Decl>> scopes;
    std::size_t level = 0;
    std::size_t level2_count = 0;
    using K = xml::EventKind;

    auto invalid_base64 = [&] {
        return DocxError::xml(fmt::format("part {} has invalid base64 data", st.pending ? st.pending->name : ""));
    };

    bool done = false;
    while (!done) {
        auto ev = r.next();
        if (!ev) return std::unexpected(DocxError(ev.error()));
        switch (ev->kind) {
        case K::Start:
        case K::Empty: {
            std::size_t L = level + 1;
            bool empty = ev->kind == K::Empty;
            if (L > limits::kMaxFlatDepth) return std::unexpected(DocxError::limit("XML nesting too deep"));
            // The elements of a part are not counted here: its reader counts them as it parses it
            // (the body a block at a time), and nothing of them is held meanwhile but its text.
            // Counted here, a paragraph within the reading budget formatted at every character
            // (some 8,400,000 elements) would make a flat file of ours that never opens again.
            if (L == 2 && ++level2_count > kMaxParts)
                return std::unexpected(DocxError::limit(fmt::format("more than {} parts", kMaxParts)));
            std::string_view local = local_after_first_colon(ev->content);
            bool ours = in_package_ns(r);
            if (L == 1 && !(ours && local == "package"))
                return std::unexpected(DocxError::not_zuva("the root element isn't a Flat OPC pkg:package"));
            if (L == 2 && ours && local == "part") {
                Reading::Part p;
                p.name = attr(r, "name").value_or("");
                p.content_type = attr(r, "contentType").value_or("");
                st.pending = std::move(p);
            }
            if (L == 3 && ours && st.pending && st.pending->data == Reading::Data::None) {
                if (local == "binaryData") {
                    st.pending->data = Reading::Data::Base64;
                } else if (local == "xmlData") {
                    if (empty) {
                        st.pending->data = Reading::Data::Base64;
                    } else {
                        st.pending->data = Reading::Data::Xml;
                        st.pending->xml_start = ev->end;
                    }
                }
            }
            if (L <= 3) {
                if (!empty) {
                    scopes.push_back(ns_decls(r));
                    level = L;
                } else if (L == 2 && ours && local == "part") {
                    QW_TRY(st.finish_part());
                } else if (L == 1) {
                    done = true;  // an empty root ends the package
                }
            } else if (!empty) {
                level = L;
            }
            break;
        }
        case K::Text:
        case K::CData:
            if (level == 3) QW_TRY(st.add_base64(ev->content));
            break;
        case K::Ref:
            if (level == 3 && st.pending && st.pending->data == Reading::Data::Base64) {
                auto cp = xml::char_ref(ev->content);
                if (!cp) return std::unexpected(invalid_base64());
                QW_TRY(st.add_base64(base::utf8::encode(*cp)));
            }
            break;
        case K::End:
            if (level == 3) {
                if (st.pending && st.pending->data == Reading::Data::Xml) {
                    std::size_t start = st.pending->xml_start;
                    std::string_view fragment =
                        start <= ev->begin ? text.substr(start, ev->begin - start) : std::string_view();
                    if (fragment.size() > st.allowed())
                        return std::unexpected(
                            DocxError::limit(fmt::format("part {} is larger than the size limit", st.pending->name)));
                    QW_TRY(st.store(st.pending->name, st.pending->content_type, with_scope(fragment, scopes)));
                    st.pending->data = Reading::Data::None;
                }
                scopes.pop_back();
                level = 2;
            } else if (level == 2) {
                QW_TRY(st.finish_part());
                scopes.pop_back();
                level = 1;
            } else if (level >= 4) {
                --level;
            } else {
                done = true;
            }
            break;
        case K::Eof:
            // A package cut short: the part it ends in, and every part after, are missing. Said
            // nothing of, the file would pass for whole and saving it would lose the rest unnoticed.
            if (level > 0) xml::note_text_left_unread();
            done = true;
            break;
        default:
            break;
        }
    }
    if (st.parts.empty()) return std::unexpected(DocxError::not_zuva("the Flat OPC package has no parts"));
    if (!st.parts.contains(names::part_content_types))
        st.parts.emplace(std::string(names::part_content_types), content_types_part(st.overrides));
    return Package{std::move(st.parts)};
}

// The tests reach this step with part lists no document makes (tests/package_writers.hpp).
namespace detail {
std::string write_package(const PartList& parts) {
    ContentTypes types;
    for (const auto& [name, data] : parts) {
        if (name == names::part_content_types) {
            Package p;
            p.parts.emplace(name, data);
            types = ContentTypes::read(p);
            break;
        }
    }
    std::string out;
    std::size_t estimate = 256;
    for (const auto& [name, data] : parts) estimate += data.size() * 4 / 3 + name.size() + 128;
    out.reserve(estimate);
    out.append(names::xml_declaration).append("\n").append(names::mso_application_pi).append("\n");
    out.append("<pkg:package xmlns:pkg=\"").append(names::ns_flat_package).append("\">");
    for (const auto& [name, data] : parts) {
        if (name == names::part_content_types) continue;
        // A part named with "..", a leading "/" or a drive's colon would come back out of this file
        // as a package that unpacks outside the folder of whoever unzips it.
        if (!safe_part_name(name)) {
            QW_LOG_WARN("quirewell_docx::package", "docx: leaving out part with an unsafe name \"{}\"", name);
            continue;
        }
        std::string_view type = types.of(name).value_or(names::ct_octet_stream);
        out.append("<pkg:part pkg:name=\"/");
        out += esc(name);
        out.append("\" pkg:contentType=\"");
        out += esc(type);
        out.append("\"");
        if (auto xml = inline_xml(type, data)) {
            out.append("><pkg:xmlData>").append(*xml).append("</pkg:xmlData></pkg:part>");
            continue;
        }
        out.append(" pkg:compression=\"store\"><pkg:binaryData>");
        std::string b64 = xml::base64::encode(data);
        for (std::size_t i = 0; i < b64.size(); i += 76) {
            if (i) out.push_back('\n');
            out.append(b64, i, 76);
        }
        out.append("</pkg:binaryData></pkg:part>");
    }
    out.append("</pkg:package>");
    return out;
}
}  // namespace detail

DocxResult<std::string> write(const doc::Document& document) {
    return detail::write_package(QW_TRY(write::write_parts(document, Flavor::Document)));
}

}  // namespace quirewell::docx::flat
