#pragma once
// The DrawingML toolbox of the drawing writers: transforms, non-visual properties, default shape
// names, fills, effect lists, custom geometry and text warps; the text-box chain table; and the
// rewrites that bring carried drawing markup to an object's current size and rotation. None of
// these fails or rejects a value: numbers out of range are clamped.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing/freeform.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/model/inline_object.hpp"
#include "docx/common/container.hpp"
#include "docx/write/part_rels.hpp"

namespace quirewell::docx::write {

// Our own extension on a drawing canvas that keeps its rotation and flips.
inline constexpr std::string_view canvas_xfrm_ext = "urn:quirewell:canvas-xfrm";

// ---- text-box chains ----
// (chain number from 1, position in the chain from 0) of every text-box part id of the chains;
// a later mention of an id replaces an earlier one.
using ChainNumbers = std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>;
ChainNumbers text_box_chain_numbers(const std::vector<std::vector<std::uint32_t>>& chains);

// ---- units ----
// A length in points as EMU text after limiting it to [lo, hi] (not-a-number as 0).
std::string emu_in(float points, float lo, float hi);
// A rotation in degrees brought into [0, 360); not finite, or outside after the reduction, 0.
float norm_degrees(float degrees);

// ---- DrawingML helpers ----
// "rot" (60,000ths of a degree, left out when it comes to 0), "flipH"="1", "flipV"="1".
Attrs spin_attrs(float angle, bool flip_h, bool flip_v);
// "a:xfrm" with "a:off" (x, y) and "a:ext" (cx, cy), all in points.
void xfrm(W& w, float angle, bool flip_h, bool flip_v, float x, float y, float cx, float cy);
// An empty "a:xfrm" with only the rotation and flips.
void xfrm_spin_only(W& w, float angle, bool flip_h, bool flip_v);
// "a:solidFill" of the colour, or "a:noFill".
void solid_fill(W& w, const std::optional<doc::props::Rgb>& color);
// "a:gradFill" of a gradient: its stops (colour with its opacity), then "a:lin" with the angle
// when one is given, or "a:path" with its focus rectangle.
void gradient_fill(W& w, const doc::fill::Gradient& gradient);
// One non-visual properties element ("wp:docPr", "pic:cNvPr", "wps:cNvPr"), with the decorative
// flag in its extension list when the alternative text says so.
void nv_props(W& w, std::string_view element, std::string_view id, std::string_view name, std::string_view descr,
              const doc::para::AltText& alt, bool hidden);
// "Shape 4", or for an ink stroke "Ink Pen 4 #2".
std::string shape_name(doc::para::ShapeKind kind, const doc::freeform::Freeform* freeform, std::string_view id);
// "a:effectLst" of the effects, or nothing when none draws.
void effect_list(W& w, const doc::effects::ShapeEffects& effects);
// "a:custGeom" of a free-form drawing shown in a w × h box.
void cust_geom(W& w, const doc::freeform::Freeform& freeform, float width, float height);
// "a:prstTxWarp" of a text warp.
void text_warp(W& w, const doc::wordart::TextWarp& warp);

namespace wordart {
// "w14:srgbClr" of a text-effect colour, with "w14:alpha" holding the transparency when above 0.
void color(W& w, const doc::props::Rgb& rgb, float transparency);
}  // namespace wordart

// ---- carried drawing markup ----
// Replaces the "rot", "flipH" and "flipV" attributes of an element by those of the angle and flips.
void replace_spin(El& el, float angle, bool flip_h, bool flip_v);

// ---- graphic frames ----
class Writer;
// The markup of a chart, diagram, ink or carried drawing, or nothing when none can be produced;
// parts it needs are added to the package and related from `rels`.
std::optional<El> graphic_tree(Writer& wr, const doc::para::obj::Graphic& g, PartRels& rels);
// Frames a graphic's markup in a run: plainly, as alternate content with both branches framed,
// or, for ink held as a content part, unframed.
void write_graphic_tree(Writer& wr, W& w, const doc::para::obj::Graphic& g, El tree,
                        const doc::props::CharProps& props);

}  // namespace quirewell::docx::write
