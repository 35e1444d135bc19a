/*
 * Unpacks a ZIP archive into a map of named parts, then answers lookups, relationship and
 * content-type questions from it. Opening inflates entries at once, except those from a chosen
 * size up, which become deferred records aimed at empty placeholders in the map. Such a record is
 * later taken out by a caller, inflated with the rest, or moved to the held list, where the first
 * lookup inflates it. Records point straight at map values, so a part must stay in the map while
 * its record lives.
 */
#include "zip/package.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include <fmt/core.h>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "xml/names.hpp"
#include "xml/reader.hpp"
#include "zip/archive.hpp"
#include "zip/limits.hpp"

namespace quirewell::zip {

namespace {

constexpr const char* kLog = "quirewell_docx::package";
using namespace limits;

std::string_view strip_leading_slashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}

std::vector<std::string_view> segments(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t slash = s.find('/', start);
        if (slash == std::string_view::npos) slash = s.size();
        if (slash > start) out.push_back(s.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

// A part read with room for one byte past what it is allowed: refused when it took that byte, else
// kept without much more room than it fills.
ZipResult<void> settle(std::string& read, uint64_t allowed, std::string_view name) {
    // One message for a part past its own limit and for the package past its total.
    if (read.size() > allowed)
        return std::unexpected(ZipError::limit(fmt::format("part {} decompresses past the size limit", name)));
    // Room far beyond the text (a declared size much too large) is given back; a large part's
    // room of whole large pages is not (see read_entry).
    const std::size_t pages = read.size() >= kLargePagesFrom ? kLargePage : 0;
    // For 10,000 bytes read, room above 10,000 + 5,000 + 4,096 = 19,096 is cut; a smaller excess
    // stays, sparing a copy.
    if (read.capacity() > read.size() + read.size() / 2 + 4096 + pages) read.shrink_to_fit();
    return {};
}

// Where `Package::get` finds a part, whatever is held there.
const std::string* place_of(const PartMap& parts, std::string_view name) {
    // An exact name wins; only without one does a scan ignoring ASCII case take the first match in
    // map order.
    name = strip_leading_slashes(name);
    if (auto it = parts.find(name); it != parts.end()) return &it->second;
    for (const auto& [k, v] : parts)
        if (base::ascii_iequal(k, name)) return &v;
    return nullptr;
}

}  // namespace

ZipResult<Package> Package::open(std::string_view bytes, const OpenOptions& options) {
    // The archive keeps at most this many entries but counts all distinct names, so the check
    // below still sees one over the cap.
    auto archive = QW_TRY(Archive::open(bytes, kMaxEntries));
    if (archive.count() > kMaxEntries)
        return std::unexpected(ZipError::limit(fmt::format("{} zip entries", archive.count())));

    Package pkg;
    uint64_t total = 0;
    const auto& entries = archive.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto data = archive.open_entry(i);
        if (!data) {
            QW_LOG_WARN(kLog, "docx: skipping unreadable zip entry {}: {}", i, data.error().detail);
            continue;
        }
        const zip::Entry& e = entries[i];
        if (e.name.ends_with('/') || e.name.ends_with('\\')) continue;
        std::string name(strip_leading_slashes(e.name));
        if (e.size > kMaxPart)
            return std::unexpected(ZipError::limit(fmt::format("part {} declares {} bytes", name, e.size)));
        // Testing the total first keeps the subtraction from wrapping, as declared sizes of
        // deferred parts can carry it past the cap. With 400 MiB counted, min(256, 512 - 400)
        // leaves 112 MiB.
        uint64_t allowed = total >= kMaxTotal ? 0 : std::min(kMaxPart, kMaxTotal - total);
        // Room for its declared size, up to the reservation cap; room it does not fill is given
        // back once it is read (settle).
        const uint64_t reserve = std::min(e.size, kMaxReserve);
        if (options.defer_from > 0 && e.size >= options.defer_from) {
            auto stored = archive.data_of(*data);
            if (!stored) {
                QW_LOG_WARN(kLog, "docx: zip entry {} unreadable: {}", name, stored.error().detail);
                continue;
            }
            DeferredPart d;
            d.name_ = name;
            d.entry_ = e;
            d.stored_ = *stored;
            d.limit_ = static_cast<std::size_t>(allowed);
            // Inflated alone, later, it has room for all it declares (within its limit), so that
            // a part of tens of megabytes is not copied on the way.
            d.reserve_ = static_cast<std::size_t>(std::min(e.size, allowed + 1));
            // Counted at its declared size; once the other parts are counted, its limit is what
            // the total leaves it (below).
            total += e.size;
            // Names equal once leading slashes are stripped share one place. The later entry
            // replaces the earlier, whose deferred record must go, or it would later overwrite
            // this one's text.
            auto [at, added] = pkg.parts.insert_or_assign(std::move(name), std::string());
            d.into_ = &at->second;
            std::erase_if(pkg.deferred, [&](const DeferredPart& o) { return o.into_ == d.into_; });
            pkg.deferred.push_back(std::move(d));
            continue;
        }
        // The extra byte tells a part that exactly fills its allowance from one that overruns it:
        // with 100 allowed, 101 bytes read means refusal.
        auto read = archive.read(*data, static_cast<std::size_t>(allowed + 1), static_cast<std::size_t>(reserve));
        if (!read) {
            QW_LOG_WARN(kLog, "docx: zip entry {} unreadable: {}", name, read.error().detail);
            continue;
        }
        QW_TRY(settle(*read, allowed, name));
        total += read->size();
        auto [at, added] = pkg.parts.insert_or_assign(std::move(name), std::move(*read));
        std::erase_if(pkg.deferred, [&](const DeferredPart& o) { return o.into_ == &at->second; });
    }
    // Limits are final only now, when the sizes of later entries are known. With 600 MiB counted
    // and 200 MiB declared by this part, the others take 400 MiB, so it may fill at most 112 MiB.
    for (DeferredPart& d : pkg.deferred) {
        const uint64_t others = total - d.entry_.size;
        d.limit_ = others >= kMaxTotal ? 0 : static_cast<std::size_t>(std::min<uint64_t>(d.limit_, kMaxTotal - others));
    }
    return pkg;
}

// Uses up the record. The placeholder is assigned only after the read and the size check succeed,
// so a failure leaves it as it was.
ZipResult<void> DeferredPart::inflate() && {
    std::string read = QW_TRY(read_entry(entry_, stored_, limit_ + 1, reserve_));
    QW_TRY(settle(read, limit_, name_));
    *into_ = std::move(read);
    return {};
}

// As `inflate`, but a checksum in the result is one the caller still has to verify, and the text
// is already in the map by then.
ZipResult<std::optional<std::uint32_t>> DeferredPart::inflate_unchecked() && {
    std::optional<std::uint32_t> crc;
    std::string read = QW_TRY(read_entry(entry_, stored_, limit_ + 1, reserve_, &crc));
    QW_TRY(settle(read, limit_, name_));
    *into_ = std::move(read);
    return crc;
}

Package::Package(const Package& other)
    : parts(other.parts), deferred(other.deferred), held_(other.held_), held_fault_(other.held_fault_) {
    // The copied records still point into the other package's map, so each is aimed again by name.
    // The lookups are not tested: each record's name must be a key of `parts`.
    for (DeferredPart& d : deferred) d.into_ = &parts.find(d.name_)->second;
    for (DeferredPart& d : held_) d.into_ = &parts.find(d.name_)->second;
}

Package& Package::operator=(const Package& other) {
    if (this != &other) *this = Package(other);
    return *this;
}

// Matches by address rather than text, so other case or leading slashes still find the record. Its
// placeholder stays in the map, empty until the caller inflates the record into it.
std::optional<DeferredPart> Package::take_deferred(std::string_view name) {
    const std::string* part = place_of(parts, name);
    for (auto it = deferred.begin(); part && it != deferred.end(); ++it)
        if (it->into_ == part) {
            DeferredPart d = std::move(*it);
            deferred.erase(it);
            return d;
        }
    return std::nullopt;
}

// An unreadable part is erased, so lookups miss it like an entry skipped on opening. A limit error
// stops the loop at once, with the deferred list already emptied.
ZipResult<void> Package::inflate_deferred() {
    std::vector<DeferredPart> left = std::move(deferred);
    deferred.clear();
    for (DeferredPart& d : left) {
        const std::string name = d.name();
        auto done = std::move(d).inflate();
        if (done) continue;
        if (done.error().kind == ZipError::Kind::Limit) return done;
        QW_LOG_WARN(kLog, "docx: zip entry {} unreadable: {}", name, done.error().detail);
        parts.erase(name);
    }
    return {};
}

bool Package::hold(std::string_view name) {
    std::optional<DeferredPart> d = take_deferred(name);
    if (!d) return false;
    // A part declaring more than its limit goes back among the deferred ones, where
    // `inflate_deferred` can return the limit error.
    if (d->declared_size() > d->limit_) {
        deferred.push_back(std::move(*d));
        return false;
    }
    held_.push_back(std::move(*d));
    return true;
}

// Inflates into a separate buffer and leaves the record held, so each call does the work again and
// a later `get` still fills the map.
std::optional<std::vector<std::uint8_t>> Package::held_bytes(std::string_view name) const {
    const std::string* place = place_of(parts, name);
    for (const DeferredPart& d : held_)
        if (place && d.into_ == place) return read_entry_whole(d.entry_, d.stored_, d.limit_);
    return std::nullopt;
}

// The record leaves the held list before inflating, so a part is tried once. On failure its map
// entry is erased, and the first limit error is kept in `held_fault_`, as a pointer cannot carry
// it. Though const, this changes the list and the map without a lock, so lookups on one package
// must not overlap while parts are held.
const std::string* Package::settled(const std::string* place) const {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->into_ != place) continue;
        DeferredPart d = std::move(*it);
        held_.erase(it);
        const std::string name = d.name();
        auto done = std::move(d).inflate();
        if (done) return place;
        if (done.error().kind != ZipError::Kind::Limit)
            QW_LOG_WARN(kLog, "docx: zip entry {} unreadable: {}", name, done.error().detail);
        else if (!held_fault_)
            held_fault_ = done.error();
        // Only a package that was not const can hold parts.
        const_cast<PartMap&>(parts).erase(name);
        return nullptr;
    }
    return place;
}

// A part still in `deferred` comes back as its empty placeholder, since only held parts are
// inflated here.
const std::string* Package::get(std::string_view name) const {
    const std::string* place = place_of(parts, name);
    return held_.empty() || !place ? place : settled(place);
}

namespace {

// Frees only pages wholly within the range, rounding the start up and the end down. With 4096-byte
// pages and a small part starting 16 bytes into one, the range 0 to 10,000 frees offsets 4080 to
// 8176 and returns 8176, where the next range can go on. Freed heap pages read as zeros while the
// string keeps its size, so that text must not be read again.
std::size_t give_back(const std::string& part, std::size_t begin, std::size_t end, bool whole) {
    if (begin >= end || end > part.size()) return begin;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // A large part (in large pages, see read_entry) is given back up to the end of a large page,
    // so that a range going on from the last one frees whole large pages without splitting them.
    const std::uintptr_t end_unit =
        part.capacity() >= kLargePagesFrom ? std::max<std::uintptr_t>(page, kLargePage) : page;
    const auto base = reinterpret_cast<std::uintptr_t>(part.data());
    const std::uintptr_t begin_unit = whole ? end_unit : page;
    const std::uintptr_t from = (base + begin + begin_unit - 1) / begin_unit * begin_unit;
    const std::uintptr_t to = (base + end) / end_unit * end_unit;
    if (to <= from) return begin;
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) return begin;
    return to - base;
}

}  // namespace

std::size_t Package::forget(std::string_view name, std::size_t begin, std::size_t end) {
    const std::string* part = get(name);
    return part ? give_back(*part, begin, end, false) : begin;
}

void ForgetBehind::forget(std::size_t from, std::size_t to) {
    if (!started_) {
        started_ = true;
        asked_to_ = given_to_ = from;
    }
    if (to <= asked_to_ || from < asked_to_) return;  // out of order: nothing is given back
    if (from > asked_to_) {
        // A gap the reader keeps; the one kept before, if any, is no longer needed.
        gap_ = true;
        // After ranges 0-100 and 300-500 the gap is 100-300. A next range from 900 makes 500-900
        // the gap, and since `given_to_` still stands before the old one, the first call below
        // then covers everything up to 500.
        gap_from_ = asked_to_;
        gap_to_ = after_to_ = from;
    }
    asked_to_ = to;
    if (!gap_) {
        given_to_ = give_back(*bytes_, given_to_, to, true);
        return;
    }
    given_to_ = give_back(*bytes_, given_to_, gap_from_, true);
    after_to_ = give_back(*bytes_, after_to_, to, true);
}

ZipResult<std::optional<xml::El>> Package::xml(std::string_view name) const {
    const std::string* bytes = get(name);
    if (!bytes) return std::optional<xml::El>();
    auto el = QW_TRY(xml::parse_ns(*bytes));
    return std::optional<xml::El>(std::move(el));
}

ZipResult<std::optional<xml::Tree>> Package::tree(std::string_view name) const {
    const std::string* bytes = get(name);
    if (!bytes) return std::optional<xml::Tree>();
    auto t = QW_TRY(xml::Tree::parse(*bytes));
    return std::optional<xml::Tree>(std::move(t));
}

namespace {

// The name of the relationships part of a part ("word/_rels/document.xml.rels").
std::string rels_part_name(std::string_view part) {
    part = strip_leading_slashes(part);
    std::size_t slash = part.rfind('/');
    if (slash == std::string_view::npos) return fmt::format("_rels/{}.rels", part);
    return fmt::format("{}/_rels/{}.rels", part.substr(0, slash), part.substr(slash + 1));
}

// Resolves a relationship target against the folder of the part that holds it.
std::string resolve_target(std::string_view folder, std::string_view target) {
    // With folder "word", the target "../media/a.png#x" loses its fragment, then "word" is popped,
    // leaving "media/a.png". A target beginning with a slash ignores the folder, and ".." at the
    // root has no effect.
    target = target.substr(0, target.find('#'));
    std::vector<std::string_view> segs;
    if (!target.starts_with('/')) segs = segments(folder);
    for (std::string_view s : segments(target)) {
        if (s == ".") continue;
        if (s == "..") {
            if (!segs.empty()) segs.pop_back();
            continue;
        }
        segs.push_back(s);
    }
    std::string out;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (i) out.push_back('/');
        out.append(segs[i]);
    }
    return out;
}

}  // namespace

Rels Package::rels(std::string_view part) const {
    part = strip_leading_slashes(part);
    std::size_t slash = part.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : part.substr(0, slash);
    std::string rels_name = rels_part_name(part);
    Rels out;
    const std::string* bytes = get(rels_name);
    if (!bytes) return out;
    auto root = xml::parse_ns(*bytes);
    if (!root) {
        QW_LOG_WARN(kLog, "docx: ignoring unreadable relationships {}: {}", rels_name, root.error().message());
        // What the part relates (pictures, headers, links) is not found: the part is text left unread.
        xml::note_text_left_unread();
        return out;
    }
    for (const xml::Node& n : root->nodes) {
        const xml::El* e = n.el();
        if (!e || e->local() != "Relationship") continue;
        auto id = e->attr("Id");
        auto target = e->attr("Target");
        if (!id || !target) continue;
        auto mode = e->attr("TargetMode");
        Rel rel;
        rel.id = std::string(*id);
        rel.kind = std::string(e->attr("Type").value_or(""));
        rel.external = mode && base::ascii_iequal(*mode, "External");
        // External targets are kept as written, being addresses outside the package; others become
        // full part names that `get` accepts.
        rel.target = rel.external ? std::string(*target) : resolve_target(folder, *target);
        out.list.push_back(std::move(rel));
    }
    return out;
}

const Rel* Rels::by_id(std::string_view id) const {
    for (const Rel& r : list)
        if (r.id == id) return &r;
    return nullptr;
}

ContentTypes ContentTypes::read(const Package& package) {
    ContentTypes ct;
    const std::string* bytes = package.get(xml::names::part_content_types);
    if (!bytes) return ct;
    auto root = xml::parse_ns(*bytes);
    if (!root) {
        QW_LOG_WARN(kLog, "docx: ignoring unreadable [Content_Types].xml: {}", root.error().message());
        return ct;
    }
    for (const xml::Node& n : root->nodes) {
        const xml::El* e = n.el();
        if (!e) continue;
        auto key = e->attr("PartName");
        if (!key) key = e->attr("Extension");
        auto value = e->attr("ContentType");
        if (!key || !value) continue;
        auto& table = e->local() == "Override" ? ct.overrides : ct.defaults;
        // Keys are lowercased here and again in `of`, which makes matching ignore ASCII case. A
        // repeated key keeps its first type.
        table.try_emplace(base::ascii_lower(strip_leading_slashes(*key)), std::string(*value));
    }
    return ct;
}

// Tries the whole name, then the extension: "/word/Document.XML" is sought as "word/document.xml",
// then as "xml". The returned view points into these tables.
std::optional<std::string_view> ContentTypes::of(std::string_view part) const {
    std::string name = base::ascii_lower(strip_leading_slashes(part));
    if (auto it = overrides.find(name); it != overrides.end()) return std::string_view(it->second);
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    if (auto it = defaults.find(std::string_view(name).substr(dot + 1)); it != defaults.end())
        return std::string_view(it->second);
    return std::nullopt;
}

// Comparing the last segment lets the transitional and strict forms of a relationship type match,
// as they differ in what comes before it.
bool rel_is(std::string_view a, std::string_view b) {
    if (a == b) return true;
    auto last = [](std::string_view s) {
        std::size_t slash = s.rfind('/');
        return slash == std::string_view::npos ? s : s.substr(slash + 1);
    };
    return last(a) == last(b);
}

std::string relative(std::string_view from, std::string_view to) {
    auto f = segments(from);
    auto t = segments(to);
    // The last segment is the file and is never matched: from "word/document.xml",
    // "word/media/a.png" gives "media/a.png" and "media/a.png" gives "../media/a.png".
    std::size_t f_folders = f.empty() ? 0 : f.size() - 1;
    std::size_t t_folders = t.empty() ? 0 : t.size() - 1;
    std::size_t common = 0;
    while (common < std::min(f_folders, t_folders) && f[common] == t[common]) ++common;
    std::vector<std::string_view> out;
    for (std::size_t i = common; i < f_folders; ++i) out.push_back("..");
    for (std::size_t i = common; i < t.size(); ++i) out.push_back(t[i]);
    std::string result;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i) result.push_back('/');
        result.append(out[i]);
    }
    // A colon in the first segment would read as a URI scheme, so "a:b.png" becomes "./a:b.png";
    // `resolve_target` drops the dot again.
    std::string_view first = std::string_view(result).substr(0, result.find('/'));
    if (first.find(':') != std::string_view::npos) result.insert(0, "./");
    return result;
}

}  // namespace quirewell::zip
