#pragma once
// The pictures the interface renders itself for galleries (style tiles and the like): each made
// once, uploaded as a texture of the host and kept under a key that names everything it depends
// on. At most nine are made in one frame, so that a gallery fills in over a few frames; holding
// more than 400 pictures, the cache is emptied as a whole before the next one, and every texture
// it held is destroyed once that frame is over.
// Style-dependent keys embed the styles key, the hash of the document's styles and theme colours
// written as compact JSON, so an edit elsewhere keeps the pictures.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/forward.hpp"
#include "engine/forward.hpp"
#include "interface/forward.hpp"
#include "interface/widgets/combo.hpp"
#include "layout/forward.hpp"

struct ImGuiContext;

namespace quirewell::interface::previews {

// A picture of unmultiplied RGBA bytes, rows from the top.
struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class MathAtlas;

// A texture of the host with its size in pixels.
struct Texture {
    std::uint64_t id = 0;
    std::uint32_t width = 0, height = 0;
};

class Previews {
public:
    static constexpr std::size_t kMaxEntries = 400;
    static constexpr unsigned kFrameBudget = 9;

    // The cache of a window whose textures `host` makes; none makes no picture (tests, tools).
    explicit Previews(Host* host);
    // Destroys every texture it holds, on its host: the window's root drops it while the
    // window's graphics context is still there.
    ~Previews();
    Previews(const Previews&) = delete;
    Previews& operator=(const Previews&) = delete;

    // The texture under `key`; else, while the budget of `context`'s current frame lasts, the
    // picture `make` gives uploaded under it. Nothing when the budget is spent (a repaint is
    // asked for) or `make` gives nothing; either way a later frame tries again.
    std::optional<Texture> get_or(ImGuiContext& context, std::string_view key,
                                  const std::function<std::optional<Image>()>& make);
    // Takes one picture of `frame`'s budget; false (and a repaint asked for) when it is spent.
    bool spend(std::uint64_t frame);
    // The equation thumbnails' atlas, whose pages live as long as the cache on its host.
    MathAtlas& math() { return *math_; }
    // The SipHash-1-3 (zero key) of the style key text of the document (docjson::style_key_text)
    // followed by the byte 0xFF. When `token` (the session's edit generation) differs from the
    // one it was computed for, the style sheet and theme colours are compared with those it was
    // computed from (a sheet whose styles an edit left alone shares them, which compares at
    // once), and the text is written and hashed again only when they differ.
    std::uint64_t styles_key(const doc::Document& document, std::uint64_t token);
    // Takes `key`, worked out elsewhere with `styles_key_of(document)` (on the thread that read
    // a file), as the key of the document's style sheet and theme colours: worked out here, the
    // first frame after opening bug65649.docx (2,672 styles) would spend 9.9 ms writing and
    // hashing the sheet (the measure below), half a frame of the window's 60 a second.
    void adopt_styles_key(const doc::Document& document, std::uint64_t key);

    // The family lists of the font boxes, built for the current interface language from the
    // font database and kept until the language changes or `fonts_changed` drops them.
    // Every family (hidden ones left out, "Aptos" and "Aptos Display" always there, sorted by
    // their Unicode lower-case form, exact repeats dropped), as a copy of the list kept.
    std::vector<std::string> families();
    // The name a font box shows for a stored family name: its localised name in the interface
    // language, found whatever the case of `stored`; else `stored` unchanged.
    std::string font_shown(std::string_view stored);
    // The family name to store for a shown or typed name: the family whose localised name is
    // exactly `shown`; else `shown` unchanged.
    std::string font_stored(std::string_view shown);
    // The East Asian families under the names the boxes show, sorted the same way.
    std::vector<std::string> east_asian_families();
    // The row painter of the font-name boxes: each name in its own typeface, at the row's top
    // left, in an entry of 260 × 24 points; at most twelve pictures are made a frame, the other
    // names show as plain text until a later frame. `host` makes the pictures' textures (the
    // toolkit makes none of its own).
    static widgets::RowPainter font_preview_fn(Host* host);
    // After fonts were added or removed: the lists are built again on their next use, and the
    // pictures of the names of `user_families` in the font boxes' lists are drawn again.
    void fonts_changed(const std::vector<std::string>& user_families);
    std::size_t size() const { return textures_.size(); }
    Host* host() const { return host_; }

private:
    friend struct PreviewsSteps;  // the tests' way to what the cache keeps
    // Whether the family list is kept now.
    bool has_family_list() const { return family_list_.has_value(); }
    // Destroys every picture's texture and forgets its key (the atlas keeps its pages): at the end.
    void clear();
    std::map<std::string, Texture, std::less<>> textures_;
    // The textures of the map as it was last emptied, and the frame in which it was: pictures
    // drawn before in that frame keep theirs until the frame is over.
    std::vector<std::uint64_t> retired_;
    std::uint64_t retired_frame_ = 0;
    void destroy_retired();
    // The family list with the language code it was built for; stored family names in lower case
    // to their shown names, and shown names to stored ones, in that language; the East Asian list.
    std::optional<std::pair<std::string, std::vector<std::string>>> family_list_;
    std::map<std::string, std::string, std::less<>> shown_names_;
    std::map<std::string, std::string, std::less<>> stored_names_;
    std::optional<std::vector<std::string>> east_asian_;
    // The atlas, held apart: its header names the cache's pictures and textures.
    std::unique_ptr<MathAtlas> math_;
    std::uint64_t styles_token_ = 0;  // an edit generation, which starts at 1
    std::uint64_t styles_key_ = 0;
    std::uint64_t budget_frame_ = 0;
    unsigned budget_used_ = 0;
    // The host whose textures the pictures are (the toolkit keeps none of its own).
    Host* host_;
    struct StylesBasis;
    // What the key was computed from: an edit that leaves the styles alone keeps the key without
    // writing and hashing the sheet again, which costs 1.9 ms an edit on the 5,000-page bench
    // document (164 styles, beside 6.7 ms from a key to the screen) and 9.9 ms on bug65649.docx
    // (2,672 styles) while the style gallery shows.
    std::unique_ptr<StylesBasis> styles_basis_;
    const std::vector<std::string>& family_list();
};

// The pixel size of a snippet picture: ceil((width + 2 pad) × scale) by ceil((height + pad) ×
// scale), a scale that is not finite and positive taken as 1, each side within 1..16,000.
std::pair<std::uint32_t, std::uint32_t> snippet_pixels(float width, float height, float pad, float scale);
inline constexpr std::uint32_t kMaxPreviewSide = 16000;
// Premultiplied RGBA bytes to unmultiplied ones in place (alpha 0 and 255 stay as they are).
void unpremultiply(std::span<std::uint8_t> rgba);
// `scratch_doc` laid out with `services` (proofing off) and its first page drawn by `draw`;
// nothing when it lays out to no page.
using ScratchDraw = std::function<std::optional<Image>(const doc::Document&, const layout::Page&)>;
std::optional<Image> render_scratch(const engine::Services& services, doc::Document scratch_doc,
                                    const ScratchDraw& draw);
// `blocks` as the body of a new document that has the styles and lists of `styles_of` (nothing
// else of it: theme, settings and sections are a new document's), laid out on a page `width` + 2
// `pad` wide with `pad` left, right and above, and the top `height` points below the margin
// rendered at `scale` pixels per point; nothing when it lays out to no page.
std::optional<Image> snippet_blocks(const doc::Document& styles_of, std::vector<doc::Block> blocks, bool dark,
                                    float width, float height, float scale, float pad);
// `text` as one paragraph of the style `style_id` (none when empty) shown with the styles of
// `source`; a hanging first line starts at the left edge (the style's own left indent is not
// shown), and so does the text of a style aligned otherwise or running right to left; the text
// starts at the top (space before it is not shown).
std::optional<Image> snippet(const engine::Session& source, std::string_view style_id, std::string_view text, bool dark,
                             float width, float height, float scale, float pad);

// The styles key of `styles_key`, worked out from nothing: on any thread.
std::uint64_t styles_key_of(const doc::Document& document);

}  // namespace quirewell::interface::previews
