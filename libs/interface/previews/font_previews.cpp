#include "interface/previews/font_previews.hpp"

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "fonts/fontdb.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "render/text.hpp"

namespace quirewell::interface::font_previews {

namespace {

namespace qf = quirewell::fonts;

constexpr float kNameSize = 13.0f;  // points
constexpr float kIndent = 6.0f;     // points from the row's left edge
// A name still waiting for its picture: plain text in the interface font.
constexpr float kWaitingSize = 12.0f;
constexpr float kWaitingIndent = 8.0f;
// The compiled-in face of the names whose family has no face that draws them.
constexpr std::string_view kFallbackFamily = "Source Sans 3";

struct Entry {
    std::string key;
    Preview preview;
    bool fallback = false;  // no picture: shown in the interface font
};

// The names rasterised so far for one host, the most recently used first.
struct Cache {
    Host* host = nullptr;
    std::list<Entry> order;
    std::unordered_map<std::string, std::list<Entry>::iterator> by_key;
    int frame = -1;
    std::size_t made_this_frame = 0;
    // The font database's generation the names were drawn for: fonts added or removed since
    // may change the face a name is drawn in.
    std::optional<uint64_t> fonts;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::string key_of(const std::string& family, float size, float width, float scale) {
    // Sizes are kept to a tenth of a pixel: the same row at the same scale finds its picture.
    char buf[64];
    std::snprintf(buf, sizeof buf, "|%d|%d|%d", int(std::lround(size * scale * 10)),
                  int(std::lround(width * scale * 10)), int(std::lround(scale * 100)));
    return family + buf;
}

bool covers_all(const qf::FontFace& face, std::string_view name) {
    bool any = false;
    for (std::size_t i = 0; i < name.size();) {
        const auto d = base::utf8::decode(name, i);
        i += std::max<std::size_t>(d.len, 1);
        if (base::is_white_space(d.cp)) continue;
        if (!face.covers(d.cp)) return false;
        any = true;
    }
    return any;
}

// The face a preview of the family is drawn with; none when the family has none of its own
// (the database's last resort is not the family's face).
qf::FacePtr family_face(std::string_view family) {
    qf::FacePtr face = qf::FontDb::global().preview_face(family);
    if (face && !face->named(family)) {
        qf::FontDb& db = qf::FontDb::global();
        const auto english = db.english_family(family);
        if (!english || !face->named(*english)) face = nullptr;
    }
    return face;
}

// The face a family's name is drawn in: the family's own when it has the name's characters,
// else the compiled-in fallback face when that has them; none when neither does.
qf::FacePtr drawing_face(std::string_view family) {
    if (qf::FacePtr own = family_face(family); own && covers_all(*own, family)) return own;
    qf::FacePtr fallback = qf::FontDb::global().find(kFallbackFamily, "Regular");
    return fallback && covers_all(*fallback, family) ? fallback : nullptr;
}

// White text with the coverage as alpha (straight alpha, as the toolkit blends it): the row
// tints it with the text colour. Nothing when the face draws no ink for the name.
std::optional<Preview> picture(Host* host, const qf::FacePtr& face, const std::string& family, float size, float width,
                               float scale) {
    const double upm = face->units_per_em > 0 ? face->units_per_em : 1000.0;
    const double k = size / upm;
    const float height =
        static_cast<float>(std::ceil(std::clamp(face->ascent + face->descent, 0.5 * upm, 3 * upm) * k));
    render::Rendered r = render::render_text_line(qf::FaceRef::of(face), family, size, width, height, 0, scale);
    std::vector<uint8_t> rgba(r.data.size());
    bool inked = false;
    for (std::size_t i = 0; i + 3 < r.data.size(); i += 4) {
        const uint8_t lightest = std::min({r.data[i], r.data[i + 1], r.data[i + 2]});
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
        rgba[i + 3] = static_cast<uint8_t>(255 - lightest);
        inked = inked || lightest < 255;
    }
    if (!inked) return std::nullopt;
    Preview p;
    p.texture = host->create_texture(r.width, r.height, rgba.data());
    if (p.texture == 0) return std::nullopt;
    p.w = static_cast<float>(r.width) / scale;
    p.h = static_cast<float>(r.height) / scale;
    return p;
}

// The name in its family's face; a family without a face that draws it (or whose glyphs for it
// are empty) in the compiled-in fallback face.
Entry rasterise(Host* host, const std::string& family, float size, float width, float scale) {
    Entry e;
    e.fallback = true;
    if (!host) return e;
    qf::FacePtr face = drawing_face(family);
    if (!face) return e;
    std::optional<Preview> made = picture(host, face, family, size, width, scale);
    if (!made && !face->named(kFallbackFamily))
        if (qf::FacePtr fallback = qf::FontDb::global().find(kFallbackFamily, "Regular");
            fallback && covers_all(*fallback, family))
            made = picture(host, fallback, family, size, width, scale);
    if (!made) return e;
    e.preview = *made;
    e.fallback = false;
    return e;
}

uint64_t fonts_generation() {
    qf::FontDb& db = qf::FontDb::global();
    return db.generation() * 0x10000 + db.catalog_generation();
}

// Drops every name and frees its picture.
void drop_all(Cache& c) {
    for (Entry& e : c.order)
        if (e.preview.texture && c.host) c.host->destroy_texture(e.preview.texture);
    c.order.clear();
    c.by_key.clear();
}

void evict(Cache& c) {
    while (c.order.size() > kCacheLimit) {
        Entry& last = c.order.back();
        if (last.preview.texture && c.host) c.host->destroy_texture(last.preview.texture);
        c.by_key.erase(last.key);
        c.order.pop_back();
    }
}

}  // namespace

bool face_draws(std::string_view family, std::string_view name) {
    const qf::FacePtr face = family_face(family);
    return face && covers_all(*face, name);
}

const Preview* preview(Host* host, const std::string& family, float size, float width, float scale) {
    Cache& c = cache();
    if (c.host != host) forget(), c.host = host;
    // After fonts were added or removed every name is drawn again, in the face it has now.
    if (const uint64_t fonts = fonts_generation(); c.fonts != fonts) {
        if (c.fonts) drop_all(c);
        c.fonts = fonts;
    }
    scale = std::isfinite(scale) && scale > 0 ? std::min(scale, 8.0f) : 1.0f;
    width = std::isfinite(width) && width > 1 ? std::min(width, 2000.0f) : 1.0f;
    const std::string key = key_of(family, size, width, scale);
    if (auto it = c.by_key.find(key); it != c.by_key.end()) {
        c.order.splice(c.order.begin(), c.order, it->second);
        const Entry& e = *it->second;
        return e.fallback ? nullptr : &e.preview;
    }
    const int frame = ImGui::GetCurrentContext() ? ImGui::GetFrameCount() : 0;
    if (frame != c.frame) c.frame = frame, c.made_this_frame = 0;
    if (c.made_this_frame >= kPerFrame) {
        if (host) host->request_repaint();
        return nullptr;
    }
    ++c.made_this_frame;
    Entry e = rasterise(host, family, size, width, scale);
    // Drawing may have read the system fonts' catalogue for the first time: that is no change.
    c.fonts = fonts_generation();
    e.key = key;
    c.order.push_front(std::move(e));
    c.by_key[key] = c.order.begin();
    evict(c);
    const Entry& made = c.order.front();
    return made.fallback ? nullptr : &made.preview;
}

Counts counts() {
    Counts out;
    for (const Entry& e : cache().order) {
        ++out.cached;
        if (e.preview.texture) ++out.textures;
    }
    return out;
}

void forget() {
    Cache& c = cache();
    c.order.clear();
    c.by_key.clear();
    c.frame = -1;
    c.made_this_frame = 0;
    c.fonts.reset();
}

widgets::RowPainter painter(Host* host) {
    return [host](float x, float y, float w, float h, const std::string& name) {
        const theme::Tokens& t = theme::Tokens::get();
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        const bool clicked = ImGui::InvisibleButton("##font_row", ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (ImGui::IsItemHovered()) dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), t.hover.packed(), 3);
        const float room = std::max(w - 2 * kIndent, 1.0f);
        const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
        dl->PushClipRect(ImVec2(x, y), ImVec2(x + w, y + h), true);
        if (const Preview* p = preview(host, name, kNameSize, room, scale)) {
            const float top = y + std::round((h - p->h) / 2);
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(p->texture)), ImVec2(x + kIndent, top),
                         ImVec2(x + kIndent + p->w, top + p->h), ImVec2(0, 0), ImVec2(1, 1), t.text.packed());
        } else {
            fonts::push(fonts::Family::proportional, kWaitingSize);
            const float th = ImGui::GetTextLineHeight();
            dl->AddText(ImVec2(x + kWaitingIndent, y + std::round((h - th) / 2)), t.text.packed(), name.c_str());
            fonts::pop();
        }
        dl->PopClipRect();
        return clicked;
    };
}

}  // namespace quirewell::interface::font_previews
