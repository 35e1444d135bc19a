// Pictures: a picture standing in a run, and the "pic:pic" element shared with group members.
#include <algorithm>
#include <cmath>

#include "docx/common/names.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace obj = doc::para::obj;

namespace {

// Turns a fraction of the picture's side into thousandths of a percent: 0.25 gives 25000. Values
// outside 0 to 1 are clamped, and non-finite ones mean no crop.
std::string crop_value(float fraction) {
    float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    return std::to_string(std::lround(f * 100000.0f));
}

}  // namespace

void Writer::picture_object(W& w, const obj::Image& image, const doc::props::CharProps& props, PartRels& rels) {
    // An embedded object that the picture previews is written by the embedded-object writer;
    // until it can rebuild one, the preview is written as a plain picture.
    auto file = media_files.find(image.media);
    // Checked before anything is opened, so a picture without its media leaves neither an empty
    // run nor a revision wrapper.
    if (file == media_files.end()) return;
    rev_open(w, props);
    w.open("w:r");
    rpr(w, props);
    w.open("w:drawing");
    std::string id = next_docpr();
    drawing_open(w, image.float_, id, "Picture " + id, image.w, image.h, image.alt);
    w.empty("wp:cNvGraphicFramePr");
    w.open("a:graphic").open("a:graphicData", {{"uri", names::uri_picture}});
    // The surrounding frame places the picture, so its own offset is zero; group members pass
    // their position in the group instead.
    pic(w, doc::para::InlineObject(image), file->second, rels, 0, 0);
    w.close("a:graphicData").close("a:graphic");
    // The closing name follows the same wrap test as frame_end and must match the element
    // drawing_open started.
    w.close(image.float_.wrap != doc::para::Wrap::inline_ ? "wp:anchor" : "wp:inline");
    w.close("w:drawing").close("w:r");
    rev_close(w, props);
}

void Writer::pic(W& w, const doc::para::InlineObject& o, std::string_view file_name, PartRels& rels, float x, float y) {
    const auto* image = o.as<obj::Image>();
    if (!image) return;
    // Each written picture asks for its relationship here, and its media is marked as used, so
    // callers only have to look up the file name.
    std::string rid = rels.add(names::rel_image, "media/" + std::string(file_name));
    used_media.insert(image->media);
    const doc::para::Float& f = image->float_;
    w.open("pic:pic").open("pic:nvPicPr");
    nv_props(w, "pic:cNvPr", "0", file_name, image->alt, f.alt, f.hidden);
    w.open("pic:cNvPicPr").empty("a:picLocks", {{"noChangeAspect", "1"}, {"noChangeArrowheads", "1"}});
    w.close("pic:cNvPicPr").close("pic:nvPicPr");
    w.open("pic:blipFill");
    w.empty("a:blip", {{"r:embed", rid}});
    const auto& c = image->crop;
    // One cropped side is enough to write all four. Negative and NaN values do not count as a
    // crop, and crop_value turns them into 0.
    if (std::any_of(c.begin(), c.end(), [](float v) { return v > 0; }))
        w.empty("a:srcRect",
                {{"l", crop_value(c[0])}, {"t", crop_value(c[1])}, {"r", crop_value(c[2])}, {"b", crop_value(c[3])}});
    w.open("a:stretch").empty("a:fillRect").close("a:stretch");
    w.close("pic:blipFill");
    w.open("pic:spPr", {{"bwMode", "auto"}});
    // The rotation and flips go on the picture itself, with the angle brought into [0, 360) first.
    xfrm(w, norm_degrees(f.rot), f.flipH, f.flipV, x, y, image->w, image->h);
    w.open("a:prstGeom", {{"prst", "rect"}}).empty("a:avLst").close("a:prstGeom");
    w.close("pic:spPr").close("pic:pic");
}

}  // namespace quirewell::docx::write
