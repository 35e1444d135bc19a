// Pictures of the document's media: metafiles as vector content (paths, images and text, each
// inside its clip area), grey and RGB JPEG files as stored, other raster pictures as RGBA images
// compressed as they are decoded; a picture that cannot be read becomes a light grey box. Each
// media name is read at most once a pass.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "doc/drawing/graphic.hpp"
#include "pdf/exporter.hpp"
#include "picture/picture.hpp"

namespace quirewell::pdf {

namespace {

// Reads without a bounds check: the caller makes sure that at + 3 lies inside the data.
uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Decides from the leading bytes alone whether picture() tries the metafile parser. Each size test
// stands before the reads it covers: the value at 40 needs 44 bytes, the one at 4 needs 6.
bool metafile_signature(const std::vector<uint8_t>& b) {
    if (b.size() < 4) return false;
    if (le32(b, 0) == 1 && b.size() >= 44 && le32(b, 40) == 0x464D4520) return true;
    if (le32(b, 0) == 0x9AC6CDD7) return true;
    return b.size() >= 6 && (le16(b, 0) == 1 || le16(b, 0) == 2) && le16(b, 2) == 9 &&
           (le16(b, 4) == 0x0100 || le16(b, 4) == 0x0300);
}

// The lowest byte is red, then green, then blue, with alpha on top: 0x80FF0000 is blue at an alpha
// of 128/255, about 0.5.
writer::Rgb rgb_of(metafile::Colour c) { return {uint8_t(c & 0xFF), uint8_t(c >> 8 & 0xFF), uint8_t(c >> 16 & 0xFF)}; }
float alpha_of(metafile::Colour c) { return std::min(float(c >> 24) / 255.0f, 1.0f); }

// Zero, subnormal numbers, NaN and the infinities are all refused, as well as negative values.
bool positive_normal(float v) { return std::isnormal(v) && v > 0; }

// Prepares a parsed metafile for drawing: bitmaps become writer images and texts are shaped once.
// The bitmaps and texts lists run parallel to the picture's items, so a placed item finds its
// resource by its item index.
std::shared_ptr<const Vector> make_vector(metafile::Picture pic) {
    auto v = std::make_shared<Vector>();
    v->texts.resize(pic.items.size());
    for (std::size_t i = 0; i < pic.items.size(); ++i) {
        auto& item = pic.items[i];
        std::shared_ptr<writer::Image> img;
        if (auto* b = std::get_if<metafile::BitmapItem>(&item)) {
            // The pixels are moved out of the item, so the picture kept in the result does not
            // hold them a second time.
            std::vector<uint8_t> px = std::move(b->rgba);
            b->rgba.clear();
            // The byte count has to match exactly, 24 for a 2 by 3 bitmap. The product is widened
            // to size_t first, as 30000 * 30000 * 4 does not fit in 32 bits.
            if (b->width >= 1 && b->width <= 30000 && b->height >= 1 && b->height <= 30000 &&
                px.size() == std::size_t(b->width) * b->height * 4)
                img = writer::Image::from_rgba(b->width, b->height, std::move(px));
        } else if (const auto* t = std::get_if<metafile::TextItem>(&item)) {
            if (auto shaped = layout::display::shape_picture_text(t->text, t->face, t->weight >= 600, t->italic);
                !shaped.runs.empty())
                v->texts[i] = std::make_shared<const layout::display::PictureText>(std::move(shaped));
        }
        // Pushed for every item, null for those without a usable bitmap; otherwise the later
        // indices would shift.
        v->bitmaps.push_back(std::move(img));
    }
    v->picture = std::move(pic);
    return v;
}

// Placed path elements into a path builder.
void add_ops(writer::PathBuilder& b, const std::vector<metafile::geom::Op>& ops) {
    for (const auto& op : ops) {
        using K = metafile::geom::Op::Kind;
        switch (op.kind) {
        case K::Move:
            b.move_to(float(op.p[0].first), float(op.p[0].second));
            break;
        case K::Line:
            b.line_to(float(op.p[0].first), float(op.p[0].second));
            break;
        case K::Cubic:
            b.cubic_to(float(op.p[0].first), float(op.p[0].second), float(op.p[1].first), float(op.p[1].second),
                       float(op.p[2].first), float(op.p[2].second));
            break;
        case K::Close:
            b.close();
            break;
        }
    }
}

// The text range each glyph shows: from its character to the next character a glyph begins
// (a ligature covers all the characters it joins).
std::vector<ByteRange> glyph_ranges(const layout::display::PictureText& shaped) {
    // Collects the starts over all runs first, since the next character in the text may belong to
    // a glyph of another run or one placed earlier.
    std::vector<std::uint32_t> starts;
    for (const auto& run : shaped.runs)
        for (const auto& g : run.glyphs) starts.push_back(g.ch);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const std::uint32_t n = shaped.chars();
    std::vector<ByteRange> out;
    for (const auto& run : shaped.runs)
        for (const auto& g : run.glyphs) {
            // In "office" with an "ffi" ligature the starts are 0, 1, 4, 5: the ligature at 1
            // covers characters 1 to 4, and the last glyph runs to the end at 6. Glyphs that share
            // a character get the same range.
            const auto next = std::upper_bound(starts.begin(), starts.end(), g.ch);
            const std::uint32_t a = std::min(g.ch, n), b = next == starts.end() ? n : std::min(*next, n);
            out.push_back({shaped.offsets[a], shaped.offsets[b]});
        }
    return out;
}

}  // namespace

// Lays out the shaped text as one flat glyph list, then hands it to glyphs() run by run inside the
// layout's own frame, and last fills the line rectangles in the text colour.
void Exporter::picture_text(writer::Surface& s, const layout::display::PictureText& shaped,
                            const metafile::TextItem& item, const metafile::PlacedText& placed) {
    std::vector<metafile::TextGlyph> flat;
    for (const auto& run : shaped.runs)
        for (const auto& g : run.glyphs) flat.push_back({g.ch, g.adv, g.dx, g.dy});
    const auto laid = metafile::lay_out_text(item, placed, flat, shaped.chars(), shaped.ascent, shaped.descent);
    if (!laid) return;
    const auto& f = laid->frame;
    const writer::Transform frame{float(f[0]), float(f[1]), float(f[2]), float(f[3]), float(f[4]), float(f[5])};
    // Checked before the push, so that leaving here keeps the surface's stack balanced.
    for (float v : {frame.sx, frame.ky, frame.kx, frame.sy, frame.tx, frame.ty})
        if (!std::isfinite(v)) return;
    const auto ranges = glyph_ranges(shaped);
    s.push_transform(frame);
    // Counts glyphs across all runs, in the same order in which the flat list and the ranges were
    // built.
    std::size_t k = 0;
    for (const auto& r : shaped.runs) {
        Run run;
        run.face = r.face;
        for (const auto& g : r.glyphs) {
            run.glyphs.push_back({g.id, float(laid->at[k][0]), float(laid->at[k][1])});
            run.clusters.push_back(ranges[k]);
            ++k;
        }
        run.size = float(laid->em);
        run.colour = rgb_of(item.colour);
        run.bold = r.bold;
        run.italic = r.italic;
        // Every run carries the whole text, because its cluster ranges are byte offsets into the
        // whole and not into the run's own part.
        run.text = shaped.text;
        glyphs(s, run);
    }
    if (!laid->lines.empty()) {
        writer::PathBuilder b;
        for (const auto& l : laid->lines) {
            b.move_to(float(l[0]), float(l[1]));
            b.line_to(float(l[2]), float(l[1]));
            b.line_to(float(l[2]), float(l[3]));
            b.line_to(float(l[0]), float(l[3]));
            b.close();
        }
        if (auto path = b.finish()) {
            s.set_stroke(std::nullopt);
            s.set_fill(writer::Fill{rgb_of(item.colour), 1, writer::FillRule::nonZero});
            s.draw_path(*path);
            s.set_fill(std::nullopt);
        }
    }
    s.pop();
}

// Draws the placed items in order inside the target clip, each within its own clip area. Every
// push is matched by a pop: an item that is skipped is skipped before enter_clip, and the outer
// clip and opacity group come off last.
void Exporter::vector_picture(writer::Surface& s, const Vector& v, const Rect& r, const writer::Path& clip,
                              std::array<float, 4> crop, float opacity) {
    // The group is made only below 0.999; NaN fails that comparison and so draws without one.
    const bool group = opacity < 0.999f && !std::isnan(opacity);
    if (group) s.push_opacity(unit_opacity(opacity));
    s.push_clip(clip, writer::FillRule::nonZero);
    const std::array<double, 4> target{double(r.x), double(r.y), double(r.x) + r.w, double(r.y) + r.h};
    auto placed = v.picture.place(target, crop);
    // Clip areas of the picture as paths, made when an item first needs one (unclipped, a bitmap
    // cut to a star by its clip area was drawn as its whole square).
    std::vector<std::vector<std::pair<std::optional<writer::Path>, writer::FillRule>>> clips;
    bool clips_made = false;
    // Pushes the clip paths of one area and returns how many, for leave_clip to pop. Index 0 means
    // no clip; the others count from 1, so index 3 reads clips[2].
    auto enter_clip = [&](std::uint32_t index) -> std::size_t {
        if (index == 0) return 0;
        if (!clips_made) {
            clips_made = true;
            for (const auto& area : v.picture.place_clips(target, crop)) {
                auto& paths = clips.emplace_back();
                for (const auto& cp : area) {
                    writer::PathBuilder b;
                    // Outside a path: the picture's rectangle with the path cut out of it.
                    if (cp.outside) {
                        b.move_to(float(target[0]), float(target[1]));
                        b.line_to(float(target[2]), float(target[1]));
                        b.line_to(float(target[2]), float(target[3]));
                        b.line_to(float(target[0]), float(target[3]));
                        b.close();
                    }
                    add_ops(b, cp.path);
                    // With the rectangle added, even-odd filling turns the path's inside into a
                    // hole; the non-zero rule could fill it, depending on the path's direction.
                    paths.emplace_back(
                        b.finish(), cp.even_odd || cp.outside ? writer::FillRule::evenOdd : writer::FillRule::nonZero);
                }
            }
        }
        if (index > clips.size()) return 0;
        std::size_t pushed = 0;
        for (const auto& [path, rule] : clips[index - 1]) {
            // A clip path that draws nothing leaves nothing visible.
            static const writer::Path empty = [] {
                writer::PathBuilder b;
                b.move_to(0, 0);
                b.line_to(0, 0);
                b.line_to(0, 0);
                b.close();
                return *b.finish();
            }();
            // Clips pushed one on another intersect, so what stays visible lies inside every path
            // of the area.
            s.push_clip(path ? *path : empty, rule);
            ++pushed;
        }
        return pushed;
    };
    auto leave_clip = [&](std::size_t pushed) {
        for (std::size_t i = 0; i < pushed; ++i) s.pop();
    };
    for (const auto& item : placed) {
        if (const auto* im = std::get_if<metafile::PlacedImage>(&item)) {
            // Null here means a bitmap that make_vector refused; the rest of the picture is still
            // drawn.
            if (im->item >= v.bitmaps.size() || !v.bitmaps[im->item]) continue;
            const auto& [x0, y0, x1, y1] = im->rect;
            float w = float(x1 - x0), h = float(y1 - y0);
            if (!positive_normal(w) || !positive_normal(h)) continue;
            const std::size_t pushed = enter_clip(im->clip);
            s.push_transform(writer::Transform::translate(float(x0), float(y0)));
            s.draw_image(v.bitmaps[im->item], w, h);
            s.pop();
            leave_clip(pushed);
            continue;
        }
        if (const auto* pt = std::get_if<metafile::PlacedText>(&item)) {
            if (pt->item >= v.texts.size() || !v.texts[pt->item]) continue;
            const std::size_t pushed = enter_clip(pt->clip);
            // The std::get cannot fail: make_vector fills a text slot only where the item at that
            // index is a TextItem.
            picture_text(s, *v.texts[pt->item], std::get<metafile::TextItem>(v.picture.items[pt->item]), *pt);
            leave_clip(pushed);
            continue;
        }
        // Whatever is neither image nor text has to be a path, or std::get throws.
        const auto& p = std::get<metafile::PlacedPath>(item);
        writer::PathBuilder b;
        add_ops(b, p.path);
        auto path = b.finish();
        if (!path) continue;
        const std::size_t pushed = enter_clip(p.clip);
        if (p.fill)
            s.set_fill(writer::Fill{rgb_of(p.fill_colour), alpha_of(p.fill_colour),
                                    p.even_odd ? writer::FillRule::evenOdd : writer::FillRule::nonZero});
        else
            s.set_fill(std::nullopt);
        // Thin strokes are widened to 0.25, which also gives a stroke of width 0 a visible line.
        if (p.stroke)
            s.set_stroke(writer::Stroke{rgb_of(p.stroke->colour), std::max(float(p.stroke->width), 0.25f), 10,
                                        writer::LineCap::round, writer::LineJoin::round, alpha_of(p.stroke->colour),
                                        std::nullopt});
        else
            s.set_stroke(std::nullopt);
        s.draw_path(*path);
        s.set_fill(std::nullopt);
        s.set_stroke(std::nullopt);
        leave_clip(pushed);
    }
    s.set_fill(std::nullopt);
    s.set_stroke(std::nullopt);
    s.pop();
    if (group) s.pop();
}

// Tries the media as a metafile, then as a raster image, and falls back to the grey box. Both
// results are cached by media name, and only the placement, crop and opacity differ from call to
// call.
void Exporter::picture(writer::Surface& s, const Rect& rect, const std::string& media, std::array<float, 4> crop,
                       float opacity) {
    auto clip = rect_path(rect);
    if (!clip) return;
    auto found = doc.media.find(media);
    const doc::Bytes* bytes = found == doc.media.end() ? nullptr : &found->second;

    if (bytes && metafile_signature(**bytes)) {
        auto it = vectors.find(media);
        if (it == vectors.end()) {
            auto pic = metafile::parse(**bytes);
            std::shared_ptr<const Vector> v;
            if (pic && std::isfinite(pic->size[0]) && std::isfinite(pic->size[1]) && pic->size[0] > 0 &&
                pic->size[1] > 0)
                v = make_vector(std::move(*pic));
            else
                QW_LOG_WARN(kLogTarget, "PDF: metafile `{}` could not be read", media);
            // A failed parse is stored as null too, so later uses neither parse nor warn again. A
            // null entry falls through to the raster path below.
            it = vectors.emplace(media, v).first;
        }
        if (it->second) {
            vector_picture(s, *it->second, rect, *clip, crop, opacity);
            return;
        }
    }

    auto it = images.find(media);
    if (it == images.end()) {
        std::shared_ptr<writer::Image> img;
        if (bytes) {
            const auto& b = **bytes;
            picture::Limits limits;
            limits.max_side = 30000;
            limits.max_bytes = 0x20000000;
            auto in_range = [](uint32_t w, uint32_t h) { return w >= 1 && w <= 30000 && h >= 1 && h <= 30000; };
            // A JPEG that decodes to 8-bit grey or RGB goes in as stored; any other picture as pixels.
            if (picture::format(b) == picture::Format::jpeg)
                if (const auto check = picture::check_jpeg(b, limits);
                    check && in_range(check->width, check->height) && check->precision == 8 &&
                    (check->components == 1 || check->components == 3))
                    img = writer::Image::from_jpeg(*bytes, true);
            // Rows go into the image as they are decoded, so that a picture is not held whole
            // (a PNG is never held at all), however many the document has. Exporting a picture
            // of 11,500 × 11,500 pixels peaks at 46 MiB so (4 of them: 64 MiB); as RGBA pixels
            // the one picture alone would take 504 MiB.
            if (!img) {
                // Created by the size callback, which has to come before the first row because the
                // row callback dereferences it. A size out of range returns false and leaves it
                // empty.
                std::optional<writer::ImageRows> rows;
                if (picture::decode_rows(
                        b, limits,
                        [&](uint32_t w, uint32_t h) {
                            if (!in_range(w, h)) return false;
                            rows.emplace(w, h);
                            return true;
                        },
                        [&](const uint8_t* row) {
                            rows->row(row);
                            return true;
                        }))
                    img = rows->finish();
            }
        }
        if (!img) QW_LOG_WARN(kLogTarget, "PDF: picture `{}` could not be decoded", media);
        // Failures are stored as null as well, so a broken picture used on many pages is decoded
        // and logged once.
        it = images.emplace(media, img).first;
    }
    if (!it->second) {
        s.set_stroke(std::nullopt);
        s.set_fill(writer::Fill{writer::Rgb{208, 208, 208}, 1, writer::FillRule::nonZero});
        s.draw_path(*clip);
        s.set_fill(std::nullopt);
        return;
    }
    // A crop share that is not finite counts as 0, and negative ones, which would add a margin,
    // are raised to 0.
    auto c = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 0.95f) : 0.0f; };
    const float l = c(crop[0]), t = c(crop[1]), r = c(crop[2]), bt = c(crop[3]);
    // Opposite crops can add up to more than the whole: 0.9 on both sides would leave -0.8, so at
    // least 0.05 stays visible and the division below holds.
    const float fx = std::max(1 - l - r, 0.05f), fy = std::max(1 - t - bt, 0.05f);
    // Size of the uncropped picture, chosen so that its visible part fills the rectangle: a width
    // of 100 with 0.25 cropped on both sides gives 200.
    const float W = std::max(rect.w / fx, 0.01f), H = std::max(rect.h / fy, 0.01f);
    if (!positive_normal(W) || !positive_normal(H)) return;
    const bool group = opacity < 0.999f && !std::isnan(opacity);
    if (group) s.push_opacity(unit_opacity(opacity));
    s.push_clip(*clip, writer::FillRule::nonZero);
    // Shifts the full picture so that its visible part starts at the rectangle's corner, 50 to the
    // left in that example; the clip hides the rest.
    s.push_transform(writer::Transform::translate(rect.x - l * W, rect.y - t * H));
    s.draw_image(it->second, W, H);
    // Pops run in reverse: the shift, then the clip, then the opacity group if one was pushed.
    s.pop();
    s.pop();
    if (group) s.pop();
}

}  // namespace quirewell::pdf
