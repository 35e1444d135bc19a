/*
 * Builds the gallery pictures and serves them as host textures, and keeps the font boxes' family
 * lists alongside. A request goes through `get_or`: a hit returns at once, while a miss takes from
 * the frame's budget, calls the maker, checks the picture and uploads it. Makers such as `snippet`
 * put a paragraph or blocks into a scratch document, lay it out in a throwaway session and draw
 * its first page. The styles key and the family lists are each rebuilt only when what they depend
 * on has changed. Nothing here locks, so calls on one `Previews` must not overlap.
 */
#include "interface/previews/preview_cache.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/siphash.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "docjson/docjson.hpp"
#include "engine/command.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "fonts/fontdb.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/host.hpp"
#include "interface/previews/font_previews_internal.hpp"
#include "interface/previews/math_atlas.hpp"
#include "interface/widgets/font_boxes.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"

namespace quirewell::interface::previews {

// Held by value, so a later edit of the document cannot change what the next comparison runs
// against. The header only declares this type, so code that destroys a `Previews` needs the
// destructor defined here, where the type is complete.
struct Previews::StylesBasis {
    doc::styles::StyleSheet styles;
    std::vector<doc::props::Rgb> themeColors;
};

Previews::Previews(Host* host) : math_(std::make_unique<MathAtlas>()), host_(host) {}

// `clear` leaves the atlas alone, so its pages need their own call while `host_` can still be
// used.
Previews::~Previews() {
    clear();
    math_->clear(host_);
}

// Any change of frame number restarts the count, whether it goes up or down. In one frame calls
// one to nine return true; the tenth returns false and asks for a repaint, so that the remaining
// pictures get a later frame to be made in.
bool Previews::spend(std::uint64_t frame) {
    if (frame != budget_frame_) {
        budget_frame_ = frame;
        budget_used_ = 0;
    }
    if (budget_used_ >= kFrameBudget) {
        if (host_) host_->request_repaint();
        return false;
    }
    ++budget_used_;
    return true;
}

std::optional<Texture> Previews::get_or(ImGuiContext& context, std::string_view key,
                                        const std::function<std::optional<Image>()>& make) {
    const auto frame = static_cast<std::uint64_t>(context.FrameCount);
    // The textures of an emptied map go once the frame that may still draw them is over.
    if (!retired_.empty() && frame != retired_frame_) destroy_retired();
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    // Charged before `make` runs, so a maker that gives nothing still uses up one of the frame's
    // pictures. Hits have returned above and cost nothing.
    if (!spend(frame)) return std::nullopt;
    if (!host_) return std::nullopt;
    std::optional<Image> image = make();
    // The upload below passes a bare pointer without a length, so the byte count must match the
    // size exactly: 260 × 24 needs 24,960 bytes. Widening `width` first keeps the product out of
    // 32-bit arithmetic.
    if (!image || image->width == 0 || image->height == 0 ||
        image->rgba.size() != std::size_t{image->width} * image->height * 4)
        return std::nullopt;
    // Tested before the insertion, so the map can reach 401 entries; the picture after that
    // empties it and becomes its sole entry. A picture that failed above empties nothing.
    if (textures_.size() > kMaxEntries) {
        // Pictures drawn earlier in this frame still use their textures: they are destroyed in a
        // later frame, not now.
        for (const auto& [k, texture] : textures_) retired_.push_back(texture.id);
        retired_frame_ = frame;
        textures_.clear();
    }
    const Texture made{host_->create_texture(image->width, image->height, image->rgba.data()), image->width,
                       image->height};
    if (made.id == 0) return std::nullopt;
    host_->name_texture(made.id, std::string(key));
    textures_.emplace(std::string(key), made);
    return made;
}

// Three steps, cheapest first: same token, same styles and colours, full hash. A matching token
// returns without looking at the document, so the caller must pass a new token whenever the styles
// may have changed.
std::uint64_t Previews::styles_key(const doc::Document& document, std::uint64_t token) {
    if (styles_token_ == token) return styles_key_;
    if (styles_basis_ && styles_basis_->styles == document.styles &&
        styles_basis_->themeColors == document.settings.themeColors) {
        // Only the token moves on; the basis still equals the document's styles, so the next call
        // with this token stops at the first test.
        styles_token_ = token;
        return styles_key_;
    }
    styles_key_ = styles_key_of(document);
    styles_token_ = token;
    styles_basis_ = std::make_unique<StylesBasis>(StylesBasis{document.styles, document.settings.themeColors});
    return styles_key_;
}

// `key` is taken unchecked: a wrong one would be returned for as long as the document's styles and
// colours equal the basis stored here.
void Previews::adopt_styles_key(const doc::Document& document, std::uint64_t key) {
    styles_key_ = key;
    styles_token_ = 0;  // the next call compares the sheet it is given with this one
    styles_basis_ = std::make_unique<StylesBasis>(StylesBasis{document.styles, document.settings.themeColors});
}

std::uint64_t styles_key_of(const doc::Document& document) {
    // A text that cannot be built counts as the empty one; the key stays until the next edit.
    std::string text = docjson::style_key_text(document).value_or(std::string());
    // 0xFF occurs nowhere in valid UTF-8, so the end mark cannot be mistaken for part of the text.
    text.push_back('\xFF');
    return base::siphash13(base::SipKey{}, text);
}

// Retired ids have already left the map, so the two passes never destroy the same texture twice.
// Without a host the ids are just forgotten.
void Previews::clear() {
    destroy_retired();
    if (host_)
        for (const auto& [key, texture] : textures_) host_->destroy_texture(texture.id);
    textures_.clear();
}

void Previews::destroy_retired() {
    if (host_)
        for (const std::uint64_t id : retired_) host_->destroy_texture(id);
    retired_.clear();
}

namespace {
// The root locale keeps the result independent of the system's language: Turkish rules would turn
// "I" into a dotless "ı", and a lookup would miss its key. Keys and lookups must both pass through
// here.
std::string unicode_lower(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}
}  // namespace

// Also fills both name maps, which is why the lookups below call it first and ignore its result.
// The reference holds until the language changes or `fonts_changed` drops the list.
const std::vector<std::string>& Previews::family_list() {
    const std::string_view code = i18n::CURRENT->code;
    if (family_list_ && family_list_->first == code) return family_list_->second;
    quirewell::fonts::FontDb& db = quirewell::fonts::FontDb::global();
    std::vector<std::string> list = widgets::font_boxes::offered_families(db.families_in(code));
    shown_names_.clear();
    stored_names_.clear();
    for (auto& [family, local] : db.localized_names(code)) {
        shown_names_[unicode_lower(family)] = local;
        // If two families share a localised name, the later one in the list wins.
        stored_names_[local] = family;
    }
    family_list_.emplace(std::string(code), std::move(list));
    // Built from the shown names, so it goes stale together with them.
    east_asian_.reset();
    return family_list_->second;
}

std::vector<std::string> Previews::families() { return family_list(); }

std::string Previews::font_shown(std::string_view stored) {
    (void)family_list();
    const auto it = shown_names_.find(unicode_lower(stored));
    return it == shown_names_.end() ? std::string(stored) : it->second;
}

std::string Previews::font_stored(std::string_view shown) {
    (void)family_list();
    const auto it = stored_names_.find(shown);
    return it == stored_names_.end() ? std::string(shown) : it->second;
}

std::vector<std::string> Previews::east_asian_families() {
    (void)family_list();
    if (!east_asian_) {
        std::vector<std::pair<std::string, std::string>> localized;
        localized.reserve(shown_names_.size());
        for (const auto& [lower, local] : shown_names_) localized.emplace_back(lower, local);
        east_asian_ = widgets::font_boxes::offered_east_asian(quirewell::fonts::FontDb::global().east_asian_families(),
                                                              localized);
    }
    return *east_asian_;
}

// Dropping this one list is enough: the next `family_list` call rebuilds the name maps and resets
// the East Asian list too.
void Previews::fonts_changed(const std::vector<std::string>& user_families) {
    family_list_.reset();
    font_previews::fonts_changed(host_, user_families);
}

// `pad` counts twice across but once down, as the page has no bottom margin. 100 × 40 with pad 4
// at scale 1.5 gives 162 × 66. The limit is applied before the cast, since converting a double too
// large for the integer is undefined.
std::pair<std::uint32_t, std::uint32_t> snippet_pixels(float width, float height, float pad, float scale) {
    const double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    auto side = [](double points_times_scale) {
        const double px = std::ceil(points_times_scale);
        if (!(px >= 1)) return std::uint32_t{1};  // also NaN
        return static_cast<std::uint32_t>(std::min<double>(px, kMaxPreviewSide));
    };
    return {side((static_cast<double>(width) + 2.0 * pad) * s), side((static_cast<double>(height) + pad) * s)};
}

// Adding `a / 2` rounds to nearest: colour 64 at alpha 128 gives (16,320 + 64) / 128 = 128. A
// colour above its alpha would pass 255, hence the cap.
void unpremultiply(std::span<std::uint8_t> rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (std::size_t k = 0; k < 3; ++k)
            rgba[i + k] = static_cast<std::uint8_t>(std::min(255u, (rgba[i + k] * 255u + a / 2) / a));
    }
}

std::optional<Image> render_scratch(const engine::Services& services, doc::Document scratch_doc,
                                    const ScratchDraw& draw) {
    // Laid out and drawn only: no command runs in it, and building the registry of every command
    // for each picture cost a tenth of a millisecond.
    engine::Session scratch(std::move(scratch_doc), engine::Registry{}, services);
    scratch.view.proofing = false;  // a sample is no text to check
    const auto laid = scratch.layout();
    if (!laid || laid->pages.empty()) return std::nullopt;
    // The document and page belong to `scratch`, which ends with this call, so `draw` must return
    // a picture that refers to neither.
    return draw(scratch.doc, laid->pages[0]);
}

std::optional<Image> snippet_blocks(const doc::Document& styles_of, std::vector<doc::Block> blocks, bool dark,
                                    float width, float height, float scale, float pad) {
    doc::Document scratch_doc;
    scratch_doc.styles = styles_of.styles;
    scratch_doc.numbering = styles_of.numbering;
    std::vector<doc::SharedBlock> body;
    body.reserve(blocks.size());
    for (doc::Block& b : blocks) body.push_back(doc::SharedBlock::make(std::move(b)));
    scratch_doc.body = doc::Blocks(std::move(body));
    doc::section::SectionProps& page = scratch_doc.lastSection;
    page.pageW = width + 2 * pad;
    // Leaves room below the strip, so text running past `height` is cut off by the picture's edge
    // instead of moving to a second page, which is never drawn.
    page.pageH = 2000;
    page.marginTop = pad;
    page.marginBottom = 0;
    page.marginLeft = pad;
    page.marginRight = pad;
    // The scratch document is laid out by the page layout itself, whatever session asks.
    static const engine::Services page_services = [] {
        engine::Services s;
        s.layout = engine::page_layout_service();
        return s;
    }();
    return render_scratch(page_services, std::move(scratch_doc),
                          [&](const doc::Document& laid_doc, const layout::Page& first) -> std::optional<Image> {
                              const auto [w, h] = snippet_pixels(width, height, pad, scale);
                              // The same fallback as in `snippet_pixels`; the drawing scale and
                              // the pixel size must agree.
                              const double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
                              // As the page canvas draws: headers and footers dimmed, revision
                              // markup shown with the default markup options.
                              render::RenderOptions options;
                              options.darken = true;
                              options.dark = dark;
                              options.display.dim_header_footer = true;
                              options.display.markup = true;
                              const render::Rendered r =
                                  render::render_region(laid_doc, first, w, h, render::Affine::scale(s, s), options);
                              Image out{r.width, r.height, std::vector<std::uint8_t>(r.data.begin(), r.data.end())};
                              unpremultiply(out.rgba);
                              return out;
                          });
}

std::optional<Image> snippet(const engine::Session& source, std::string_view style_id, std::string_view text, bool dark,
                             float width, float height, float scale, float pad) {
    doc::para::Paragraph p = doc::para::Paragraph::with_text(text, doc::props::CharProps{});
    if (!style_id.empty()) {
        doc::props::ParaProps& props = p.props.mut();
        props.style = std::string(style_id);
        // Resolved after the style is set, as the indent comes from it. A first-line indent of -18
        // gives a left indent of 18, so the first line starts at 0 and the others at 18; a
        // positive indent gives a left indent of 0.
        const float first = source.doc.styles.resolve_para_in(props).indentFirst;
        props.indentLeft = std::isfinite(first) ? std::max(0.0f, -first) : 0.0f;
        // The strip shows the sample's top left: a centred, right-aligned or right-to-left style's
        // sample would stand beyond it and leave the tile blank, space before it would push the
        // letters below the tile's foot.
        props.align = doc::props::Align::left;
        props.bidi = false;
        props.spaceBefore = 0.0f;  // in points, which take the place of space in lines
        props.spaceBeforeAuto = false;
    }
    std::vector<doc::Block> blocks;
    blocks.emplace_back(std::move(p));
    return snippet_blocks(source.doc, std::move(blocks), dark, width, height, scale, pad);
}

}  // namespace quirewell::interface::previews
