// The carried-part writer: part names in use during one save, and the copies of carried parts
// with their relationships re-emitted under the new names.
#include <algorithm>
#include <limits>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "docx/common/container.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/embed.hpp"
#include "xml/strict.hpp"

namespace quirewell::docx::write::embed {

namespace {

constexpr std::uint32_t kMaxNumber = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxCostParts = 4096;
constexpr std::size_t kMaxRootLines = 2048;

// The names the writer writes itself, in lower case.
constexpr std::string_view kFixed[] = {
    "word/document.xml",         "word/styles.xml",      "word/numbering.xml",          "word/settings.xml",
    "word/theme/theme1.xml",     "word/footnotes.xml",   "word/endnotes.xml",           "word/comments.xml",
    "word/commentsextended.xml", "word/commentsids.xml", "word/commentsextensible.xml", "[content_types].xml",
    "word/vbaproject.bin",
};

std::string text_of(const doc::Bytes& bytes) {
    const auto& v = *bytes;
    return base::utf8::sanitize(std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
}

// Lines split at line feeds, a carriage return before one dropped; no empty last line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return out;
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (true) {
        std::size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    return out;
}

// The bytes of a carried part as the package we write holds them: a part of a named XML
// vocabulary ("…+xml") read from a Strict package takes the Transitional forms of its namespaces.
// Plain XML (custom XML data, parts of other programs) belongs to its owner and stays as read.
std::string carried_bytes(const std::vector<std::uint8_t>& data, std::string_view content_type) {
    std::string text(data.begin(), data.end());
    if (ascii_lower(content_type).ends_with("+xml"))
        if (auto transitional = xml::transitional_text(text)) return std::move(*transitional);
    return text;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

EmbedWriter::EmbedWriter(const doc::Document& document) : carried(document.passthrough) {
    if (auto it = carried.find(std::string(kEmbeddedPartsKey)); it != carried.end()) {
        const auto& v = *it->second;
        manifest = EmbeddedManifest::parse(std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
    }
    for (std::string_view name : kFixed) used.insert(std::string(name));
    if (!document.sources.empty()) {
        used.insert("customxml/item1.xml");
        used.insert("customxml/itemprops1.xml");
    }
    if (auto it = carried.find(std::string(kVbaRelated)); it != carried.end()) {
        std::string text = text_of(it->second);
        for (std::string_view line : lines_of(text)) {
            std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            std::string_view rest = line.substr(tab + 1);
            used.insert(ascii_lower(rest.substr(0, rest.find('\t'))));
        }
    }
}

bool EmbedWriter::reserved(std::string_view lower) {
    if (lower.size() >= 5 && lower.ends_with(".rels")) return true;
    if (lower.starts_with("docprops/") && !lower.starts_with("docprops/thumbnail.")) return true;
    if (lower.starts_with("_rels/")) return true;
    if ((lower.starts_with("word/header") || lower.starts_with("word/footer")) && lower.ends_with(".xml")) return true;
    return false;
}

bool EmbedWriter::take(const std::string& lower) { return !reserved(lower) && used.insert(lower).second; }

std::string EmbedWriter::alloc(std::string_view name) {
    std::string base(name);
    if (reserved(ascii_lower(base))) base = "word/embeddings/part.xml";
    if (take(ascii_lower(base))) return base;

    std::size_t slash = base.rfind('/');
    std::size_t dot = base.rfind('.');
    std::size_t after_slash = slash == std::string::npos ? 0 : slash + 1;
    bool has_ext = dot != std::string::npos && dot > after_slash;
    std::string stem = has_ext ? base.substr(0, dot) : base;
    std::string ext = has_ext ? base.substr(dot) : std::string();

    auto [it, fresh_entry] = counters.try_emplace(base, 1);
    std::uint32_t& n = it->second;
    while (n < kMaxNumber) {
        ++n;
        std::string candidate = stem + "_" + std::to_string(n) + ext;
        if (take(ascii_lower(candidate))) return candidate;
    }
    return {};  // every number taken: no name
}

std::string EmbedWriter::fresh(std::string_view prefix, std::string_view extension) {
    for (std::uint32_t n = 1;; ++n) {
        std::string name = std::string(prefix) + std::to_string(n) + std::string(extension);
        if (take(ascii_lower(name))) return name;
        if (n == kMaxNumber) return {};
    }
}

std::vector<std::string> EmbedWriter::fresh_set(const std::vector<std::string_view>& prefixes,
                                                std::string_view extension) {
    if (prefixes.empty()) return {};
    for (std::uint32_t n = 1;; ++n) {
        std::vector<std::string> list;
        bool free = true;
        for (std::string_view p : prefixes) {
            list.push_back(std::string(p) + std::to_string(n) + std::string(extension));
            std::string lower = ascii_lower(list.back());
            if (reserved(lower) || used.contains(lower)) {
                free = false;
                break;
            }
        }
        if (free) {
            for (const std::string& name : list) used.insert(ascii_lower(name));
            return list;
        }
        // Every number taken: no names. A counter held at the largest number would form the
        // same taken group again and again and never return.
        if (n == kMaxNumber) return {};
    }
}

void EmbedWriter::reserve_media(const std::vector<std::string>& file_names) {
    for (const std::string& f : file_names) used.insert(ascii_lower(std::string(names::main_folder) + "media/" + f));
}

void EmbedWriter::share_media(const std::string& file_name, const doc::Bytes& bytes) {
    media_parts_.insert_or_assign(ascii_lower(std::string(names::main_folder) + "media/" + file_name),
                                  std::pair<std::string, doc::Bytes>(file_name, bytes));
}

std::optional<std::string> EmbedWriter::same_media(const std::string& name) const {
    auto media = media_parts_.find(ascii_lower(name));
    if (media == media_parts_.end()) return std::nullopt;
    auto bytes = carried.find(name);
    auto part = manifest.parts.find(name);
    if (bytes == carried.end() || part == manifest.parts.end() || !part->second.rels.empty()) return std::nullopt;
    if (!(*bytes->second == *media->second.second)) return std::nullopt;
    return media->second.first;
}

bool EmbedWriter::available(std::string_view name) const {
    return manifest.parts.find(name) != manifest.parts.end() && carried.find(std::string(name)) != carried.end();
}

std::uint64_t EmbedWriter::tree_cost(const std::vector<std::string>& roots) const {
    std::vector<std::string> stack = roots;
    std::unordered_set<std::string> visited;
    std::uint64_t cost = 0;
    while (!stack.empty()) {
        std::string name = std::move(stack.back());
        stack.pop_back();
        if (!visited.insert(name).second || visited.size() > kMaxCostParts) continue;
        if (auto it = carried.find(name); it != carried.end()) cost = saturating_add(cost, it->second->size());
        cost = saturating_add(cost, 4096);
        if (auto part = manifest.parts.find(name); part != manifest.parts.end())
            for (const Rel& r : part->second.rels)
                if (!r.external) stack.push_back(r.target);
    }
    return cost;
}

std::optional<std::string> EmbedWriter::copy_tree(const std::string& name, NameMap& renames,
                                                  std::vector<std::size_t>& copied) {
    if (auto it = renames.find(name); it != renames.end()) return it->second;
    if (!available(name)) return std::nullopt;
    if (auto file = same_media(name)) {
        shared_media.insert(*file);
        renames[name] = name;
        return name;
    }
    std::string first = alloc(name);
    if (first.empty()) return std::nullopt;
    renames[name] = first;
    std::vector<std::string> stack{name};
    while (!stack.empty()) {
        std::string cur = std::move(stack.back());
        stack.pop_back();
        auto part = manifest.parts.find(cur);
        auto bytes = carried.find(cur);
        auto renamed = renames.find(cur);
        if (part == manifest.parts.end() || bytes == carried.end() || renamed == renames.end()) continue;
        const std::string cur_new = renamed->second;
        PartRels rels;
        for (const Rel& r : part->second.rels) {
            if (r.external) {
                rels.add_with_id(r.id, xml::transitional_relationship(r.kind), r.target, true);
                continue;
            }
            std::string target_new;
            if (auto t = renames.find(r.target); t != renames.end()) {
                target_new = t->second;
            } else if (auto file = same_media(r.target)) {
                shared_media.insert(*file);
                target_new = r.target;
                renames[r.target] = target_new;
            } else if (available(r.target)) {
                target_new = alloc(r.target);
                if (target_new.empty()) continue;
                renames[r.target] = target_new;
                stack.push_back(r.target);
            } else {
                continue;  // not carried: the relationship is dropped
            }
            rels.add_with_id(r.id, xml::transitional_relationship(r.kind), relative(cur_new, target_new), false);
        }
        const auto& data = *bytes->second;
        std::string type =
            part->second.content_type.empty() ? std::string(names::ct_octet_stream) : part->second.content_type;
        copied.push_back(parts.size());
        std::string text = carried_bytes(data, type);
        parts.push_back({cur_new, std::move(text), std::move(type), std::move(rels)});
    }
    return first;
}

void EmbedWriter::font_table(PartRels& document_rels) {
    NameMap renames;
    std::vector<std::size_t> copied;
    if (auto n = copy_tree(std::string(names::part_font_table), renames, copied))
        document_rels.add(names::rel_font_table, relative(names::part_main, *n));
}

void EmbedWriter::root_rels(std::string_view key, bool custom_xml_only, std::string_view owner, PartRels& rels) {
    auto it = carried.find(std::string(key));
    if (it == carried.end()) return;
    NameMap shared = std::move(new_names);
    new_names = {};
    std::string text = text_of(it->second);
    std::vector<std::size_t> copied;
    std::size_t looked = 0;
    for (std::string_view line : lines_of(text)) {
        if (++looked > kMaxRootLines) break;
        auto f = fields_of(line);
        if (f.size() != 3 || f[0] != owner) continue;
        if (custom_xml_only && !rel_is(f[1], names::rel_custom_xml)) continue;
        if (auto n = copy_tree(std::string(f[2]), shared, copied))
            rels.add(xml::transitional_relationship(f[1]),
                     relative(owner == "P" ? std::string_view() : names::part_main, *n));
    }
    new_names = std::move(shared);
}

void EmbedWriter::custom_xml_rels(std::string_view owner, PartRels& rels) {
    root_rels(kCustomXmlRoots, true, owner, rels);
}

void EmbedWriter::unmodelled_rels(std::string_view owner, PartRels& rels) {
    root_rels(kUnmodelledRoots, false, owner, rels);
}

void macro_project(const doc::Document& document, Flavor flavor, PartList& entries, Overrides& overrides,
                   PartRels& document_rels) {
    const auto& carried = document.passthrough;
    auto project = carried.find(std::string(names::part_vba_project));
    if (project == carried.end() || project->second->empty()) return;
    if (flavor != Flavor::MacroDocument && flavor != Flavor::MacroTemplate) {
        QW_LOG_WARN("quirewell_docx::write", "docx: {} can't hold macros; the VBA project is left out",
                    flavor_name(flavor));
        return;
    }
    std::string manifest;
    if (auto it = carried.find(std::string(kVbaRelated)); it != carried.end()) manifest = text_of(it->second);
    auto lines = lines_of(manifest);
    if (lines.size() > 64) lines.resize(64);

    const std::string_view folder = names::main_folder;
    PartRels rels;
    std::vector<std::string> written;
    auto iequals_any = [](std::string_view name, const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& other) { return ascii_iequals(name, other); });
    };
    for (std::string_view line : lines) {
        auto f = fields_of(line);
        if (f.size() != 3) continue;
        std::string_view type = f[0], name = f[1], content_type = f[2];
        if (!name.starts_with(folder) || name.size() <= folder.size()) continue;
        auto bytes = carried.find(std::string(name));
        if (bytes == carried.end()) continue;
        bool already = iequals_any(name, written);
        bool reserved =
            ascii_iequals(name, names::part_vba_project) || ascii_iequals(name, names::part_main) ||
            ascii_lower(name).ends_with(".rels") ||
            std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return ascii_iequals(name, e.first); });
        if (reserved && !already) continue;
        std::string target(name.substr(folder.size()));
        if (std::string_view(target).substr(0, target.find('/')).find(':') != std::string_view::npos)
            target.insert(0, "./");
        // A type recorded from a Strict package is written in its Transitional form: the package
        // is Transitional, and a reader would not know the related part under the Strict type.
        rels.add(xml::transitional_relationship(type), target);
        if (!already) {
            const auto& data = *bytes->second;
            push_part(entries, overrides, std::string(name), std::string(data.begin(), data.end()), content_type, {});
            written.emplace_back(name);
        }
    }
    document_rels.add(names::rel_vba_project, "vbaProject.bin");
    const auto& data = *project->second;
    push_part(entries, overrides, std::string(names::part_vba_project), std::string(data.begin(), data.end()),
              names::ct_vba_project, std::move(rels));
}

}  // namespace quirewell::docx::write::embed
