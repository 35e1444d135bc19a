// The ZIP package of a workbook, the walk over its XML parts, relationships and the workbook
// part with its sheet list.
#include <algorithm>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "formats/sheet/readers.hpp"
#include "xml/reader.hpp"
#include "zip/archive.hpp"

namespace quirewell::formats::sheet {

namespace {

// Opens the ZIP package of a workbook, tells an xlsx package from an OpenDocument spreadsheet, and
// builds the sheet list that later reading starts from. A part goes from Package::read to walk,
// which turns its XML into start, end and text events for a callback; relationships and workbook
// each supply such a callback and use attr to take values from the elements it receives.
// Relationship targets are resolved to package paths first, so they can be passed to has and read
// as they are. Package adds up the bytes of its reads, so all its callers share one budget.
constexpr std::uint64_t kMaxEntryBytes = 67'108'864;
// This is 160 MiB for the reads of one Package together: two entries of the full 64 MiB fit (128
// MiB), a third (192 MiB) does not.
constexpr std::uint64_t kMaxPackageBytes = 167'772'160;
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxAttrs = 64;
constexpr std::size_t kMaxRels = 8'192;
constexpr std::size_t kMaxSheets = 4'096;

// The folder of a package path (empty when it has none) and its file name.
std::string_view sheet_folder(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and "a.xml" at the root gives "_rels/a.xml.rels".
std::string rels_path_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(path) + ".rels";
    return std::string(path.substr(0, slash)) + "/_rels/" + std::string(path.substr(slash + 1)) + ".rels";
}

// A relationship target resolved against a base folder, as a package path.
std::string join(std::string_view base, std::string_view target) {
    // These are views into `base` and `target`, so both strings must stay alive until `out` is
    // built.
    std::vector<std::string_view> segs;
    const auto split = [](std::string_view s, auto&& each) {
        std::size_t start = 0;
        // With `<=`, an empty string or the end after a last slash still yields one empty segment,
        // which both callbacks drop.
        while (start <= s.size()) {
            const std::size_t slash = s.find('/', start);
            each(s.substr(start, slash == std::string_view::npos ? s.npos : slash - start));
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
    };
    // A target with a leading slash starts at the package root and ignores the base: with base
    // "xl", "/xl/styles.xml" gives "xl/styles.xml" and "styles.xml" gives the same.
    if (!target.starts_with('/'))
        split(base, [&](std::string_view seg) {
            if (!seg.empty()) segs.push_back(seg);
        });
    split(target, [&](std::string_view seg) {
        if (seg.empty() || seg == ".") return;
        if (seg == "..") {
            // A ".." above the root is dropped, so the result can't climb out of the package: base
            // "xl" with "../../a.xml" gives "a.xml".
            if (!segs.empty()) segs.pop_back();
            return;
        }
        segs.push_back(seg);
    });
    std::string out;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (i) out += '/';
        out += segs[i];
    }
    return out;
}

}  // namespace

std::string_view local_name(std::string_view qname) {
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

void walk(std::string_view text, const std::function<void(const WalkEv&)>& visit) {
    xml::Reader r(text);
    std::vector<std::string_view> open;  // raw names of the open elements, to match end tags
    std::vector<std::pair<std::string_view, std::string_view>> attrs;
    std::size_t depth = 0;
    std::string piece;
    while (r.step()) {
        const xml::Event& e = r.event();
        switch (e.kind) {
        case xml::EventKind::Start:
        case xml::EventKind::Empty: {
            const bool empty = e.kind == xml::EventKind::Empty;
            if (!empty) {
                open.push_back(e.content);
                depth = depth == SIZE_MAX ? depth : depth + 1;
            }
            // A start tag has already been counted in `depth`, an empty element has not, hence the
            // two comparisons. Both admit levels 1 to 256: with 255 elements open an empty one is
            // shown, with 256 open it is level 257 and skipped.
            if (empty ? depth < kMaxDepth : depth <= kMaxDepth) {
                attrs.clear();
                for (const xml::RawAttr& a : r.attrs()) {
                    if (attrs.size() >= kMaxAttrs) break;
                    // The first of several attributes with the same raw name wins. The scan is
                    // quadratic, which the cap of 64 keeps small.
                    const bool repeated =
                        std::any_of(attrs.begin(), attrs.end(), [&](const auto& seen) { return seen.first == a.name; });
                    if (!repeated) attrs.emplace_back(a.name, a.value);
                }
                // The element points at `attrs`, which the next element refills, so a visitor must
                // copy what it wants to keep after the call.
                const Element el{local_name(e.content), attrs};
                visit(WalkEv{WalkEv::Kind::Start, &el, {}});
                // An empty element gets its End at once, so visitors see the same pair of events
                // as for a start and end tag.
                if (empty) visit(WalkEv{WalkEv::Kind::End, nullptr, el.name});
            }
            break;
        }
        case xml::EventKind::End:
            // The walk has no error result: it just stops here, and the visitor keeps what it has
            // gathered so far.
            if (open.empty() || open.back() != e.content) return;  // a mismatched end tag
            open.pop_back();
            // This tests the depth before it is lowered, so an End is shown for exactly those
            // elements whose Start was shown.
            if (depth <= kMaxDepth) visit(WalkEv{WalkEv::Kind::End, nullptr, local_name(e.content)});
            if (depth > 0) --depth;
            break;
        case xml::EventKind::Text:
            // Text that isn't valid UTF-8 arrives as an empty piece. CDATA and references come as
            // events of their own, so a visitor must append the pieces to get the whole text.
            if (depth <= kMaxDepth)
                visit(
                    WalkEv{WalkEv::Kind::Text, nullptr, base::utf8::valid(e.content) ? e.content : std::string_view()});
            break;
        case xml::EventKind::CData:
            if (depth <= kMaxDepth) {
                piece = xml::utf8_lossy(e.content);
                visit(WalkEv{WalkEv::Kind::Text, nullptr, piece});
            }
            break;
        case xml::EventKind::Ref:
            if (depth <= kMaxDepth) {
                piece.clear();
                // A reference that is neither a predefined entity nor a character reference leaves
                // `piece` empty, so it adds nothing to the text.
                if (auto c = xml::predefined_entity(e.content))
                    piece.assign(1, *c);
                else if (auto cp = xml::char_ref(e.content))
                    base::utf8::append(piece, *cp);
                visit(WalkEv{WalkEv::Kind::Text, nullptr, piece});
            }
            break;
        case xml::EventKind::Eof:
            return;
        default:
            break;
        }
    }
}

std::optional<std::string> attr(const Element& e, std::string_view name) {
    for (const auto& [n, v] : e.attrs) {
        // The prefix is ignored, so "id" finds "r:id" but not "sheetId". The first match in
        // document order is taken.
        if (local_name(n) != name) continue;
        // A value that can't be normalized is returned as written, with invalid UTF-8 replaced,
        // rather than reported as absent.
        if (auto value = xml::normalize_attr_value(v)) return std::move(*value);
        return xml::utf8_lossy(v);
    }
    return std::nullopt;
}

std::vector<Rel> relationships(std::string_view text, std::string_view base) {
    std::vector<Rel> out;
    walk(text, [&](const WalkEv& ev) {
        if (ev.kind != WalkEv::Kind::Start || ev.element->name != "Relationship" || out.size() >= kMaxRels) return;
        const Element& el = *ev.element;
        // An external target is a location outside the package, so joining it to the base folder
        // would give a meaningless path.
        if (auto mode = attr(el, "TargetMode"); mode && base::ascii_iequal(*mode, "External")) return;
        out.push_back(Rel{attr(el, "Id").value_or(""), attr(el, "Type").value_or(""),
                          join(base, attr(el, "Target").value_or(""))});
    });
    return out;
}

// ---- Package ----

Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;
// The special members are defined here because the header only declares zip::Archive, and
// destroying the unique_ptr needs the complete type.
Package::~Package() = default;

std::expected<Package, std::string> Package::open(std::string_view bytes) {
    // Every entry is kept: what the directory costs grows only with the file itself.
    auto a = zip::Archive::open(bytes, SIZE_MAX);
    if (!a) return std::unexpected("not a valid spreadsheet package (" + a.error().detail + ")");
    Package p;
    p.archive_ = std::make_unique<zip::Archive>(std::move(*a));
    return p;
}

bool Package::has(std::string_view name) const {
    for (const zip::Entry& e : archive_->entries())
        if (e.name == name) return true;
    return false;
}

std::expected<std::string, std::string> Package::read(std::string_view name) {
    const auto& entries = archive_->entries();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const zip::Entry& e) { return e.name == name; });
    const std::string n(name);
    // Bit 0 of the flags marks an encrypted entry, which is reported just like an absent one.
    if (it == entries.end() || (it->flags & 1)) return std::unexpected(n + " is missing");
    auto data = archive_->open_entry(static_cast<std::size_t>(it - entries.begin()));
    if (!data) return std::unexpected(n + " is missing");
    if (it->size > kMaxEntryBytes) return std::unexpected(n + " is too large");
    // The limit is one byte above the cap, so that data over the cap can be told from data exactly
    // at it, whatever size the directory declares.
    auto bytes = archive_->read(*data, kMaxEntryBytes + 1,
                                static_cast<std::size_t>(std::min<std::uint64_t>(it->size, 16u << 20)));
    if (!bytes) return std::unexpected(n + ": " + bytes.error().detail);
    const std::uint64_t got = bytes->size();
    // The sum saturates instead of wrapping, and it also grows when the part is refused below.
    // Reading a part twice counts twice, and once the total is over the cap later reads fail too.
    total_ = total_ > UINT64_MAX - got ? UINT64_MAX : total_ + got;
    if (got > kMaxEntryBytes || total_ > kMaxPackageBytes) return std::unexpected(n + " is too large");
    return std::move(*bytes);
}

std::optional<std::string> Package::workbook_path() {
    if (auto rels = read("_rels/.rels")) {
        for (const Rel& r : relationships(*rels, "")) {
            if (!r.rel_type.ends_with("/officeDocument")) continue;
            // The relationship type is shared by other Office documents, so the target must also
            // contain "workbook": "word/document.xml" is passed over.
            if (base::ascii_lower(r.target).find("workbook") == std::string::npos) continue;
            if (has(r.target)) return r.target;
        }
    }
    if (has("xl/workbook.xml")) return std::string("xl/workbook.xml");
    return std::nullopt;
}

std::optional<SheetKind> Package::kind() {
    if (workbook_path()) return SheetKind::Xlsx;
    if (!has("content.xml")) return std::nullopt;
    // A readable mimetype decides alone. If it is missing or can't be read, content.xml is taken
    // for a spreadsheet unless a Word document part is there too.
    if (auto mime = read("mimetype")) {
        const std::string text = xml::utf8_lossy(*mime);
        // Matching the prefix also accepts the template type, which ends in "-template".
        if (base::trim_white_space(text).starts_with("application/vnd.oasis.opendocument.spreadsheet"))
            return SheetKind::Ods;
        return std::nullopt;
    }
    if (has("word/document.xml")) return std::nullopt;
    return SheetKind::Ods;
}

std::expected<Workbook, std::string> workbook(Package& p) {
    const auto path = p.workbook_path();
    if (!path) return std::unexpected(std::string("the workbook part is missing"));
    auto part = p.read(*path);
    if (!part) return std::unexpected(std::move(part.error()));
    std::vector<Rel> rels;
    // A relationships part that can't be read is no error here: the workbook then comes back with
    // an empty sheet list.
    if (auto bytes = p.read(rels_path_of(*path))) rels = relationships(*bytes, sheet_folder(*path));

    Workbook wb;
    std::vector<std::pair<std::string, std::string>> listed;
    walk(*part, [&](const WalkEv& ev) {
        if (ev.kind != WalkEv::Kind::Start) return;
        const Element& el = *ev.element;
        if (el.name == "workbookPr") {
            const auto v = attr(el, "date1904");
            wb.date1904 = v && (*v == "1" || base::ascii_iequal(*v, "true"));
        } else if (el.name == "sheet" && listed.size() < kMaxSheets) {
            listed.emplace_back(attr(el, "name").value_or(""), attr(el, "id").value_or(""));
        }
    });
    for (const auto& [name, id] : listed) {
        // The sheet's id leads to its part through the relationships. Entries of another type,
        // such as chart sheets, are left out, so positions in `wb.sheets` count worksheets only.
        const auto rel = std::find_if(rels.begin(), rels.end(),
                                      [&](const Rel& r) { return r.id == id && r.rel_type.ends_with("/worksheet"); });
        if (rel != rels.end()) wb.sheets.push_back(SheetRef{name, rel->target});
    }
    for (const Rel& r : rels) {
        // The first relationship of each type wins.
        if (!wb.shared_strings_path && r.rel_type.ends_with("/sharedStrings")) wb.shared_strings_path = r.target;
        if (!wb.styles_path && r.rel_type.ends_with("/styles")) wb.styles_path = r.target;
    }
    return wb;
}

std::expected<std::size_t, std::string> resolve(const std::vector<std::string>& names, const SheetSel& sel) {
    if (names.empty()) return std::unexpected(std::string("the workbook has no sheets"));
    if (const auto* i = std::get_if<Index>(&sel)) {
        if (i->index < names.size()) return i->index;
        // The message counts from 1: index 5 in a workbook of 3 sheets reads "there is no sheet
        // 6". The largest index is kept as it is, since adding 1 would wrap it to 0.
        const std::size_t asked = i->index == SIZE_MAX ? SIZE_MAX : i->index + 1;
        return std::unexpected("the workbook has " + std::to_string(names.size()) + " sheets; there is no sheet " +
                               std::to_string(asked));
    }
    const std::string& s = std::get<Name>(sel).name;
    // All names are tried exactly before the looser pass, so "data" picks the sheet "data" even
    // when "Data" stands before it.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) return i;
    const std::string_view trimmed = base::trim_white_space(s);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (base::ascii_iequal(names[i], trimmed)) return i;
    return std::unexpected("no sheet named \"" + s + "\"");
}

}  // namespace quirewell::formats::sheet
