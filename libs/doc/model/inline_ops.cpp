// Operations on inline-object records: effect extents and rotation room of floating objects,
// ruby alignment keywords, alternative text and note separator runs.
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "doc/model/inline_object.hpp"

namespace quirewell::doc::para {
namespace {

constexpr float kMaxEffect = 1584;  // 22 inches
constexpr float kMaxSide = 4000;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr std::size_t kMaxAltChars = 10000;

}  // namespace

std::optional<RubyAlign> ruby_align_from_ooxml(std::string_view keyword) { return from_keyword<RubyAlign>(keyword); }

std::array<float, 4> Float::effect_extent() const {
    std::array<float, 4> r{};
    // Non-finite values are zeroed first because clamp would pass a NaN through; after that -5
    // becomes 0 and 2000 becomes 1584.
    for (std::size_t i = 0; i < 4; ++i) r[i] = std::clamp(base::finite_or_zero(effect[i]), 0.0f, kMaxEffect);
    return r;
}

// Returns how far the bounds of the rotated w by h box reach past the unrotated box on each side,
// horizontally and then vertically. At 90 degrees a 200 by 100 box gives -50 and 50, so a negative
// value means it needs less room that way.
std::pair<float, float> Float::spin_pad(float w, float h) const {
    float deg = std::isfinite(rot) ? std::fmod(rot, 360.0f) : 0.0f;
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which becomes 0 here.
    if (!(deg >= 0.0f && deg < 360.0f)) deg = 0;
    const float t = deg * kRadiansPerDegree;
    w = std::clamp(base::finite_or_zero(w), 0.0f, kMaxSide);
    h = std::clamp(base::finite_or_zero(h), 0.0f, kMaxSide);
    const float s = std::abs(std::sin(t)), c = std::abs(std::cos(t));
    return {(w * c + h * s - w) / 2, (w * s + h * c - h) / 2};
}

bool InlineObject::set_alt_text(std::string_view text) {
    // The end moves by whole decoded characters, so the limit counts characters rather than bytes
    // and the cut does not fall inside one.
    std::size_t end = 0, count = 0;
    while (end < text.size() && count < kMaxAltChars) {
        end += base::utf8::decode(text, end).len;
        ++count;
    }
    std::string kept(text.substr(0, end));
    if (auto* p = as<obj::Image>())
        p->alt = std::move(kept);
    else if (auto* g = as<obj::Graphic>())
        g->alt = std::move(kept);
    else if (auto* s = as<obj::Shape>())
        s->float_.alt.text = std::move(kept);
    else if (auto* gr = as<obj::Group>())
        gr->float_.alt.text = std::move(kept);
    else
        return false;
    return true;
}

InlineObject InlineObject::note_separator(bool continuation) {
    obj::Opaque o;
    o.format = "docx";
    o.xml = std::string("<w:r><") + (continuation ? "w:continuationSeparator" : "w:separator") + "/></w:r>";
    return o;
}

}  // namespace quirewell::doc::para
