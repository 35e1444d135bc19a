#include "docx/common/embed.hpp"

#include <algorithm>

#include "docx/common/container.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "xml/reader.hpp"

namespace quirewell::docx {

namespace {
constexpr std::size_t kMaxText = 1 << 20;
constexpr std::size_t kMaxIds = 64;
}  // namespace

std::optional<std::string> standalone_xml(const El& element) {
    std::string body = element.to_xml();
    std::size_t head = 1 + element.name.size();
    if (body.size() < head) return std::nullopt;
    std::string out;
    out.reserve(body.size() + 2400);
    out.append(body, 0, head);
    for (const auto& [prefix, uri] : names::body_namespaces) {
        out.append(" xmlns:").append(prefix).append("=\"");
        out += esc(uri);
        out.push_back('"');
    }
    out.append(body, head, std::string::npos);
    if (out.size() > kMaxText) return std::nullopt;
    // Carried text is written back as it stands: it must be well-formed on its own (a name of a
    // namespace that the declarations do not cover would make the saved part unreadable).
    if (!xml::well_formed(out)) return std::nullopt;
    return out;
}

bool rel_ids(const El& element, std::vector<std::string>& ids, int depth) {
    if (depth > limits::kMaxTreeDepth) return true;
    for (const auto& [name, value] : element.attrs) {
        if (!(name.size() >= 2 && (name.starts_with("r:") || name == "o:relid"))) continue;
        if (std::find(ids.begin(), ids.end(), value) != ids.end()) continue;
        if (ids.size() >= kMaxIds) return false;
        ids.push_back(value);
    }
    for (const Node& n : element.nodes)
        if (const El* c = n.el(); c && !rel_ids(*c, ids, depth + 1)) return false;
    return true;
}

}  // namespace quirewell::docx
