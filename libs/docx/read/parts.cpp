// The page background of the main part.
#include "docx/common/names.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

// Colour and picture are read independently: a `w:color` that does not parse leaves the page
// colour as it was and the fill is still looked at, while a picture step that fails returns with
// the colour kept.
void Reader::read_background(const El& root) {
    const El* bg = root.child("w:background");
    if (!bg) return;
    if (auto c = bg->attr("w:color"))
        if (auto rgb = doc::props::Rgb::parse(*c)) doc.settings.pageColor = rgb;
    const El* vbg = bg->child("v:background");
    const El* fill = vbg ? vbg->child("v:fill") : nullptr;
    if (!fill) return;
    auto id = fill->attr("r:id");
    // The first attribute present decides; an id that then resolves to nothing is not retried
    // under the next name.
    if (!id) id = fill->attr("r:embed");
    if (!id) id = fill->attr("o:relid");
    if (!id) return;
    // Only a picture part can be the page's picture.
    const zip::Rel* rel = main_rels.by_id(*id);
    if (!rel || !rel_is(rel->kind, names::rel_image)) return;
    auto media = media_for(main_rels, *id);
    if (!media) return;
    doc.settings.pagePicture = doc::PagePicture{*media, story::cut_chars(fill->attr("type").value_or(""), 32),
                                                story::cut_chars(fill->attr("o:title").value_or(""), 255)};
}

}  // namespace quirewell::docx::read
