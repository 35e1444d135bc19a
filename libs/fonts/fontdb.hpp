#pragma once
// FontDb: the process-wide font database. It holds the compiled-in faces, the faces loaded on
// demand from the system font folders (catalogued once by their name tables, loaded by family),
// the fonts the user added and the fonts embedded in opened documents, plus the caches that
// layout, rendering, PDF export and the interface share. It never reports errors: unknown
// families end at the compiled-in Source Sans 3, unreadable files shrink results.
//
//   FontDb& db = FontDb::global();                       // built on first use, any thread
//   FacePtr f = db.face("Liberation Serif", "Bold");     // always a face
//   FacePtr fb = db.fallback_styled(U'ไ', f->id, false, false);  // a face that draws the character
//   auto path = db.outline(*f, glyph);                   // cached outline, shared
//   uint64_t gen = db.generation();                      // changes when fonts are added/removed
//
// Tests build their own database over chosen folders: FontDb::with_font_dirs({dir}).
// Every method may be called from any thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/face.hpp"
#include "fonts/user.hpp"

namespace quirewell::fonts {

// One face found in a system font file (names only; the file is loaded by family on demand).
struct CatalogEntry {
    std::string family;
    std::string style;
    std::string legacy;
    std::vector<LocalName> local_names;
    std::filesystem::path path;
    bool east_asian = false;
};

// The folders the global database catalogues: /usr/share/fonts, /usr/local/share/fonts,
// $XDG_DATA_HOME/fonts (default ~/.local/share/fonts) and ~/.fonts.
std::vector<std::filesystem::path> system_font_dirs();

class FontDb {
public:
    // The process-wide database, built on first use as with_font_dirs(system_font_dirs()).
    static FontDb& global();
    // A new database over the given folders with the compiled-in faces loaded and nothing read
    // from the folders yet.
    static std::unique_ptr<FontDb> with_font_dirs(std::vector<std::filesystem::path> dirs);

    explicit FontDb(std::vector<std::filesystem::path> dirs);
    ~FontDb();
    FontDb(const FontDb&) = delete;
    FontDb& operator=(const FontDb&) = delete;

    // --- loaded faces and lookups ---------------------------------------------------------
    // A copy of the loaded faces, in load order (the compiled-in faces first).
    std::vector<FacePtr> faces() const;
    size_t face_count() const;
    // The face for a family and style; never fails (falls back to Source Sans 3). A style may
    // carry axis values: "Bold {wght:650,wdth:90}".
    FacePtr face(std::string_view family, std::string_view style);
    // A loaded face of the family (or legacy family) nearest to the style; null when none.
    FacePtr find(std::string_view family, std::string_view style);
    bool has_family(std::string_view name);
    // The family a localized family name stands for.
    std::optional<std::string> english_family(std::string_view name);
    // A face to draw a preview of a family without loading the family.
    FacePtr preview_face(std::string_view family);
    // A face made from the catalogue for this call only (not added, not registered).
    FacePtr unshared_face(std::string_view family);

    // --- catalogue ------------------------------------------------------------------------
    void ensure_catalog();
    size_t scan_font_dirs();
    std::vector<CatalogEntry> catalog();
    // Loads every catalogued file of a family; true when it was loaded already or faces were added.
    bool load_cataloged(std::string_view family);
    // Registers every face of the files, skipping faces whose family and style are loaded;
    // returns how many were added. Callers decide whether to call fonts_changed().
    size_t add_fonts(std::vector<FontBytes> files);

    // --- family lists ---------------------------------------------------------------------
    std::vector<std::string> families();
    std::vector<std::string> families_in(std::string_view language);
    std::vector<std::pair<std::string, std::string>> localized_names(std::string_view language);
    std::vector<std::string> east_asian_families();

    // --- outlines -------------------------------------------------------------------------
    // The face's glyph outline from the shared cache (at most 50,000 outlines).
    std::shared_ptr<const GlyphPath> outline(const FontFace& face, uint32_t glyph);

    // --- fallback -------------------------------------------------------------------------
    // The face to draw c with, never the face with id `exclude`, keeping bold/italic when the
    // chosen family has such a face; null when nothing covers c.
    FacePtr fallback_styled(char32_t c, uint32_t exclude, bool bold, bool italic);
    // The first loaded face (fallback order) covering c, with the number of loaded faces seen.
    std::pair<FacePtr, size_t> loaded_fallback(char32_t c, uint32_t exclude);
    // One face other than `exclude` covering every character of an East Asian run.
    FacePtr fallback_for_east_asian(std::span<const char32_t> chars, uint32_t exclude, bool bold, bool italic);
    FacePtr loaded_covering(std::span<const char32_t> chars, uint32_t exclude);
    // Loads system faces that may cover c; true when a loaded face covers it afterwards.
    bool system_fallback(char32_t c);

    // --- user fonts -----------------------------------------------------------------------
    // Sets the user font folder and registers its fonts: (loaded, skipped (file name, message)).
    std::pair<std::vector<UserFont>, std::vector<std::pair<std::string, std::string>>> load_user_fonts(
        const std::filesystem::path& dir);
    // Adds a font from file bytes (TrueType, OpenType, collections, WOFF, WOFF2) and stores it
    // in the user font folder; the text is a note when it could not be stored.
    std::expected<std::pair<UserFont, std::optional<std::string>>, UserFontError> install_font(
        std::string_view name, std::span<const uint8_t> bytes);
    std::expected<UserFont, UserFontError> add_user_faces(std::string_view name, FontBytes bytes,
                                                          std::optional<std::filesystem::path> path);
    std::expected<std::vector<UserFont>, UserFontError> remove_user_font(std::string_view family);
    std::vector<UserFont> user_fonts() const;
    std::optional<std::filesystem::path> user_font_dir() const;

    // The change signal after faces were added or removed: empties the fallback caches and
    // raises the generation.
    void fonts_changed();
    uint64_t generation() const;
    uint32_t catalog_generation() const;

    struct State;

private:
    std::unique_ptr<State> s_;
};

// Whether the face's family is one of the colour emoji families.
bool is_colour_emoji(const FontFace& face);

// The whole file mapped read-only (its pages read as they are used: a fallback face is usually
// asked for a few glyphs) when it can be opened and is at most 40 MiB. Reading the files whole
// held 90 MB instead of 37 MB laying out equation-1, which needs a few symbols from large faces,
// and took twice the time.
std::optional<FontBytes> read_fallback_file(const std::filesystem::path& path);

namespace coverage_ranges {
// Sorts and merges inclusive ranges in place (touching ranges join).
void compact(std::vector<std::pair<uint32_t, uint32_t>>& ranges);
}  // namespace coverage_ranges

}  // namespace quirewell::fonts
