/*
 * Writes and reads the manifest of carried parts as lines of tab-separated fields. Writing drops
 * texts that would break the line format, and parsing skips lines it cannot use, keeps the first
 * of duplicates and stops adding at fixed limits.
 */
#include "docx/common/manifest.hpp"

#include "xml/reader.hpp"

namespace quirewell::docx {

namespace {

constexpr std::size_t kMaxParts = 4096;
constexpr std::size_t kMaxRels = 1024;

bool one_line(std::string_view s) { return !s.empty() && s.find_first_of("\t\r\n") == std::string_view::npos; }

// Keeps empty fields, so n separators give n + 1 fields and the field counts tested in parse() are
// exact.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

std::string EmbeddedManifest::to_bytes() const {
    std::string out;
    for (const auto& [name, part] : parts) {
        if (!one_line(name) || !one_line(part.content_type)) continue;
        out.append("P\t").append(name).append("\t").append(part.content_type).push_back('\n');
    }
    // A second pass, because parse() attaches an R line only to a part whose P line it has already
    // met.
    for (const auto& [name, part] : parts) {
        for (const Rel& r : part.rels) {
            if (!one_line(r.id) || !one_line(r.kind) || !one_line(r.target)) continue;
            out.append("R\t").append(name).append("\t").append(r.id).append("\t").append(r.kind).append("\t");
            out.append(r.target).append(r.external ? "\tE\n" : "\tI\n");
        }
    }
    return out;
}

EmbeddedManifest EmbeddedManifest::parse(std::string_view bytes) {
    EmbeddedManifest m;
    // Owns the text that the line and field views below point into, so it must outlive the loop.
    std::string text = xml::utf8_lossy(bytes);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        auto f = split(line, '\t');
        if (f.size() == 3 && f[0] == "P") {
            // The text comes from a stored file: a name that could climb out of the package ("../x",
            // "/x", "C:x") is never zipped again, so a part under it would be related to and missing.
            if (m.parts.size() >= kMaxParts || m.parts.contains(f[1]) || !safe_part_name(f[1])) continue;
            // The conditions above let the first P line for a name win; a later one neither
            // replaces its content type nor clears its relationships.
            m.parts.emplace(std::string(f[1]), EmbeddedPart{std::string(f[2]), {}});
        } else if (f.size() == 6 && f[0] == "R") {
            auto it = m.parts.find(f[1]);
            if (it == m.parts.end()) continue;
            auto& rels = it->second.rels;
            if (rels.size() >= kMaxRels) continue;
            // Anything but "E" counts as internal and so has to pass the part-name check that
            // follows.
            bool external = f[5] == "E";
            if (!external && !safe_part_name(f[4])) continue;  // as for a part's name above
            bool dup = false;
            // Ids must be unique within a part, since fonts.cpp looks a relationship up by id. The
            // first one is kept, and the scan is bounded by kMaxRels.
            for (const Rel& r : rels) dup = dup || r.id == f[2];
            if (dup) continue;
            rels.push_back(Rel{std::string(f[2]), std::string(f[3]), std::string(f[4]), external});
        }
    }
    return m;
}

}  // namespace quirewell::docx
