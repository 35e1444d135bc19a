// The catalogue of the system font folders (names only) and loading a family from it.
#include <algorithm>
#include <fstream>
#include <limits>
#include <set>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "fonts/fontdb/state.hpp"
#include "fonts/name_table.hpp"

namespace quirewell::fonts {

using base::ascii_iequal;
namespace fs = std::filesystem;

namespace {

// Table lengths come from the file itself; this limit of 1 MiB keeps a damaged record from asking
// for a buffer of up to 4 GiB.
constexpr uint32_t kMaxTableBytes = 1u << 20;

// True only when all n bytes arrived; on failure `out` still has size n, so its contents must not
// be used. The clear comes first because a short read leaves the stream in a failed state, and the
// seek for the next table would then fail too.
bool read_at(std::ifstream& in, uint64_t off, size_t n, std::vector<uint8_t>& out) {
    out.resize(n);
    in.clear();
    in.seekg(std::streamoff(off));
    if (!in) return false;
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(n));
    return size_t(in.gcount()) == n;
}

// A font in memory holding only the OS/2, fvar and name tables of the face at `o`.
std::optional<std::vector<uint8_t>> name_only_font(std::ifstream& in, uint64_t o) {
    std::vector<uint8_t> header;
    if (!read_at(in, o, 12, header)) return std::nullopt;
    uint16_t n = sfnt::u16(header, 4);
    std::vector<uint8_t> records;
    if (!read_at(in, o + 12, size_t(n) * 16, records)) return std::nullopt;
    // Looks a tag up in the 16-byte records (tag, checksum, offset, length) and returns offset and
    // length. The offset counts from the start of the file even inside a collection, so it goes to
    // read_at without adding `o`.
    auto find = [&](uint32_t t) -> std::optional<std::pair<uint32_t, uint32_t>> {
        for (uint16_t i = 0; i < n; ++i)
            if (sfnt::u32(records, size_t(i) * 16) == t)
                return std::pair(sfnt::u32(records, size_t(i) * 16 + 8), sfnt::u32(records, size_t(i) * 16 + 12));
        return std::nullopt;
    };
    struct Tab {
        uint32_t tag;
        std::vector<uint8_t> bytes;
    };
    std::vector<Tab> tabs;
    // These two are optional: one that is absent, too large or cut short is left out and the face
    // is still catalogued. Together with "name", which follows, the order keeps the directory
    // sorted by tag, as the font format asks.
    for (const char* t : {"OS/2", "fvar"}) {
        uint32_t tg = make_tag(t);
        if (auto r = find(tg); r && r->second <= kMaxTableBytes) {
            std::vector<uint8_t> b;
            if (read_at(in, r->first, r->second, b)) tabs.push_back({tg, std::move(b)});
        }
    }
    // Without a readable name table there is nothing to catalogue, so the face is given up.
    auto name = find(sfnt::tag("name"));
    if (!name || name->second > kMaxTableBytes) return std::nullopt;
    std::vector<uint8_t> nb;
    if (!read_at(in, name->first, name->second, nb)) return std::nullopt;
    tabs.push_back({sfnt::tag("name"), std::move(nb)});

    std::vector<uint8_t> out;
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    };
    auto put32 = [&](uint32_t v) {
        put16(uint16_t(v >> 16));
        put16(uint16_t(v));
    };
    // The version is the same whatever kind of outlines the source has, since no outline table is
    // copied. The search fields and checksums are written as zero.
    put32(0x00010000);
    put16(uint16_t(tabs.size()));
    put16(0), put16(0), put16(0);
    // Data starts after the 12-byte header and one 16-byte record per table, and each length is
    // rounded up to a multiple of 4. With three tables the first starts at 12 + 48 = 60; if it is
    // 78 bytes long it takes up 80, and the next starts at 140. The padding in the loop that
    // writes the data must follow the same rounding, or the offsets point at the wrong bytes.
    uint32_t off = 12 + 16 * uint32_t(tabs.size());
    for (const auto& t : tabs) {
        put32(t.tag);
        put32(0);
        put32(off);
        put32(uint32_t(t.bytes.size()));
        off += (uint32_t(t.bytes.size()) + 3) & ~3u;
    }
    for (const auto& t : tabs) {
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

// Appends an entry for each face record of one file. A file that cannot be read adds nothing,
// while a bad face inside a collection is skipped and its neighbours are kept.
void file_face_names(const fs::path& path, std::vector<CatalogEntry>& entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::vector<uint8_t> head;
    if (!read_at(in, 0, 12, head)) return;
    std::vector<uint64_t> offsets;
    if (sfnt::u32(head, 0) == sfnt::tag("ttcf")) {
        // The count is the file's own claim, so it is capped at 256 before it sizes a read;
        // further faces of a larger collection are not catalogued.
        uint32_t count = std::min<uint32_t>(sfnt::u32(head, 8), 256);
        std::vector<uint8_t> offs;
        if (read_at(in, 12, size_t(count) * 4, offs))
            for (uint32_t i = 0; i < count; ++i) offsets.push_back(sfnt::u32(offs, size_t(i) * 4));
    } else {
        offsets.push_back(0);
    }
    for (uint64_t o : offsets) {
        auto bytes = name_only_font(in, o);
        if (!bytes) continue;
        // The rebuilt font holds a single face, so index 0 is right whatever the face's place in
        // its collection.
        auto font = sfnt::Font::open(*bytes, 0);
        if (!font) continue;
        for (auto& f : detail::font_faces(*font, 0))
            entries.push_back({std::move(f.family), std::move(f.style), std::move(f.legacy), std::move(f.local_names),
                               path, f.east_asian});
    }
}

// Only the text after the last dot counts, in any case: "a.b.OTF" passes, while a name whose only
// dot comes first, such as ".ttf", does not.
bool catalogued_extension(const fs::path& name) {
    std::string s = name.filename().string();
    size_t dot = s.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string_view ext = std::string_view(s).substr(dot + 1);
    return ascii_iequal(ext, "ttf") || ascii_iequal(ext, "otf") || ascii_iequal(ext, "ttc") || ascii_iequal(ext, "otc");
}

}  // namespace

// Walks the folders with an explicit stack and builds the new list aside, so the catalogue is
// replaced as a whole. Folders and entries that cannot be read are skipped.
size_t FontDb::scan_font_dirs() {
    std::vector<fs::path> stack = s_->dirs;
    std::set<fs::path> visited;
    std::vector<CatalogEntry> entries;
    while (!stack.empty()) {
        fs::path dir = std::move(stack.back());
        stack.pop_back();
        std::error_code ec;
        // The resolved path identifies a folder, so one reached twice, through overlapping roots
        // or a symbolic link to a parent, is read once and the walk ends.
        fs::path key = fs::canonical(dir, ec);
        if (ec) key = dir;
        if (!visited.insert(key).second) continue;
        fs::directory_iterator it(dir, ec);
        if (ec) continue;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            fs::path p = dir / it->path().filename();
            std::error_code sec;
            auto st = fs::status(p, sec);
            if (sec) continue;
            if (fs::is_directory(st))
                stack.push_back(p);
            else if (catalogued_extension(p))
                file_face_names(p, entries);
        }
    }
    size_t n = entries.size();
    QW_LOG_DEBUG("quirewell_fonts::fontdb", "cataloged {} system font faces", n);
    {
        // Taken only after all file reading, so readers of the old list wait for no more than the
        // swap. The generation goes up afterwards: whoever sees the new number finds the new list.
        std::unique_lock lock(s_->catalog_lock);
        s_->catalog = std::move(entries);
    }
    s_->catalog_generation.fetch_add(1);
    return n;
}

// Callers that arrive during the first scan wait until it is done. None may hold catalog_lock,
// which the scan takes exclusively. A direct call of scan_font_dirs does not use up the flag, so
// the first call here scans again.
void FontDb::ensure_catalog() {
    std::call_once(s_->catalog_once, [this] { scan_font_dirs(); });
}

std::vector<CatalogEntry> FontDb::catalog() {
    ensure_catalog();
    std::shared_lock lock(s_->catalog_lock);
    return s_->catalog;
}

bool FontDb::load_cataloged(std::string_view family) {
    // Held for the whole call, so two threads asking for the same family do not both load it: the
    // second waits, then finds the faces in the check below.
    std::lock_guard load(s_->load_lock);
    {
        std::shared_lock lock(s_->faces_lock);
        for (const auto& f : s_->faces)
            if (f->named(family)) return true;
    }
    ensure_catalog();
    std::vector<fs::path> paths;
    {
        std::shared_lock lock(s_->catalog_lock);
        std::vector<std::string> names;
        // Two passes, because a legacy name may belong to only some faces of a family. If it
        // matches one entry of family "X", the second pass still collects the files of every "X"
        // face, including those with another legacy name.
        for (const auto& e : s_->catalog)
            if (e.family == family || e.legacy == family) names.push_back(e.family);
        for (const auto& e : s_->catalog)
            for (const auto& n : names)
                if (e.family == n) {
                    paths.push_back(e.path);
                    break;
                }
    }
    // A collection with four faces of the family was pushed four times and is mapped once. The
    // sort also makes the load order independent of the folder order, which matters because
    // add_fonts keeps the first of two faces with equal names.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<FontBytes> files;
    // Whole files, however large, mapped rather than read into memory (a face refuses data it
    // cannot address): only the pages a face reads are held. Reading them whole held 36.8 MiB
    // more at the peak for the two collections of Noto Sans CJK JP (49.6 against 13.6 MiB after
    // loading and shaping 3,000 ideographs in both styles), 4.5 MiB more for DejaVu Sans — an
    // eighth of what a 5,000-page document may take at 60 KiB a page.
    for (const auto& p : paths)
        if (auto bytes = FontBytes::map_file(p, std::numeric_limits<size_t>::max())) files.push_back(std::move(*bytes));
    return add_fonts(std::move(files)) > 0;
}

std::optional<FontBytes> read_fallback_file(const fs::path& path) { return FontBytes::map_file(path, 41'943'040); }

}  // namespace quirewell::fonts
