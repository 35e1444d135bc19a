/*
 * Measures, shortens and paints single lines of text, with extra tracking between the characters
 * where asked. Text with next to no tracking goes through the toolkit's own measuring and drawing;
 * the rest is stepped through character by character in `walk`. Measuring and painting share that
 * walk, so a tracked line's width and its glyphs' places agree. Painting appends to the caller's
 * draw list, and `slant` can then shear the vertices just added.
 */
#include "interface/chrome/text_paint.hpp"
#include "interface/chrome/text_paint_internal.hpp"

#include <cfloat>
#include <cmath>
#include <string>

namespace quirewell::interface::theme {

namespace {

constexpr float kPlain = 0.000001f;  // a tracking this small paints plain text

// Calls `glyph(font, c, x, scale)` for each character with its left edge `x` from the line's
// start; gives the line's width, the tracking after every character included.
template <class Glyph>
float walk(const TrackedJob& job, Glyph&& glyph) {
    ImFont* font = fonts::face(job.font.family);
    // Advances and glyph boxes are in the face's own size: a face of 22 drawn at 11 gives 0.5.
    // Tracking is added unscaled.
    const float scale = job.font.size / font->FontSize;
    const char* at = job.text.data();
    const char* end = at + job.text.size();
    float x = 0;
    while (at < end) {
        unsigned int c = 0;
        const int used = ImTextCharFromUtf8(&c, at, end);
        // Without this stop, a decode that uses no bytes would loop forever.
        if (used <= 0) break;
        at += used;
        glyph(font, static_cast<ImWchar>(c), x, scale);
        x += font->GetCharAdvance(static_cast<ImWchar>(c)) * scale + job.tracking;
    }
    return x;
}

ImVec2 plain_size(std::string_view text, FontId font) {
    return fonts::face(font.family)->CalcTextSizeA(font.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

}  // namespace

TrackedJob tracked_job(std::string_view text, FontId font, ImU32 colour, float tracking) {
    return {text, font, colour, tracking};
}

FontId semibold(float size) { return {fonts::Family::semibold, size}; }

float text_width(ImGuiContext* ctx, std::string_view text, FontId font, ImU32 colour, float tracking) {
    // Returns before the context is switched. Past this point a new early return would leave the
    // caller in `ctx`.
    if (text.empty()) return 0;
    ImGuiContext* const current = ImGui::GetCurrentContext();
    if (ctx && ctx != current) ImGui::SetCurrentContext(ctx);
    const float width = std::fabs(tracking) <= kPlain
                            ? plain_size(text, font).x
                            : walk(tracked_job(text, font, colour, tracking), [](ImFont*, ImWchar, float, float) {});
    if (ctx && ctx != current) ImGui::SetCurrentContext(current);
    return width;
}

// `first` is the vertex count taken before the text was painted, so earlier shapes stay upright.
// With y growing downwards, a vertex 10 above `baseline` moves 2 to the right and one below it
// moves left. A second call on the same vertices slants them further.
void slant(ImDrawList* painter, int first, float baseline) {
    for (int i = first; i < painter->VtxBuffer.Size; ++i)
        painter->VtxBuffer[i].pos.x += (baseline - painter->VtxBuffer[i].pos.y) * 0.2f;
}

std::string fit_measured(std::string_view text, float width, const std::function<float(const std::string&)>& measure) {
    std::string shown(text);
    if (measure(shown) <= width) return shown;
    // Whole characters come off the end until the rest with an ellipsis fits, or nothing is left.
    while (!shown.empty() && measure(shown + "\u2026") > width) {
        // Steps back over UTF-8 continuation bytes: for "é" (C3 A9) it goes from A9 to C3, and
        // both go together.
        std::size_t n = shown.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(shown[n]) & 0xC0) == 0x80) --n;
        shown.resize(n);
    }
    // With every character gone this is the ellipsis alone, even if that is wider than `width`.
    return shown + "\u2026";
}

std::string fit_text(std::string_view text, FontId font, float tracking, float width) {
    return fit_measured(text, width, [&](const std::string& t) {
        // The colour has no effect on the width, so 0 will do.
        return text_width(ImGui::GetCurrentContext(), t, font, 0, tracking);
    });
}

ImRect paint_text(ImDrawList* painter, Anchor anchor, ImVec2 position, std::string_view text, FontId font, ImU32 colour,
                  float tracking) {
    const bool plain = std::fabs(tracking) <= kPlain;
    const TrackedJob job = tracked_job(text, font, colour, tracking);
    // The height is the font size, whatever the text.
    const ImVec2 size(plain ? plain_size(text, font).x : text.empty() ? 0.0f : walk(job, [](auto...) {}), font.size);
    // A text 40 wide at x 100 spans 100 to 140 from the left, 80 to 120 centred, 60 to 100 from
    // the right.
    const float x = anchor.x == Horizontal::left     ? position.x
                    : anchor.x == Horizontal::centre ? position.x - size.x * 0.5f
                                                     : position.x - size.x;
    const float y = anchor.y == Vertical::top      ? position.y
                    : anchor.y == Vertical::centre ? position.y - size.y * 0.5f
                                                   : position.y - size.y;
    const ImRect box(ImVec2(x, y), ImVec2(x + size.x, y + size.y));
    if (text.empty()) return box;
    ImFont* face = fonts::face(font.family);
    if (plain) {
        painter->AddText(face, font.size, box.Min, colour, text.data(), text.data() + text.size());
        return box;
    }
    // Only the start is put on a whole point, as the toolkit's own text: the glyphs after it keep
    // their fractional places.
    const ImVec2 start(std::floor(box.Min.x), std::floor(box.Min.y));
    painter->PushTextureID(face->ContainerAtlas->TexID);
    walk(job, [&](ImFont* f, ImWchar c, float at, float scale) {
        const ImFontGlyph* glyph = f->FindGlyph(c);
        // Must come before the reservation, which has to be filled by exactly one quad. A space
        // paints nothing here, yet `walk` still advances past it.
        if (!glyph || !glyph->Visible) return;
        // A coloured glyph keeps its own colours: red, green and blue go to full and only the
        // alpha of `colour` applies.
        const ImU32 shade = glyph->Colored ? (colour | ~IM_COL32_A_MASK) : colour;
        painter->PrimReserve(6, 4);
        painter->PrimRectUV(ImVec2(start.x + at + glyph->X0 * scale, start.y + glyph->Y0 * scale),
                            ImVec2(start.x + at + glyph->X1 * scale, start.y + glyph->Y1 * scale),
                            ImVec2(glyph->U0, glyph->V0), ImVec2(glyph->U1, glyph->V1), shade);
    });
    painter->PopTextureID();
    return box;
}

}  // namespace quirewell::interface::theme
