/*
 * Draws font names as list entries, using a texture of the name in its own face when one is kept
 * and interface text otherwise. On a miss `entry` spends from a per-frame budget, has
 * `font_entry_image` render the name, turns the result into a coverage mask, uploads it through
 * the host and stores the handle in the interface memory. Later frames only look that record up
 * and tint the texture. `fonts_changed` must run when a family's fonts change, since a kept
 * picture is otherwise reused as it is.
 */
#include "interface/previews/font_previews.hpp"
#include "interface/previews/font_previews_internal.hpp"
#include "interface/previews/preview_cache.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/user.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/widgets/memory.hpp"
#include "render/text.hpp"

namespace quirewell::interface::font_previews {

using detail::coverage_mask;
using detail::kept_count;

namespace {

namespace qf = quirewell::fonts;

// The budget record's id in the interface memory; each picture is kept there under its key text.
ImGuiID budget_id() { return memory::id("font_preview_budget"); }

ImGuiID id_of(std::string_view text) { return memory::id(text); }

// Whether the face has every character of the name that is not white space.
bool covers_name(const qf::FontFace& face, std::string_view name) {
    // Advancing by at least one byte keeps the loop from standing still on a decoded length of 0.
    // An empty name counts as covered.
    for (std::size_t i = 0; i < name.size();) {
        const auto d = base::utf8::decode(name, i);
        i += std::max<std::size_t>(d.len, 1);
        if (!base::is_white_space(d.cp) && !face.covers(d.cp)) return false;
    }
    return true;
}

// Falls back to 1 when the display scale is zero, negative or not finite, since `entry` divides by
// this value.
float pixels_per_point() {
    const float ppp = ImGui::GetIO().DisplayFramebufferScale.x;
    return std::isfinite(ppp) && ppp > 0 ? ppp : 1.0f;
}

}  // namespace

// Turns dark-on-clear colours into coverage, where black ink becomes opaque and white vanishes.
// The same value goes into all four bytes, which is premultiplied white, so tinting with the text
// colour at draw time gives the ink that colour.
void detail::coverage_mask(Image& image) {
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const unsigned a = image.pixels[i + 3];
        unsigned rgb[3] = {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
        // Premultiplied colours are divided by their alpha first; otherwise faint edge pixels
        // would look darker than their ink. The bytes (64, 64, 64, 128) become 128 each, so `l` is
        // 128 and `v` is 127 × 128 / 255, cut to 63.
        if (a > 0 && a < 255)
            for (unsigned& c : rgb)
                c = static_cast<unsigned>(std::clamp(float(c) * (255.0f / float(a)) + 0.5f, 0.0f, 255.0f));
        // The weights add up to 1000, so `l` never exceeds 255 and the unsigned subtraction below
        // can't wrap.
        const unsigned l = (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000;
        const auto v = static_cast<uint8_t>((255 - l) * a / 255);
        image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = image.pixels[i + 3] = v;
    }
}

// Serves both as the memory key and as the texture's name, so `entry` and `fonts_changed` must
// build it the same way to find the same record.
std::string key_text(std::string_view family) { return "font:" + std::string(family); }

std::optional<Kept> kept(std::string_view key) { return memory::get<Kept>(id_of(key)); }

std::size_t detail::kept_count() { return memory::count<Kept>(); }

Budget budget() { return memory::get<Budget>(budget_id()).value_or(Budget{}); }

namespace {

// The name as 12-point interface text in the entry whose top left is `at`.
void entry_text(ImVec2 at, const std::string& text) {
    fonts::push(fonts::Family::proportional, kTextSize);
    const float th = ImGui::GetTextLineHeight();
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + kTextIndent, at.y + (kEntryHeight - th) / 2),
                                        theme::Tokens::get().text.packed(), text.c_str());
    fonts::pop();
}

}  // namespace

bool text_entry(const std::string& text) {
    // Read before the button, which moves the cursor on. The hover fill is drawn before the text
    // so that it lies beneath it.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##font_entry", ImVec2(kEntryWidth, kEntryHeight));
    if (ImGui::IsItemHovered())
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + kEntryWidth, at.y + kEntryHeight),
                                                  theme::Tokens::get().hover.packed(), 3);
    entry_text(at, text);
    return clicked;
}

// Returns whether the entry was clicked, whichever way it is drawn. The button's id is the same
// for every family, so the caller has to give each row its own ImGui id scope.
bool entry(Host* host, const std::string& family) {
    const theme::Tokens& t = theme::Tokens::get();
    const std::string key = key_text(family);
    const ImGuiID id = id_of(key);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##font_entry", ImVec2(kEntryWidth, kEntryHeight));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered())
        dl->AddRectFilled(at, ImVec2(at.x + kEntryWidth, at.y + kEntryHeight), t.hover.packed(), 3);
    const float ppp = pixels_per_point();
    std::optional<Kept> found = memory::get<Kept>(id);
    if (!found) {
        const double now = ImGui::GetTime();
        Budget spent = memory::get<Budget>(budget_id()).value_or(Budget{});
        // ImGui's time is fixed within a frame, so an equal time means the same frame and a
        // different one starts the count again at 1.
        if (!std::isfinite(spent.time) || spent.time != now) {
            spent.time = now;
            spent.count = 1;
        } else {
            // Entries past the limit are counted too, but only those up to `kPerFrame` are
            // rendered. With a limit of 12 and 30 new names in view, 12 are built in this frame,
            // 12 in the next and 6 in the third.
            ++spent.count;
        }
        memory::set(budget_id(), spent);
        if (spent.count <= kPerFrame) {
            Image image = previews::font_entry_image(family, ppp);
            coverage_mask(image);
            const uint64_t texture =
                host && image.width > 0 ? host->create_texture(image.width, image.height, image.pixels.data()) : 0;
            // A texture of 0 means failure. Nothing is stored then, so the entry shows as text and
            // a later frame tries again.
            if (texture) {
                host->name_texture(texture, key);
                found = Kept{texture, image.width, image.height};
                memory::set(id, *found);
            }
        } else if (host) {
            // Without this, an idle window might draw no further frame and the remaining names
            // would stay plain text.
            host->request_repaint();
        }
    }
    if (!found) {
        entry_text(at, family);
        return clicked;
    }
    const Kept& k = *found;
    // The picture is stored in pixels, so dividing by the scale gives points: 488 × 44 pixels at
    // scale 2 are drawn as 244 × 22, centred in the entry's height.
    const float w = float(k.width) / ppp, h = float(k.height) / ppp;
    const float top = at.y + (kEntryHeight - h) / 2;
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(k.texture)), ImVec2(at.x + kImageIndent, top),
                 ImVec2(at.x + kImageIndent + w, top + h), ImVec2(0, 0), ImVec2(1, 1), t.text.packed());
    return clicked;
}

void fonts_changed(Host* host, const std::vector<std::string>& families) {
    for (const std::string& family : families) {
        const ImGuiID id = id_of(key_text(family));
        const std::optional<Kept> k = memory::get<Kept>(id);
        if (!k) continue;
        // The texture goes before its record, which holds the handle needed to destroy it.
        // Families that were never drawn have no record and are skipped.
        if (host) host->destroy_texture(k->texture);
        memory::remove<Kept>(id);
    }
}

// Clears the records of all families together with the budget, so the next entry counts from 1
// again.
void detail::forget() {
    memory::remove_all<Kept>();
    memory::remove<Budget>(budget_id());
}

}  // namespace quirewell::interface::font_previews

namespace quirewell::interface::previews {

font_previews::Image font_entry_image(std::string_view family, float pixels_per_point) {
    using namespace font_previews;
    namespace qf = quirewell::fonts;
    qf::FontDb& db = qf::FontDb::global();
    qf::FacePtr face = db.preview_face(family);
    // One missing character rejects the whole face, so a name is never drawn in a mix of two faces
    // chosen here.
    if (face && !covers_name(*face, family)) face = nullptr;
    if (!face) face = db.face(kFallbackFamily, "Regular");
    const render::Rendered r = render::render_text_line(qf::FaceRef::of(face), family, kNameSize, kImageWidth,
                                                        kImageHeight, kImageStart, pixels_per_point);
    font_previews::Image out;
    // The image returned here is still empty with width 0, which `entry` takes as a reason to
    // create no texture.
    if (r.data.size() != std::size_t(r.width) * r.height * 4) return out;  // the renderer's contract broken
    out.width = r.width;
    out.height = r.height;
    out.pixels.assign(r.data.begin(), r.data.end());
    for (std::size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
        const unsigned a = out.pixels[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Un-premultiplied, then premultiplied again as the image keeps its colours.
            const unsigned straight = std::min(255u, (out.pixels[i + c] * 255u + a / 2) / a);
            out.pixels[i + c] = static_cast<uint8_t>((straight * a + 127) / 255);
        }
    }
    return out;
}

widgets::RowPainter Previews::font_preview_fn(Host* host) {
    // The host pointer is captured as it is, so the host must outlive the painter. The row's size
    // is ignored because an entry has a fixed one, and the cursor is set first because `entry`
    // draws where it stands.
    return [host](float x, float y, float, float, const std::string& name) {
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        return font_previews::entry(host, name);
    };
}

}  // namespace quirewell::interface::previews
