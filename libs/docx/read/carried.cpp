// Parts carried unparsed for a later save: the parts behind embedded objects, custom XML data,
// parts of kinds the model does not hold, and the manifest that lists them with their
// relationships.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "charts/chart/switches.hpp"
#include "docx/common/embed.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/manifest.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

namespace {

constexpr std::string_view kEmbedTarget = "quirewell_docx::read::embed";
constexpr std::size_t kMaxCarried = 4096;
constexpr std::size_t kMaxRelsPerPart = 1024;
constexpr std::size_t kMaxRootRels = 1024;

// Whether an element or attribute below names a namespace that no table knows (such names are
// not written back), or the tree is deeper than we look.
bool has_unknown_names(const El& el, int depth = 0) {
    if (depth > limits::kMaxTreeDepth || el.name.starts_with("?")) return true;
    for (const auto& [name, value] : el.attrs)
        if (name.starts_with("?")) return true;
    for (const Node& n : el.nodes)
        if (const El* c = n.el(); c && has_unknown_names(*c, depth + 1)) return true;
    return false;
}

// A chart part of a producer that left switches out to mean off, with its switches spelled out;
// nothing when it has none to spell out, or when its markup would not come back whole.
std::optional<std::string> spelled_chart_part(std::string_view bytes) {
    auto tree = parse_ns(bytes);
    if (!tree || has_unknown_names(xml::Tree::of(*tree)) || !charts::chart::spell_out_switches(*tree))
        return std::nullopt;
    auto text = standalone_xml(*tree);
    if (!text) return std::nullopt;
    return std::string(names::xml_declaration) + "\n" + *text;
}

// Relationship types whose parts the reader reads (or deliberately drops) itself, by the last
// segment of the type. A Strict package names its property types in camel case: carried as
// unknown parts, they would stand in a save beside the property parts it writes.
constexpr std::string_view kModelled[] = {"officeDocument",
                                          "core-properties",
                                          "extended-properties",
                                          "custom-properties",
                                          "extendedProperties",
                                          "customProperties",
                                          "styles",
                                          "numbering",
                                          "settings",
                                          "theme",
                                          "fontTable",
                                          "footnotes",
                                          "endnotes",
                                          "comments",
                                          "commentsExtended",
                                          "commentsIds",
                                          "commentsExtensible",
                                          "customXml",
                                          "vbaProject",
                                          "header",
                                          "footer",
                                          "image",
                                          "hyperlink",
                                          "oleObject",
                                          "package",
                                          "chart",
                                          "chartEx",
                                          "diagramData",
                                          "diagramDrawing",
                                          "diagramLayout",
                                          "diagramQuickStyle",
                                          "diagramColors",
                                          "video",
                                          "audio",
                                          "media",
                                          "control",
                                          "subDocument",
                                          "ink"};

std::string_view last_segment(std::string_view type) {
    std::size_t slash = type.rfind('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

bool ends_with_rels(std::string_view lower) { return lower.size() >= 5 && lower.substr(lower.size() - 5) == ".rels"; }

// How rarely a byte may be expected in a main part: quotes stand everywhere, lower-case letters
// and digits in every name and value, the hex digits A-F in every revision id.
int rarity(unsigned char c) {
    if (c == '"') return 0;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return 1;
    if (c >= 'A' && c <= 'F') return 2;
    return 3;
}

// Whether `needle` stands anywhere in `text`. The search goes from one place of the needle's
// rarest byte to the next, which memchr finds a block at a time; should that byte turn out to be
// common, the rest is searched by skipping instead.
bool contains(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    if (text.size() < needle.size()) return false;
    std::size_t k = 0;
    for (std::size_t i = 1; i < needle.size(); ++i)
        if (rarity(static_cast<unsigned char>(needle[i])) > rarity(static_cast<unsigned char>(needle[k]))) k = i;
    // The anchor byte of a match stands in [first, last).
    const char* first = text.data() + k;
    const char* const last = text.data() + (text.size() - needle.size()) + k + 1;
    std::size_t misses = 0;
    const std::size_t max_misses = 64 + text.size() / 64;
    while (first < last) {
        const auto* at =
            static_cast<const char*>(std::memchr(first, needle[k], static_cast<std::size_t>(last - first)));
        if (!at) return false;
        if (std::memcmp(at - k, needle.data(), needle.size()) == 0) return true;
        first = at + 1;
        if (++misses > max_misses) {
            // A skipping search: the main part may hold a million of that byte to stop at.
            std::string_view rest = text.substr(static_cast<std::size_t>(first - k - text.data()));
            return std::search(rest.begin(), rest.end(),
                               std::boyer_moore_horspool_searcher(needle.begin(), needle.end())) != rest.end();
        }
    }
    return false;
}

doc::Bytes bytes_of(std::string_view s) {
    // From bytes, not chars: copied at once rather than converted one by one.
    const auto* b = reinterpret_cast<const std::uint8_t*>(s.data());
    return doc::Bytes(std::vector<std::uint8_t>(b, b + s.size()));
}

}  // namespace

bool text_safe(std::string_view text) { return text.find_first_of("\n\t\r") == std::string_view::npos; }

bool Reader::keep_part(const std::string& name) {
    std::string lower = ascii_lower(name);
    if (!text_safe(name) || ends_with_rels(lower) || lower == "[content_types].xml" || ascii_iequals(name, main_name)) {
        QW_LOG_WARN(kEmbedTarget, "docx: not carrying part {} for an embedded object", base::utf8::debug_quoted(name));
        return false;
    }
    if (carried.size() >= kMaxCarried) {
        QW_LOG_WARN(kEmbedTarget, "docx: more than {} parts for embedded objects; the rest are dropped", kMaxCarried);
        return false;
    }
    std::optional<std::vector<std::uint8_t>> whole = owned ? owned->held_bytes(name) : std::nullopt;
    const std::string* bytes = whole ? nullptr : pkg.get(name);
    if (!whole && !bytes) {
        QW_LOG_WARN(kEmbedTarget, "docx: part {} of an embedded object is missing", name);
        return false;
    }
    std::string type(names::ct_octet_stream);
    if (auto t = types().of(name); t && text_safe(*t)) type = std::string(*t);
    // An old producer's chart carried as it stands would be drawn by others with every switch it
    // left out turned on (labels on a pie, axes deleted): its switches are spelled out.
    std::optional<std::string> spelled;
    if (type == names::ct_chart && chart_switches_off())
        spelled = spelled_chart_part(
            whole ? std::string_view(reinterpret_cast<const char*>(whole->data()), whole->size()) : *bytes);
    if (spelled)
        doc.passthrough.try_emplace(name, bytes_of(*spelled));
    else if (whole)
        doc.passthrough.try_emplace(name, doc::Bytes(std::move(*whole)));
    else
        doc.passthrough.try_emplace(name, bytes_of(*bytes));
    carried[name] = EmbeddedPart{std::move(type), {}};
    return true;
}

bool Reader::keep_part_tree(const std::string& root) {
    if (carried.count(root)) return true;
    if (!keep_part(root)) return false;
    std::vector<std::string> stack{root};
    while (!stack.empty()) {
        std::string part = std::move(stack.back());
        stack.pop_back();
        std::vector<Rel> kept;
        for (const Rel& r : pkg.rels(part).list) {
            if (kept.size() >= kMaxRelsPerPart) {
                QW_LOG_WARN(kEmbedTarget, "docx: part {} has more than {} relationships; the rest are dropped", part,
                            kMaxRelsPerPart);
                break;
            }
            if (!text_safe(r.id) || !text_safe(r.kind) || !text_safe(r.target) || r.kind.empty() || r.target.empty())
                continue;
            if (std::any_of(kept.begin(), kept.end(), [&](const Rel& k) { return k.id == r.id; })) continue;
            if (!r.external && !carried.count(r.target)) {
                if (!keep_part(r.target)) continue;
                stack.push_back(r.target);
            }
            kept.push_back(r);
        }
        carried[part].rels = std::move(kept);
    }
    return true;
}

std::optional<base::Shared<doc::graphic::Embedded>> Reader::keep_embedded(const xml::El& el, const Rels& rels,
                                                                          const std::vector<std::string>& further) {
    std::vector<std::string> ids;
    if (!rel_ids(el, ids)) return std::nullopt;
    doc::graphic::Embedded out;
    for (const std::string& id : ids) {
        const Rel* r = rels.by_id(id);
        if (!r) return std::nullopt;
        if (!r->external && !keep_part_tree(r->target)) return std::nullopt;
        out.refs.push_back(doc::graphic::EmbeddedRef{r->id, r->kind, r->target, r->external});
    }
    for (const std::string& id : further) {
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        const Rel* r = rels.by_id(id);
        if (!r || r->external) continue;
        if (!keep_part_tree(r->target)) continue;
        out.refs.push_back(doc::graphic::EmbeddedRef{r->id, r->kind, r->target, r->external});
    }
    auto xml = standalone_xml(el);
    if (!xml) return std::nullopt;
    out.xml = std::move(*xml);
    return base::Shared<doc::graphic::Embedded>(std::move(out));
}

namespace {

bool modelled(const Rel& r) {
    return std::find(std::begin(kModelled), std::end(kModelled), last_segment(r.kind)) != std::end(kModelled);
}

}  // namespace

void Reader::find_main_references(std::string_view main_text) {
    // A few relationships are looked for directly; past them, every text that stands between two
    // neighbouring quotes of the main part is gathered once, so that a long main part is not
    // searched once per relationship.
    std::optional<std::unordered_set<std::string_view>> quoted_texts;
    std::size_t searches = 0;
    auto referred = [&](const std::string& id) {
        if (id.find('"') != std::string::npos || ++searches <= 8) {
            return contains(main_text, "\"" + id + "\"");
        }
        if (!quoted_texts) {
            quoted_texts.emplace();
            std::size_t open = main_text.find('"');
            while (open != std::string_view::npos) {
                std::size_t close = main_text.find('"', open + 1);
                if (close == std::string_view::npos) break;
                quoted_texts->insert(main_text.substr(open + 1, close - open - 1));
                open = close;
            }
        }
        return quoted_texts->count(id) != 0;
    };
    main_refs.emplace();
    for (const Rel& r : main_rels.list) {
        if (main_refs->size() >= kMaxRootRels) break;
        main_refs->push_back(!r.external && !modelled(r) && referred(r.id));
    }
}

Reader::ReferenceSearch::ReferenceSearch(const Rels& main_rels) {
    // As `find_main_references` looks: a relationship's id is referred to where it stands
    // between two quotes.
    std::size_t searched = 0;
    for (const Rel& r : main_rels.list) {
        if (needles_.size() >= kMaxRootRels) break;
        const bool looked_for = !r.external && !modelled(r);
        needles_.push_back(looked_for ? "\"" + r.id + "\"" : std::string());
        if (looked_for) ++searched;
    }
    found_.assign(needles_.size(), false);
    // Many relationships are found by gathering the quoted texts once (see find_main_references).
    by_pieces_ = searched <= 8;
}

void Reader::ReferenceSearch::search(std::string_view text, std::size_t from, std::size_t to) {
    for (std::size_t k = 0; k < needles_.size(); ++k) {
        const std::string& needle = needles_[k];
        if (needle.empty() || found_[k]) continue;
        // A match ending in the piece may begin before it.
        const std::size_t begin = from >= needle.size() - 1 ? from - (needle.size() - 1) : 0;
        if (contains(text.substr(begin, to - begin), needle)) found_[k] = true;
    }
}

void Reader::hold_carried_parts() {
    if (!owned) return;
    for (const Rels* rels : {&root_rels, &main_rels}) {
        std::size_t seen = 0;
        for (const Rel& r : rels->list) {
            if (++seen > kMaxRootRels) break;
            if (r.external || modelled(r) || r.target.empty()) continue;
            owned->hold(r.target);
        }
    }
}

void Reader::read_carried() {
    const std::pair<char, const Rels*> origins[] = {{'P', &root_rels}, {'D', &main_rels}};

    // Custom XML data, except bibliographies that the sources already hold.
    std::string lines;
    for (const auto& [origin, rels] : origins) {
        std::size_t seen = 0;
        for (const Rel& r : rels->list) {
            if (++seen > kMaxRootRels) break;
            if (!rel_is(r.kind, names::rel_custom_xml) || r.external) continue;
            if (!text_safe(r.kind) || r.target.empty() || !text_safe(r.target)) continue;
            if (!doc.sources.empty())
                if (const std::string* bytes = pkg.get(r.target))
                    if (auto x = parse_ns(*bytes); x && x->local() == "Sources") continue;
            if (keep_part_tree(r.target)) lines += fmt::format("{}\t{}\t{}\n", origin, r.kind, r.target);
        }
    }
    if (!lines.empty()) doc.passthrough["quirewell:customXml.roots"] = bytes_of(lines);

    // Parts of kinds the model does not hold; a part the document's content refers to has been
    // read (or dropped) with that content.
    if (!main_refs) {
        const std::string* main_bytes = pkg.get(main_name);
        find_main_references(main_bytes ? std::string_view(*main_bytes) : std::string_view());
    }
    lines.clear();
    for (const auto& [origin, rels] : origins) {
        std::size_t seen = 0;
        for (const Rel& r : rels->list) {
            if (++seen > kMaxRootRels) break;
            if (r.external) continue;
            if (modelled(r)) continue;
            if (origin == 'D' && (*main_refs)[seen - 1]) continue;
            if (!text_safe(r.kind) || !text_safe(r.target) || r.target.empty()) continue;
            if (keep_part_tree(r.target)) lines += fmt::format("{}\t{}\t{}\n", origin, r.kind, r.target);
        }
    }
    if (!lines.empty()) doc.passthrough["quirewell:unmodelled.roots"] = bytes_of(lines);

    if (!carried.empty()) {
        EmbeddedManifest manifest;
        manifest.parts = carried;
        doc.passthrough[std::string(kEmbeddedPartsKey)] = bytes_of(manifest.to_bytes());
    }
}

}  // namespace quirewell::docx::read
