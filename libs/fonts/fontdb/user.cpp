// The user-font registry of the database: loading the folder at start, installing, removing.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "fonts/fontdb/state.hpp"
#include "fonts/fontdb/user_internal.hpp"
#include "fonts/hb_face.hpp"
#include "fonts/sfnt.hpp"

namespace quirewell::fonts {

using base::ascii_iequal;
namespace fs = std::filesystem;

namespace {

// Keeps the fonts a user added: it turns font bytes into faces, lists them in s_->faces, and
// mirrors them as files in a folder. Installing and loading at start both go through
// add_user_faces, which checks the faces first and then publishes them together with a record. The
// record's face_ids tie it to its entries in s_->faces, and later steps use them to find one from
// the other. Where both locks are held, user_fonts_lock is taken before faces_lock; the opposite
// order could deadlock. fonts_changed is called after these locks are released.
constexpr const char* kUserTarget = "quirewell_fonts::fontdb::user";

// Whether one subtable of a character map maps some character (U+0000 to U+10FFFF) to a glyph
// other than 0, its mappings walked in the order the subtable stores them, ending at the first.
// Formats 0, 4, 6, 10, 12 and 13 map characters; the others (2's byte sequences, 14's variation
// sequences) are passed over.
bool subtable_maps(sfnt::Bytes t) {
    using sfnt::fits, sfnt::u16, sfnt::u32, sfnt::u8;
    constexpr uint32_t kLast = 0x10FFFF;
    switch (u16(t, 0)) {
    case 0:
        // The glyph ids are single bytes after a 6-byte header, one for each code from 0 to 255. A
        // subtable cut short is read as far as it goes.
        for (size_t c = 0; c < 256 && fits(t, 6 + c, 1); ++c)
            if (u8(t, 6 + c) != 0) return true;
        return false;
    case 4: {
        // Four parallel arrays of 16-bit values follow a 14-byte header, with 2 padding bytes
        // after the first. For 3 segments they start at 14, 22, 28 and 34. The check below needs
        // to cover only the last array, since the others lie before it.
        const size_t segs = u16(t, 6) / 2, ends = 14, starts = 16 + 2 * segs, deltas = starts + 2 * segs,
                     ranges = deltas + 2 * segs;
        if (!fits(t, ranges, 2 * segs)) return false;
        for (size_t i = 0; i < segs; ++i) {
            const uint32_t start = u16(t, starts + 2 * i), end = u16(t, ends + 2 * i);
            const uint16_t delta = u16(t, deltas + 2 * i), range = u16(t, ranges + 2 * i);
            for (uint32_t c = start; c <= end; ++c) {
                if (range == 0) {
                    // The sum wraps at 16 bits, as the format defines it: a closing segment of
                    // 0xFFFF with delta 1 gives 0 and so counts as no mapping.
                    if (uint16_t(c + delta) != 0) return true;
                    continue;
                }
                // A range offset counts bytes from its own place in the array. With 3 segments, i
                // = 1, range = 4 and the third code of the segment, this is 34 + 2 + 4 + 4 = 44.
                const size_t at = ranges + 2 * i + range + 2 * size_t(c - start);
                if (!fits(t, at, 2)) break;  // the codes after it lie further out still
                const uint16_t g = u16(t, at);
                // A stored 0 means no glyph, and the delta isn't applied to it; a delta of 5 would
                // otherwise make it look like glyph 5.
                if (g != 0 && uint16_t(g + delta) != 0) return true;
            }
        }
        return false;
    }
    case 6: {
        const uint32_t first = u16(t, 6), count = u16(t, 8);
        for (uint32_t k = 0; k < count && fits(t, 10 + 2 * size_t(k), 2); ++k)
            if (first + k <= kLast && u16(t, 10 + 2 * size_t(k)) != 0) return true;
        return false;
    }
    case 10: {
        const uint32_t first = u32(t, 12), count = u32(t, 16);
        // k is 64 bits wide so that first + k can't wrap: with first = 0xFFFFFFFF and k = 1, a
        // 32-bit sum would be 0 and pass the test against kLast.
        for (uint64_t k = 0; k < count && fits(t, 20 + 2 * size_t(k), 2); ++k)
            if (first + k <= kLast && u16(t, 20 + 2 * size_t(k)) != 0) return true;
        return false;
    }
    case 12:
    case 13: {
        const bool same = u16(t, 0) == 13;  // every character of a group maps to its one glyph
        const uint32_t groups = u32(t, 12);
        for (uint64_t k = 0; k < groups && fits(t, 16 + 12 * size_t(k), 12); ++k) {
            const size_t at = 16 + 12 * size_t(k);
            // The end is cut to the last code point, so a group that starts past U+10FFFF comes
            // out empty and is skipped below.
            const uint32_t start = u32(t, at), end = std::min(u32(t, at + 4), kLast), glyph = u32(t, at + 8);
            if (start > end) continue;
            // Past the first character of a group of format 12 the glyphs count up from its glyph.
            if (glyph != 0 || (!same && end > start)) return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Whether the face's character map maps some character to a glyph other than 0: its subtables
// in the order the map lists them, and the mappings of each from the start; the walk ends at the
// first such mapping.
bool maps_characters(const FontFace& f) {
    const auto* sh = f.shaper_data();
    // cmap_usable stands for a table of at least 4 bytes, which the record count read at offset 2
    // relies on.
    if (!sh || !sh->cmap_usable) return false;
    const std::optional<sfnt::Bytes> cmap = sh->sf.table(sfnt::tag("cmap"));
    if (!cmap) return false;
    const sfnt::Bytes t = *cmap;
    const size_t records = sfnt::u16(t, 2);
    for (size_t i = 0; i < records && sfnt::fits(t, 4 + 8 * i, 8); ++i) {
        // A record takes 8 bytes, and its last 4 hold the subtable's offset from the start of the
        // table. The span passed on runs to the end of the table, not to the length the subtable
        // states, so the table's size is what bounds the reads.
        const size_t at = sfnt::u32(t, 4 + 8 * i + 4);
        if (at < t.size() && subtable_maps(t.subspan(at))) return true;
    }
    return false;
}

// File names are bytes and need not be valid UTF-8. This text is for records and messages; opening
// and deleting use the path itself.
std::string file_name_text(const fs::path& p) { return base::utf8::sanitize(p.filename().string()); }

// The whole file's bytes, or the system's error. At most `cap` + 1 bytes are read: a file that
// grew past the limit after its size was taken is refused as too large, not read on without end.
std::expected<std::vector<uint8_t>, std::error_code> read_whole(const fs::path& p, std::size_t cap, std::size_t size) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    std::vector<uint8_t> out;
    out.reserve(std::min(size, cap) + 1);
    uint8_t buf[1 << 16];
    std::error_code err;
    // With cap = 10 the loop stops at 11 bytes at the latest. A result longer than cap is how the
    // caller's next step, decode_font_file, sees that the file is too large.
    while (out.size() <= cap) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, cap + 1 - out.size()));
        // A signal may interrupt the read before any byte arrives; that isn't a failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = std::error_code(errno, std::generic_category());
            break;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    if (err) return std::unexpected(err);
    return out;
}

}  // namespace

// Parsing and checking run without the locks held, since they can be slow; the exclusive locks
// cover only naming and publishing. `path` is the file the bytes came from, or empty for a font
// not stored yet.
std::expected<UserFont, UserFontError> FontDb::add_user_faces(std::string_view name, FontBytes bytes,
                                                              std::optional<fs::path> path) {
    {
        std::shared_lock lock(s_->user_fonts_lock);
        if (s_->user_fonts.fonts.size() >= user::kMaxUserFonts) return std::unexpected(UserFontError::too_many());
    }
    auto data = bytes.bytes();
    bool collection = sfnt::fits(data, 0, 4) && sfnt::u32(data, 0) == sfnt::tag("ttcf");
    uint32_t count = fonts::face_count(bytes);
    // 12 bytes is the size of the header that opens a font or a collection. A collection without
    // usable faces passes here and is refused below for having no face with a family name.
    if (data.size() < 12 || (!collection && count == 0))
        return std::unexpected(UserFontError::unreadable("not a valid OpenType file"));
    auto found = enumerate_faces(bytes, count);
    if (found.empty()) return std::unexpected(UserFontError::unreadable("no face with a family name"));
    if (found.size() > user::kMaxFacesPerFile) return std::unexpected(UserFontError::unreadable("more than 256 faces"));
    std::string stored = user::stored_name(name, data);
    std::vector<std::shared_ptr<FontFace>> built;
    // One bad face refuses the whole file. Nothing has been published at this point, so returning
    // early leaves nothing to undo.
    for (auto& r : found) {
        std::string label = r.family + " " + r.style;
        auto f = make_face(bytes, r.index, r.family, r.style, r.legacy, r.variations);
        if (!f) return std::unexpected(UserFontError::unreadable(label + " doesn't parse"));
        if (!maps_characters(*f)) return std::unexpected(UserFontError::unreadable(label + " maps no characters"));
        built.push_back(std::move(f));
    }
    UserFont font;
    {
        std::unique_lock ulock(s_->user_fonts_lock);
        // Names are compared without ASCII case: if a record is called foo.ttf, a new Foo.ttf
        // becomes Foo-2.ttf.
        font.file = user::unique_name(stored, [&](std::string_view n) {
            return std::any_of(s_->user_fonts.fonts.begin(), s_->user_fonts.fonts.end(),
                               [&](const UserFont& u) { return ascii_iequal(u.file, n); });
        });
        {
            std::unique_lock flock(s_->faces_lock);
            // New against the faces loaded before this file: two faces of one collection that
            // share a family and style are both the user's.
            std::vector<bool> fresh;
            for (const auto& f : built) fresh.push_back(user::is_new_face(*f, s_->faces));
            for (std::size_t i = 0; i < built.size(); ++i) {
                // Faces already loaded are left out: a collection of four faces of which one is
                // loaded adds three. faces and face_ids grow together, so equal positions describe
                // the same face.
                if (!fresh[i]) continue;
                font.faces.push_back(user::face_pair(*built[i]));
                font.face_ids.push_back(built[i]->id);
                s_->faces.push_back(built[i]);
            }
        }
        // No face was new, so s_->faces is unchanged and no record is made.
        if (font.faces.empty()) {
            std::vector<std::string> names;
            for (const auto& f : built)
                if (names.empty() || names.back() != f->family) names.push_back(f->family);
            return std::unexpected(UserFontError::already_available(std::move(names)));
        }
        font.path = std::move(path);
        // The registry gets its own copy, so a later change to the returned font doesn't reach the
        // record; callers that rename it must update both.
        s_->user_fonts.fonts.push_back(font);
    }
    fonts_changed();
    return font;
}

// The font is added in memory first and written to the folder second. A failed write therefore
// still counts as success, and the second half of the pair carries the message that the font lasts
// for this session only.
std::expected<std::pair<UserFont, std::optional<std::string>>, UserFontError> FontDb::install_font(
    std::string_view name, std::span<const uint8_t> bytes) {
    // What is shared with the faces and written to disk is the unpacked font, so a WOFF file is
    // stored as plain TrueType or OpenType.
    FontBytes shared = FontBytes::from_vector(QW_TRY(user::decode_font_file(bytes)));
    UserFont font = QW_TRY(add_user_faces(name, shared, std::nullopt));
    auto dir = user_font_dir();
    if (!dir) return std::pair(std::move(font), std::optional<std::string>());
    auto written = user::write_unique(*dir, font.file, shared.bytes());
    if (!written) {
        std::string err = written.error().message();
        QW_LOG_WARN(kUserTarget, "couldn't store the font {} in {}: {}", name, dir->string(), err);
        return std::pair(std::move(font),
                         std::optional<std::string>("added for this session only: couldn't store it in " +
                                                    dir->string() + ": " + err));
    }
    // The folder may hold a file the registry doesn't know, so the name on disk can differ from
    // the one add_user_faces chose, for example Foo-2.ttf instead of Foo.ttf.
    font.file = file_name_text(*written);
    font.path = *written;
    {
        // The lock wasn't held during the write, so the record is looked up again by its face ids
        // rather than by a remembered position.
        std::unique_lock lock(s_->user_fonts_lock);
        for (auto& u : s_->user_fonts.fonts)
            if (u.face_ids == font.face_ids) {
                u.file = font.file;
                u.path = font.path;
            }
    }
    return std::pair(std::move(font), std::optional<std::string>());
}

std::pair<std::vector<UserFont>, std::vector<std::pair<std::string, std::string>>> FontDb::load_user_fonts(
    const fs::path& dir) {
    std::vector<UserFont> loaded;
    std::vector<std::pair<std::string, std::string>> skipped;
    {
        std::unique_lock lock(s_->user_fonts_lock);
        // Set before the folder is opened, so that a folder that can't be read yet, or doesn't
        // exist, is still where later installs go.
        s_->user_fonts.dir = dir;
    }
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return {loaded, skipped};
    std::vector<fs::path> paths;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        fs::path p = dir / it->path().filename();
        if (user::is_stored_font_path(p)) paths.push_back(p);
    }
    // Directory order is unspecified. Sorting makes the outcome repeatable when two files hold the
    // same face: the first by path adds it, and a later file with nothing new is skipped.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        std::string file = file_name_text(p);
        // The lambda gives QW_TRY and the early returns something to leave other than
        // load_user_fonts, so a bad file is skipped and the loop goes on.
        auto result = [&]() -> std::expected<UserFont, UserFontError> {
            std::error_code sec;
            auto size = fs::file_size(p, sec);
            if (sec) return std::unexpected(UserFontError::unreadable(sec.message()));
            // Refused by size before any byte is read into memory.
            if (size > user::kMaxFileBytes) return std::unexpected(UserFontError::too_large(size));
            auto bytes = read_whole(p, user::kMaxFileBytes, size);
            if (!bytes) return std::unexpected(UserFontError::unreadable(bytes.error().message()));
            return add_user_faces(file, FontBytes::from_vector(QW_TRY(user::decode_font_file(*bytes))), p);
        }();
        if (!result) {
            std::string msg = result.error().message();
            QW_LOG_WARN(kUserTarget, "skipped the user font {}: {}", p.string(), msg);
            skipped.emplace_back(file, msg);
            continue;
        }
        {
            std::unique_lock lock(s_->user_fonts_lock);
            // add_user_faces recorded a cleaned name; the record should show the real one. A file
            // My+Font.ttf would otherwise be listed as My_Font.ttf.
            for (auto& u : s_->user_fonts.fonts)
                if (u.face_ids == result->face_ids) u.file = file;
        }
        result->file = file;
        loaded.push_back(std::move(*result));
    }
    return {loaded, skipped};
}

// Removal works on whole files: when one face of a collection answers to the name, the record goes
// with the other faces it added.
std::expected<std::vector<UserFont>, UserFontError> FontDb::remove_user_font(std::string_view family) {
    std::vector<UserFont> removed;
    {
        std::unique_lock ulock(s_->user_fonts_lock);
        std::set<uint32_t> ids;
        {
            // Collects the loaded faces that answer to the name, which may cover names the record
            // itself doesn't keep.
            std::shared_lock flock(s_->faces_lock);
            for (const auto& f : s_->faces)
                if (f->named(family)) ids.insert(f->id);
        }
        std::vector<UserFont> kept;
        for (auto& u : s_->user_fonts.fonts)
            (user::removal_matches(u, family, ids) ? removed : kept).push_back(std::move(u));
        // The loop above moved every record out, so the list must be replaced even when nothing
        // matched.
        s_->user_fonts.fonts = std::move(kept);
    }
    if (removed.empty()) return std::unexpected(UserFontError::not_added(std::string(family)));
    {
        std::unique_lock flock(s_->faces_lock);
        // Goes by face id, not by name, so a face of the same family that no removed record added
        // stays loaded.
        std::erase_if(s_->faces, [&](const FacePtr& f) {
            return std::any_of(removed.begin(), removed.end(), [&](const UserFont& u) {
                return std::find(u.face_ids.begin(), u.face_ids.end(), f->id) != u.face_ids.end();
            });
        });
    }
    for (const auto& u : removed) {
        if (!u.path) continue;
        std::error_code ec;
        // fs::remove also returns false without an error when the file is already gone. A failed
        // delete is only logged; the font has left memory by then.
        if (!fs::remove(*u.path, ec) && ec && ec != std::errc::no_such_file_or_directory)
            QW_LOG_WARN(kUserTarget, "couldn't delete the font file {}: {}", u.path->string(), ec.message());
    }
    fonts_changed();
    return removed;
}

// Returns a copy, which stays valid after the lock is released and the registry changes.
std::vector<UserFont> FontDb::user_fonts() const {
    std::shared_lock lock(s_->user_fonts_lock);
    return s_->user_fonts.fonts;
}

std::optional<fs::path> FontDb::user_font_dir() const {
    std::shared_lock lock(s_->user_fonts_lock);
    return s_->user_fonts.dir;
}

}  // namespace quirewell::fonts
