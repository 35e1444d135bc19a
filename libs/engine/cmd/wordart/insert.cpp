// Inserting a ZuvaArt object (a floating text box of large bold text with effects, sized from
// its measured text) and setting or removing the text warp of a shape.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd/wordart/wordart.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "fonts/shape.hpp"
#include "fonts/word.hpp"

namespace quirewell::engine::cmd::wordart {
namespace {

constexpr std::string_view kDefaultText = "Your text here";
// Both the size of the inserted run and the scale in text_width, so the box is measured at the
// size its text is set in.
constexpr float kArtSize = 36;
// The box heights of plain art and of warped art other than circles and arches: one float step
// above 55.8 and 89.28 pt.
constexpr float kPlainHeight = 55.800003f;
constexpr float kWarpedHeight = 89.28001f;

// Gives the preset with no adjust values. "none" is not looked up here: both callers treat it as
// no warp before they call.
std::optional<doc::wordart::TextWarp> warp_named(std::string_view name) {
    for (auto preset : doc::wordart::kWarpPresets)
        if (preset == name) return doc::wordart::TextWarp{std::string(preset), {}};
    return std::nullopt;
}

CmdError unknown_warp(std::string_view name) {
    return CmdError::bad_params("unknown text warp `" + std::string(name) + "`");
}

// Control characters (U+0000 to U+001F and U+007F to U+009F) are dropped, so "A\tB" becomes "AB".
// At most 1000 characters are kept before the ends are trimmed, and dropped ones don't count
// towards that limit.
std::string art_text(const Json& a) {
    std::string_view given = p::str(a, "text").value_or(kDefaultText);
    std::string kept;
    std::size_t count = 0;
    for (std::size_t i = 0; i < given.size() && count < 1000;) {
        auto d = base::utf8::decode(given, i);
        // A length of at least 1 keeps the loop moving even if decode reports none.
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        if (!(d.cp <= 0x1F || (d.cp >= 0x7F && d.cp <= 0x9F))) {
            kept.append(given.substr(i, len));
            ++count;
        }
        i += len;
    }
    std::string out(base::trim_white_space(kept));
    // Text of nothing but controls or blanks gets the default, so the art is never empty.
    return out.empty() ? std::string(kDefaultText) : out;
}

}  // namespace

// Sums the shaped advances, which are in font units, at 36 / units per em: with 2048 units, an
// advance of 1024 adds 18 pt. Without a face only the 24 pt of room is left.
float text_width(const doc::Document& d, std::string_view text) {
    const std::string font = d.styles.defaultChr.font.value_or(d.settings.minorFont);
    const auto face = fonts::word::resolve(font, true, false).face;
    float width = 0;
    if (face) {
        // NaN needs its own test because std::max would hand it back; the floor of 1 keeps the
        // division from zero or negative units.
        const double upem = std::isnan(face->units_per_em) ? 1.0 : std::max(face->units_per_em, 1.0);
        const float scale = kArtSize / static_cast<float>(upem);
        for (const auto& g : fonts::shape(*face, text, {}, fonts::same_char))
            width += static_cast<float>(g.x_advance) * scale;
    }
    return width + 24;
}

CmdResult insert(Session& s, const Json& a) {
    const std::string text = art_text(a);
    const std::string style_name(p::str(a, "style").value_or("solid"));
    // Style and transform are resolved before the document is touched, so a bad name leaves the
    // text and selection as they were.
    auto effects = doc::wordart::art_style(style_name, s.doc.settings.themeColors);
    if (!effects) return std::unexpected(CmdError::bad_params("unknown ZuvaArt style `" + style_name + "`"));
    std::optional<doc::wordart::TextWarp> warp;
    if (auto t = p::str(a, "transform"); t && *t != "none") {
        warp = warp_named(*t);
        if (!warp) return std::unexpected(unknown_warp(*t));
    }
    // The width used when the document has no section. Otherwise the first section decides: a 612
    // pt page with 72 pt margins and no gutter also gives 468.
    float avail = 468;
    if (auto sections = s.doc.sections(); !sections.empty()) {
        const auto& sec = *sections.front().second;
        avail = std::max(sec.pageW - sec.marginLeft - sec.marginRight - sec.gutter, 72.0f);
    }
    // With 468 pt available, a text of 900 pt gets a 468 pt box and one of 40 pt gets 72.
    // std::clamp needs its upper bound to be no lower than 72.
    const float w = std::clamp(text_width(s.doc, text), 72.0f, std::max(avail, 72.0f));
    float h = kPlainHeight;
    if (warp) {
        // A box 300 pt wide becomes 300 pt high for a circle and 150 pt for an arch.
        if (warp->preset == "textCircle")
            h = w;
        else if (warp->preset == "textArchUp" || warp->preset == "textArchDown")
            h = w / 2;
        else
            h = kWarpedHeight;
    }
    h = std::clamp(h, 18.0f, 2000.0f);

    doc::props::CharProps props;
    props.size = kArtSize;
    props.bold = true;
    props.text_effects = std::move(*effects);
    auto para = doc::para::Paragraph::with_text(text, props);
    para.props.mut().align = doc::props::Align::center;
    doc::Blocks blocks;
    blocks.emplace_back(doc::Block{std::move(para)});
    // The text part has to exist before the shape, which refers to it by the id returned here.
    auto part = s.doc.try_add_part(doc::PartKind::textBox, std::move(blocks));
    if (!part) return std::unexpected(CmdError::plain(part.error().message()));

    doc::para::obj::Shape shape;
    shape.kind = doc::para::ShapeKind::textBox;
    shape.w = w, shape.h = h;
    shape.story = *part;
    shape.extra.warp = std::move(warp);
    auto& f = shape.float_;
    f.wrap = doc::para::Wrap::inFrontOfText;
    f.wrapText = doc::para::WrapText::bothSides;
    f.hRel = doc::para::Anchor::margin;
    f.hAlign = doc::para::FloatAlign::center;
    f.vRel = doc::para::Anchor::paragraph;
    f.vAlign.reset();

    // Taken before delete_selection, which can change the text and position the typing properties
    // depend on.
    const doc::props::CharProps placeholder = s.typing_props_at();
    auto at = QW_TRY(delete_selection(s));
    if (auto r = s.doc.insert_object(at, doc::para::InlineObject(std::move(shape)), placeholder); !r)
        return std::unexpected(CmdError::plain(r.error().message()));
    const doc::StoryRef story = doc::StoryRef::Part(*part);
    s.selection = Selection{s.doc.start_of(story), s.doc.end_of(story)};
    return Json{{"story", *part}};
}

// Replaces the shape's whole warp, so leaving out "adj" also drops an adjust value set earlier,
// and "none" stores an empty warp.
CmdResult transform(Session& s, const Json& a) {
    auto name = QW_TRY(p::req_str(a, "preset"));
    std::optional<doc::wordart::TextWarp> warp;
    if (name != "none") {
        warp = warp_named(name);
        if (!warp) return std::unexpected(unknown_warp(name));
        if (a.contains("adj") && a["adj"].is_number()) {
            const double v = a["adj"].get<double>();
            // The limits keep the cast within std::int64_t, since converting a double beyond its
            // range is undefined. The cast drops fractions: 12.7 becomes 12.
            if (std::isfinite(v)) warp->set_adj("adj", static_cast<std::int64_t>(std::clamp(v, -1e12, 1e12)));
        }
    }
    // The selected shape, else the shape whose text box holds the focus.
    std::optional<doc::Pos> at;
    if (auto selected = objects::object_selection(s); selected && selected->second.as<doc::para::obj::Shape>())
        at = selected->first;
    // The anchor offset lies 3 past the one object_at takes, so 10 becomes 7; an offset below 3
    // can't be stepped back and finds no shape.
    if (!at && !s.selection.focus.story.is_body())
        if (auto after = s.doc.text_box_anchor(s.selection.focus.story.id); after && after->off >= 3) {
            at = *after;
            at->off -= 3;
        }
    const auto* holder = at ? s.doc.para(at->story, at->path) : nullptr;
    const auto* obj = holder ? holder->object_at(static_cast<std::size_t>(at->off)) : nullptr;
    // Checked through read-only access first, so a refusal changes nothing and the cast after
    // para_mut needs no test of its own.
    if (!obj || !obj->as<doc::para::obj::Shape>())
        return std::unexpected(CmdError::not_available("select a shape or ZuvaArt first"));
    auto pm = s.doc.para_mut(at->story, at->path);
    if (!pm) return std::unexpected(CmdError::plain(pm.error().message()));
    (*pm)->object_at_mut(static_cast<std::size_t>(at->off))->as<doc::para::obj::Shape>()->extra.warp = warp;
    (*pm)->touch();
    return Json{{"transform", warp ? Json(warp->preset) : Json(nullptr)}};
}

}  // namespace quirewell::engine::cmd::wordart
