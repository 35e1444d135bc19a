// Core, extended and custom document properties, and the macro project carried unchanged.
#include <algorithm>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "docx/common/custom.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

namespace {

constexpr std::string_view kCore =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
constexpr std::string_view kApp =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
constexpr std::string_view kCustom =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
constexpr std::string_view kVba = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";

// Strict packages name the extended and custom property relationships in camel case.
constexpr std::string_view kAppStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties";
constexpr std::string_view kCustomStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/customProperties";

// The first match in list order wins. The result points into `rels`, so it lasts only as long as
// that list is left alone. With no strict name given, the empty string must not take part in the
// comparison, hence the check before it.
const Rel* first_of(const Rels& rels, std::string_view type, std::string_view strict = {}) {
    for (const Rel& r : rels.list)
        if (rel_is(r.kind, type) || (!strict.empty() && rel_is(r.kind, strict))) return &r;
    return nullptr;
}

doc::Bytes bytes_of(const std::string& s) {
    // From bytes, not chars: copied at once rather than converted one by one.
    const auto* b = reinterpret_cast<const std::uint8_t*>(s.data());
    return doc::Bytes(std::vector<std::uint8_t>(b, b + s.size()));
}

// A part that is absent and one that does not parse both give nullopt, so callers skip either in
// the same way.
std::optional<xml::Tree> parse_part(const Package& pkg, std::string_view name) {
    const std::string* b = pkg.get(name);
    if (!b) return std::nullopt;
    auto x = xml::Tree::parse(*b);
    if (!x) return std::nullopt;
    return std::move(*x);
}

}  // namespace

// Core, extended and custom properties are read one after another, and a part that cannot be read
// leaves its own fields untouched without stopping the others.
void Reader::read_properties() {
    const Rels& root = root_rels;
    const Rel* core_rel = first_of(root, kCore);
    // Only the core part has a fixed name to fall back on; the other two are read only through a
    // relationship.
    std::string core_name = core_rel ? core_rel->target : std::string(names::part_core_props);
    if (auto core = parse_part(pkg, core_name)) {
        auto& c = doc.core;
        for (const El* e : core->els()) {
            // An element that occurs twice overwrites the earlier value, so the last one stands.
            std::string v(base::trim_white_space(e->text()));
            std::string_view n = e->name;
            if (n == "dc:title")
                c.title = v;
            else if (n == "dc:subject")
                c.subject = v;
            else if (n == "dc:creator")
                c.creator = v;
            else if (n == "cp:keywords")
                c.keywords = v;
            else if (n == "dc:description")
                c.description = v;
            else if (n == "cp:category")
                c.category = v;
            else if (n == "cp:lastModifiedBy")
                c.lastModifiedBy = v;
            else if (n == "dcterms:created")
                c.created = v;
            else if (n == "dcterms:modified")
                c.modified = v;
            else if (n == "cp:revision") {
                auto r = units::int_(v);
                // Unparsed values and those below 1 become 0. The upper bound is applied before
                // the cast, which would otherwise wrap: 4294967296 would turn into 0.
                c.revision = !r || *r < 1 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(*r, 4294967295));
            }
        }
    }
    if (const Rel* app_rel = first_of(root, kApp, kAppStrict))
        if (auto app = parse_part(pkg, app_rel->target)) {
            static constexpr std::string_view kept[] = {"Manager",       "Company",          "Template",
                                                        "ScaleCrop",     "SharedDoc",        "HyperlinkBase",
                                                        "LinksUpToDate", "HyperlinksChanged"};
            std::string lines;
            for (const El* e : app->els()) {
                std::string_view local = e->local();
                if (std::find(std::begin(kept), std::end(kept), local) == std::end(kept)) continue;
                std::string v = e->text();
                // Tab and line feed separate the fields and records built here, so a value holding
                // either would be split when read back; it is dropped whole, as is one over 2048
                // bytes.
                if (v.size() > 2048 || v.find_first_of("\t\n") != std::string::npos) continue;
                // A `ScaleCrop` of `false` becomes `ScaleCrop`, a tab, `false` and a line feed. An
                // empty value still gets its line.
                lines += std::string(local) + "\t" + v + "\n";
            }
            if (!lines.empty()) doc.passthrough["quirewell:app.kept"] = bytes_of(lines);
        }
    if (const Rel* custom_rel = first_of(root, kCustom, kCustomStrict))
        if (auto cp = parse_part(pkg, custom_rel->target)) doc.customProps = custom::read(cp->to_el());
}

// The project's bytes are stored under the fixed part name, whatever its target was called. Parts
// it relates to are stored under their own names, with a line for each relationship giving kind,
// name and content type.
void Reader::read_macro_project() {
    const Rel* rel = first_of(main_rels, kVba);
    if (!rel || rel->external) return;
    const std::string* project = pkg.get(rel->target);
    if (!project || project->empty()) return;
    doc.passthrough[std::string(names::part_vba_project)] = bytes_of(*project);
    const ContentTypes& ct = types();
    std::string lines;
    std::size_t carried_count = 0;
    const std::string prefix(names::main_folder);
    for (const Rel& r : pkg.rels(rel->target).list) {
        if (r.external) continue;
        std::string name = r.target;
        // Only the folder's letter case is rewritten, and this comes before the content type
        // lookup and the exact prefix comparison below, which would refuse a differently cased
        // folder.
        if (name.size() >= prefix.size() && ascii_iequals(std::string_view(name).substr(0, prefix.size()), prefix))
            name.replace(0, prefix.size(), prefix);
        std::string type(ct.of(name).value_or(names::ct_octet_stream));
        std::string lower = ascii_lower(name);
        // Refused are names outside the main folder or naming nothing within it, relationship
        // parts, the project itself under either name, and text unfit for the record line. The
        // length test before `substr` keeps `size() - 5` from wrapping on short names.
        bool refused = name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
                       (lower.size() >= 5 && lower.substr(lower.size() - 5) == ".rels") ||
                       ascii_iequals(name, rel->target) || ascii_iequals(name, names::part_vba_project) ||
                       r.kind.empty() || !text_safe(r.kind) || !text_safe(name) || !text_safe(type);
        if (refused) {
            QW_LOG_WARN("quirewell_docx::read", "docx: not carrying VBA-related part {}",
                        base::utf8::debug_quoted(name));
            continue;
        }
        const std::string* bytes = pkg.get(name);
        if (!bytes) {
            QW_LOG_WARN("quirewell_docx::read", "docx: VBA-related part {} is missing; keeping the project without it",
                        name);
            continue;
        }
        // Refused and absent parts have already been passed over, so only carried relationships
        // count towards the 64.
        if (carried_count >= 64) {
            QW_LOG_WARN("quirewell_docx::read", "docx: more than {} VBA-related parts; the rest are dropped", 64);
            break;
        }
        lines += r.kind + "\t" + name + "\t" + type + "\n";
        // Two relationships to one part give two lines and count twice, but the bytes stored first
        // under that name stay.
        doc.passthrough.try_emplace(name, bytes_of(*bytes));
        ++carried_count;
    }
    if (!lines.empty()) doc.passthrough["quirewell:vbaProject.related"] = bytes_of(lines);
}

}  // namespace quirewell::docx::read
