/*
 * Draws the File view's Print page, with the settings in a column on the left and a preview of one
 * page on the right, both from the same layout of the document. Each frame, show asks print_layout
 * for a layout that fits the session's edit generation; a long document is laid out by a worker
 * thread, and an empty layout stands in until it is done. Both halves share the context's
 * PrintSettings: the column edits the range and copies, the preview moves its page and zoom, and
 * params turns the print choices into the JSON that planning and printing take. The layout and the
 * preview texture outlive the frame in the widget memory, each with the generation it was made
 * from.
 */
#include "interface/file_view/print_page.hpp"
#include "interface/file_view/print_page_internal.hpp"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>
#include <span>
#include <thread>
#include <utility>

#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "engine/print/print.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/pdf_export.hpp"
#include "interface/file_view/pdf_export_internal.hpp"
#include "interface/file_view/printing.hpp"
#include "interface/file_view/state.hpp"
#include "interface/host.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/services.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"

namespace quirewell::interface::print_page {

using detail::preview_image;
using detail::preview_scale;
using detail::PreviewImage;
using detail::PreviewKey;
using detail::PreviewTexture;
using detail::PrintLayout;
using detail::stepped_zoom;
using detail::zoom_slider_width;

using Json = nlohmann::json;

namespace {

using Options = std::span<const std::pair<const char*, const char*>>;

// The first text is the key kept in PrintSettings and written by params, so it stays untranslated;
// the second is the label, translated when drawn.
constexpr std::pair<const char*, const char*> kRanges[] = {
    {"all", "All pages"}, {"current", "Current page"}, {"selection", "Selected pages"}, {"custom", "Custom range"}};
constexpr std::pair<const char*, const char*> kParities[] = {
    {"all", "All pages in the range"}, {"odd", "Odd pages only"}, {"even", "Even pages only"}};
// Here the label comes first and the format name second, the reverse of the two tables above. The
// format goes to export_dialog and into the button's id, so it has to differ from row to row.
constexpr std::pair<const char*, const char*> kExports[] = {
    {"PDF document (*.pdf)", "pdf"},
    {"Dore document (*.docx)", "docx"},
    {"Dore XML Document (*.xml)", "xml"},
    {"Dore 2003 XML Document (*.xml)", "wordml2003"},
    {"OpenDocument Text (*.odt)", "odt"},
    {"Rich Text Format (*.rtf)", "rtf"},
    {"Web page (*.html)", "html"},
    {"Markdown (*.md)", "md"},
    {"LaTeX (*.tex)", "tex"},
    {"Plain text (*.txt)", "txt"},
    {"Page image (*.png)", "png"},
};
// At zoom 1 a page 612 points wide is drawn 816 wide. The preview divides its scale by this to get
// back the zoom it shows.
constexpr float kZoomUnit = 4.0f / 3.0f;  // screen points per page point at 100 %
// The narrowest an interactive control is drawn; the zoom slider leaves room for two of them.
constexpr float kMinControlWidth = 40;
// The toolkit reports no largest texture side; this is what the OpenGL 3 back end takes.
constexpr uint32_t kMaxTextureSide = 16384;

ImU32 col(const theme::Rgba& c) { return c.packed(); }
ImVec4 vec(const theme::Rgba& c) { return ImGui::ColorConvertU32ToFloat4(c.packed()); }

// A combo box 260 points wide over (key, label) options; true when another key was picked.
bool choice(const char* id, std::string& value, Options options) {
    // Stays empty when the value matches no key, and the combo box then shows no text.
    std::string shown;
    for (const auto& [key, label] : options)
        if (value == key) shown = i18n::t(label);
    bool changed = false;
    ImGui::SetNextItemWidth(260);
    if (widgets::combo_begin(id, shown.c_str())) {
        for (const auto& [key, label] : options) {
            const bool selected = value == key;
            // The key after "##" is part of the widget's id but not of its text, so options stay
            // apart even if two translations read the same. Picking the option already chosen is
            // no change, which matters to callers that reset something on true.
            if (widgets::selectable((i18n::t(label) + "##" + key).c_str(), selected) && !selected) {
                value = key;
                changed = true;
            }
        }
        widgets::combo_end();
    }
    return changed;
}

bool big_button(const std::string& label, bool enabled) {
    // BeginDisabled and EndDisabled have to pair up, so both test the same unchanged parameter.
    if (!enabled) ImGui::BeginDisabled();
    fonts::push(fonts::Family::medium, 13.5f);
    const bool clicked = widgets::button(label.c_str(), ImVec2(320, 34));
    fonts::pop();
    if (!enabled) ImGui::EndDisabled();
    return clicked && enabled;
}

void heading(const char* text) {
    fonts::push(fonts::Family::medium, 13.0f);
    ImGui::TextUnformatted(i18n::t(text).c_str());
    fonts::pop();
}

// A 26-point icon button; a disabled one never reports a click.
bool icon_button(const char* icon, const char* caption, bool enabled, const theme::Tokens& t) {
    const std::string label = i18n::t(caption);
    // Taken before the button, which moves the cursor on; the hover fill and the icon are painted
    // at this point afterwards.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    if (!enabled) ImGui::BeginDisabled();
    // The invisible button only takes the mouse. Its id is the untranslated caption, so it stays
    // the same in any language, but two of these in one window need different captions.
    const bool clicked = ImGui::InvisibleButton((std::string("##") + caption).c_str(), ImVec2(26, 26));
    a11y::note_item({.role = a11y::Role::button, .name = label});
    const bool hovered = enabled && ImGui::IsItemHovered();
    if (!enabled) ImGui::EndDisabled();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (hovered) {
        dl->AddRectFilled(p, ImVec2(p.x + 26, p.y + 26), col(t.hover), 3);
        widgets::tooltip("%s", label.c_str());
    }
    // An 18-point icon with 4 points on each side fills the 26-point square.
    icons::paint(dl, icons::IconRect{p.x + 4, p.y + 4, p.x + 4 + 18, p.y + 4 + 18}, icon,
                 enabled ? t.icon : t.text_disabled, t.accent);
    return clicked && enabled;
}

// The pages first and last are zero-based, and laid may have no pages. A spooler takes precedence
// over the system dialog; with neither there is no Print button, only the PDF and the export
// buttons.
void settings_column(file_view::FileViewContext& ctx, const layout::DocLayout& laid, std::size_t first,
                     std::size_t last, bool preparing) {
    const theme::Tokens& t = theme::Tokens::get();
    PrintSettings& s = ctx.ui.print_settings;
    const Services& services = ctx.print;
    const bool spooler = static_cast<bool>(services.submit_print);
    const bool dialog = !spooler && static_cast<bool>(services.print_dialog);
    const std::size_t count = laid.pages.size();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
    if (spooler) {
        if (services.discover_printers) printing::show(ctx);
        // The printer panel owns the count here. It is copied after the panel is drawn, so Print
        // and the collate box below work with this frame's value.
        s.copies = ctx.printers.copies;
    } else if (dialog) {
        ImGui::TextWrapped("%s", i18n::t("Send the document straight to the system print dialog, or save a copy in "
                                         "another format below.")
                                     .c_str());
        ImGui::PushStyleColor(ImGuiCol_Text, vec(t.text_muted));
        ImGui::TextWrapped(
            "%s", i18n::t("The printer, two-sided printing and pages per sheet are chosen in that dialog.").c_str());
        ImGui::PopStyleColor();
    } else {
        ImGui::TextWrapped("%s", i18n::t("Save a copy in another format. Printing goes through a PDF you can print "
                                         "from any viewer.")
                                     .c_str());
    }
    widgets::space(4);
    if ((spooler || dialog) && big_button(i18n::t("Print") + "##print_button", printing::can_submit(ctx)))
        (void)printing::start(ctx, s.params());  // the outcome shows under the panel
    if (big_button(i18n::t("Save these pages as PDF…") + "##print_pdf", true)) ctx.print_pdf_dialog();
    // How far a PDF export has come, and then its outcome: the File view hides the status bar.
    pdf_export::show_progress(ctx);
    widgets::space(6);
    // The copies row: the count, held to 1 to 999, then, from two copies on (as the count stands
    // after this frame's edit), whether they are collated. With a spooler the count is set in
    // the printer panel, and the check box waits while a job is being submitted.
    if (!spooler) {
        heading("Copies");
        dialogs::count_field("##print_copies", s.copies, 1, 999, 90);
        dialogs::mark_item("print.copies");
        s.copies = std::clamp<uint32_t>(s.copies, 1, 999);
    }
    if (s.copies >= 2) {
        if (!spooler) ImGui::SameLine();
        const bool waiting = spooler && ctx.printers.job != nullptr;
        // Called with the flag rather than behind a condition, so that EndDisabled below can run
        // unconditionally.
        ImGui::BeginDisabled(waiting);
        widgets::check(i18n::t("Collate copies").c_str(), &s.collate);
        ImGui::EndDisabled();
        dialogs::mark_item("print.collate", !waiting);
    }
    heading("Pages");
    a11y::label_next(i18n::t("Pages"));  // the range box is known by its heading
    // A newly picked range also moves the preview: to the first page for "all", otherwise to the
    // first of the current pages. Without pages the index is 0.
    if (choice("##print_range", s.range, kRanges))
        s.preview_page = s.range == "all" ? 0 : std::min(first, count ? count - 1 : 0);
    if (s.range == "custom") {
        ImGui::SetNextItemWidth(260);
        // Room for the most characters of four bytes each; the text is held to that many characters.
        s.pages = std::string(base::utf8::first_chars(s.pages, engine::print::kMaxRangeChars));
        // The copy below adds no terminator. The buffer starts as zeros and has one byte more than
        // the longest text can fill, so the text still ends in a zero.
        char buffer[engine::print::kMaxRangeChars * 4 + 1] = {};
        s.pages.copy(buffer, s.pages.size());
        if (widgets::text_field_hint("##print_pages", i18n::t("Pages like 1-3, 5").c_str(), buffer, sizeof buffer))
            s.pages = std::string(base::utf8::first_chars(buffer, engine::print::kMaxRangeChars));
    }
    choice("##print_parity", s.parity, kParities);
    // Planned after the range, pages and parity controls, so the count below already reflects this
    // frame's choices.
    auto plan = engine::print::plan(s.params(), count, first, last);
    // Each of the three branches pushes exactly one text colour, which the single pop after them
    // removes. Preparing is tested first because the plan was then made for a layout without
    // pages.
    if (preparing) {
        ImGui::PushStyleColor(ImGuiCol_Text, vec(t.text_muted));
        ImGui::TextUnformatted(i18n::t("Preparing preview…").c_str());
    } else if (plan) {
        ImGui::PushStyleColor(ImGuiCol_Text, vec(t.text_muted));
        ImGui::TextUnformatted(i18n::fmt(i18n::t("{count} of {total} pages will print"),
                                         {{"count", std::to_string(plan->chosen)}, {"total", std::to_string(count)}})
                                   .c_str());
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, vec(t.red));
        ImGui::TextWrapped("%s", plan.error().message().c_str());
    }
    ImGui::PopStyleColor();
    // The separator takes no height: 8 points above it come from the item spacing, 4 below it.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
    ImGui::Separator();
    ImGui::PopStyleVar();
    if (spooler || dialog) ImGui::TextUnformatted(i18n::t("Or save a copy in another format:").c_str());
    export_formats(ctx);
    ImGui::PopStyleVar();
}

// The preview image of the page the key names: the one kept for that key, else the page rendered
// anew (the image before it released); 0 when nothing is painted.
uint64_t preview_texture(file_view::FileViewContext& ctx, const layout::DocLayout& laid, const PreviewKey& key,
                         float page_w, float page_h, float shown_w) {
    // The texture kept may be 0, from a page that gave no image; it is returned as well, so that
    // page is not rendered again until the key changes.
    const std::optional<PreviewTexture> kept = memory::get<PreviewTexture>(detail::texture_id());
    if (kept && kept->key == key) return kept->texture;
    // Leaves before the kept image is touched: while a new layout is being made the old texture
    // stays, to be released when the next one replaces it.
    if (key.page >= laid.pages.size() || !ctx.host) return 0;
    const PreviewImage image = preview_image(page_w, page_h, shown_w, ctx.pixels_per_point(), kMaxTextureSide);
    const render::Affine view = render::Affine::scale(image.scale, image.scale);
    render::Rendered r = render::render_region(ctx.session.doc, laid.pages[key.page], image.width, image.height, view,
                                               render_options(PageView{}));
    uint64_t texture = 0;
    // Four bytes a pixel. A buffer of any other size makes no texture, and the caller leaves the
    // sheet white.
    if (r.data.size() == std::size_t(r.width) * r.height * 4) {
        previews::unpremultiply(r.data);  // the toolkit blends straight colours
        texture = ctx.host->create_texture(r.width, r.height, r.data.data());
        if (texture) ctx.host->name_texture(texture, "print_page_preview");
    }
    // One texture is kept at a time, so the former one goes before its record is overwritten.
    if (kept && kept->texture) ctx.host->destroy_texture(kept->texture);
    memory::set(detail::texture_id(), PreviewTexture{key, texture});
    return texture;
}

void preview(file_view::FileViewContext& ctx, const layout::DocLayout& laid, std::size_t count, bool preparing) {
    const theme::Tokens& t = theme::Tokens::get();
    PrintSettings& s = ctx.ui.print_settings;
    // False when there are no pages. A blank sheet of 612 by 792 is then drawn, and laid.pages is
    // not indexed.
    const bool valid = s.preview_page < count;
    const float page_w = valid ? std::max(1.0f, laid.pages[s.preview_page].w) : 612.0f;
    const float page_h = valid ? std::max(1.0f, laid.pages[s.preview_page].h) : 792.0f;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float space_w = std::max(120.0f, avail.x);
    // Leaves 34 points under the preview for the navigation row.
    const float space_h = std::max(120.0f, avail.y - 34);
    const float scale = preview_scale(s.zoom, space_w, space_h, page_w, page_h);
    const std::string label =
        i18n::fmt(i18n::t("Page {page} of {pages}"),
                  {{"page", std::to_string(s.preview_page + 1)}, {"pages", std::to_string(count)}});
    const float shown_w = page_w * scale, shown_h = page_h * scale;

    ImGui::BeginChild("print_preview", ImVec2(space_w, space_h), false, ImGuiWindowFlags_HorizontalScrollbar);
    const ImVec2 inner = ImGui::GetContentRegionAvail();
    // The page area is at least as large as the view, which centres a small page, and 20 points
    // larger than the page, which lets a big one scroll with a margin. A page shown 816 wide in a
    // view of 600 gets an area of 836 and starts 10 points in.
    const ImVec2 size(std::max(shown_w + 20, inner.x), std::max(shown_h + 20, inner.y));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("print_preview_page", size);
    a11y::note_item({.role = a11y::Role::image, .name = label});
    const ImVec2 p0(origin.x + (size.x - shown_w) * 0.5f, origin.y + (size.y - shown_h) * 0.5f);
    const ImVec2 p1(p0.x + shown_w, p0.y + shown_h);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(p0.x + 2, p0.y + 3), ImVec2(p1.x + 2, p1.y + 3), col(t.shadow));
    dl->AddRectFilled(p0, p1, IM_COL32(255, 255, 255, 255));
    dl->AddRect(p0, p1, col(t.border_strong));
    // The density is passed times 100 because the key keeps whole numbers: 1.25 becomes 125 and
    // stays distinct from 1.
    const PreviewKey key =
        detail::preview_key(ctx.session.edit_generation, s.preview_page, shown_w, ctx.pixels_per_point() * 100);
    if (const uint64_t texture = preview_texture(ctx, laid, key, page_w, page_h, shown_w))
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)), p0, p1);
    else if (preparing) {
        const std::string preparing = i18n::t("Preparing preview…");
        const ImVec2 text = ImGui::CalcTextSize(preparing.c_str());
        dl->AddText(ImVec2((p0.x + p1.x - text.x) * 0.5f, (p0.y + p1.y - text.y) * 0.5f), col(t.text_muted),
                    preparing.c_str());
    }
    ImGui::EndChild();

    // The navigation row.
    if (icon_button("chevronLeft", "Previous Page", s.preview_page > 0, t)) --s.preview_page;
    ImGui::SameLine();
    fonts::push(fonts::Family::proportional, 13.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label.c_str());
    fonts::pop();
    ImGui::SameLine();
    if (icon_button("chevronRight", "Next Page", s.preview_page + 1 < count, t)) ++s.preview_page;
    // The zoom as drawn, also when the page is fitted and s.zoom is empty, so the buttons and the
    // slider start from what is on the screen.
    const float z = scale / kZoomUnit;
    const std::string percent = std::to_string(static_cast<int>(std::lround(z * 100))) + "%";
    ImGui::SameLine();
    // The group is placed from the row's right edge leftwards: One Page, the percentage, Zoom In,
    // the slider where the row leaves room for it, then Zoom Out, so that it reads from left to
    // right as Zoom Out, slider, Zoom In, percentage, One Page.
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 row = ImGui::GetCursorScreenPos();
    float right = row.x + ImGui::GetContentRegionAvail().x;
    // Puts the next item at the right end of the room left, centred on the 26-point row, and moves
    // the edge past it and a gap. From an edge of 500 with a gap of 8, a button 26 wide starts at
    // 474 and the next item ends at 466.
    const auto place = [&](float width, float height) {
        right -= width;
        ImGui::SetCursorScreenPos(ImVec2(right, row.y + std::max(0.0f, (26 - height) / 2)));
        right -= gap;
    };
    place(26, 26);
    // Without a zoom of its own the page is fitted to the space again, by preview_scale.
    if (icon_button("onePage", "One Page", true, t)) s.zoom.reset();
    fonts::push(fonts::Family::proportional, 13.0f);
    const ImVec2 percent_size = ImGui::CalcTextSize(percent.c_str());
    place(percent_size.x, percent_size.y);
    ImGui::TextUnformatted(percent.c_str());
    fonts::pop();
    place(26, 26);
    if (icon_button("plus", "Zoom In", z < 5, t)) s.zoom = stepped_zoom(z, 1);
    if (const std::optional<float> slider_w = zoom_slider_width(right - row.x, kMinControlWidth)) {
        place(*slider_w, ImGui::GetFrameHeight());
        // The slider edits a copy, and only a move of it is written to s.zoom; otherwise drawing
        // the slider would end the fitting.
        float v = z;
        ImGui::SetNextItemWidth(*slider_w);
        if (widgets::slider("##print_zoom", &v, 0.1f, 5.0f, "", 0, a11y::noting() ? i18n::t("Zoom") : ""))
            s.zoom = std::clamp(v, 0.1f, 5.0f);
        if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t("Zoom").c_str());
    }
    place(26, 26);
    if (icon_button("minus", "Zoom Out", z > 0.1f, t)) s.zoom = stepped_zoom(z, -1);
}

}  // namespace

// The page text goes along only for the custom range, so text left from an earlier choice does not
// travel with another range. The preview's page and zoom are left out.
Json PrintSettings::params() const {
    Json p = Json::object();
    p["collate"] = collate;
    p["copies"] = copies;
    if (range == "custom") p["pages"] = pages;
    p["parity"] = parity;
    p["range"] = range;
    return p;
}

// Fixed ids, through which inspect finds the layout that print_layout stored.
ImGuiID detail::layout_id() { return memory::id("print_page_layout"); }
ImGuiID detail::texture_id() { return memory::id("print_page_texture"); }

uint32_t detail::whole_points(float v) {
    if (!(v > 0)) return 0;  // negative, and not a number
    // This is 2^32, the first value a uint32_t cannot hold, and converting it would be undefined.
    // Smaller values are cut, not rounded: 149.9 gives 149.
    if (v >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

// Widths of 430.2 and 430.9 give the same key, so resizing by a fraction of a point does not
// render the page again. An edit changes the generation and with it the key.
PreviewKey detail::preview_key(uint64_t generation, std::size_t page, float shown_width, float density_x100) {
    return {generation, page, whole_points(shown_width), whole_points(density_x100)};
}

PreviewImage detail::preview_image(float page_width, float page_height, float shown_width, float density,
                                   uint32_t max_texture) {
    page_width = std::max(1.0f, page_width);
    page_height = std::max(1.0f, page_height);
    // Pixels per page point. A page of 612 by 792 shown 459 wide at density 2 gets 1.5, an image
    // of 918 by 1188.
    double s = std::clamp(double(density) * shown_width / page_width, 0.05, 4.0);
    // Lowers the scale until the longer side fits the texture limit: a page 2000 high under a
    // limit of 1000 is held to 0.5.
    s = std::min(s, double(max_texture) / std::max(page_width, page_height));
    // Not a number passes through the clamp, and a texture limit of 0 gives a scale of 0; both
    // fall back to 1.
    if (!std::isnormal(s) || s <= 0) s = 1;
    // Rounds up, so a fraction of a pixel still gets a whole one, and a side is never 0.
    auto side = [](double v) { return static_cast<uint32_t>(std::clamp(std::ceil(v), 1.0, 16000.0)); };
    return {s, side(page_width * s), side(std::min(1'000'000.0f, page_height) * s)};
}

float detail::preview_scale(std::optional<float> zoom, float space_width, float space_height, float page_width,
                            float page_height) {
    // A chosen zoom ignores the space, and the preview scrolls if need be.
    if (zoom) return *zoom * kZoomUnit;
    // The tighter direction decides, less the 20 points of margin. A page of 612 by 792 in a space
    // of 632 by 614 would fit 1 by width and 0.75 by height, so it gets 0.75, shown as 56%. The
    // floor keeps the scale positive when the space is smaller than the margin. The page sides
    // must not be 0.
    return std::max(0.01f, std::min((space_width - 20) / page_width, (space_height - 20) / page_height));
}

std::optional<float> detail::zoom_slider_width(float left, float min_control) {
    // What remains after the 26-point Zoom Out button, two narrowest controls and 12 points. With
    // controls of 40, a room of 158 gives the least slider, 40, and from 228 on it stays at 110.
    const float w = left - 26 - 2 * min_control - 12;
    if (!(w >= 40)) return std::nullopt;
    return std::min(w, 110.0f);
}

float detail::stepped_zoom(float z, int direction) {
    // Rounded to tenths before the step, so a fitted zoom gets onto the round values: 0.47 counts
    // as 0.5 and goes to 0.6 or 0.4.
    const float rounded = std::round(z * 10) / 10;
    return std::clamp(rounded + 0.1f * direction, 0.1f, 5.0f);
}

void export_formats(file_view::FileViewContext& ctx) {
    for (const auto& [label, format] : kExports) {
        if (big_button(i18n::t(label) + "##export_" + format, true)) ctx.export_dialog(format);
        widgets::space(4);
    }
}

// A layout for print of a copy of the document, made on a thread of its own.
struct Relayout {
    // Taken along with the copy and handed back with the result, so the session can decide whether
    // the layout still fits its document.
    engine::Session::KeptPrintLayout stamp;
    // The worker reads this copy, so the open document can be edited meanwhile.
    std::shared_ptr<const doc::Document> doc;
    // Set by the worker after laid is written. The release there and the acquire in print_layout
    // make laid visible to the interface thread once this reads true.
    std::atomic<bool> done{false};
    std::shared_ptr<const layout::DocLayout> laid;  // readable once done
    std::jthread worker;                            // last: joined before the rest goes
};

namespace {

// The layout the page shows this frame: the one kept for the document as it is, else one made
// now; none while a long document is being laid out.
std::shared_ptr<const layout::DocLayout> print_layout(file_view::FileViewContext& ctx) {
    engine::Session& session = ctx.session;
    const uint64_t now = session.edit_generation;
    // The usual path: the document has not been edited since the layout was stored, and nothing is
    // laid out.
    if (const auto kept = memory::get<PrintLayout>(detail::layout_id()); kept && kept->generation == now)
        return kept->layout;
    const engine::LayoutService& le = session.services.layout;
    std::shared_ptr<const layout::DocLayout> laid;
    // Short documents are laid out within the frame, as are long ones when the layout service
    // lacks one of the two functions the worker calls.
    if (session.doc.body.size() < detail::kInFrameBlocks || !le.lay_out || !le.new_cache) {
        laid = session.export_layout_with(false);
    } else {
        // Laid out in the frame, a long document would hold the window still (5,228 pages: 1.5 s);
        // it is laid out on a thread of its own, the page saying so meanwhile.
        std::shared_ptr<Relayout>& running = ctx.state.print_relayout;
        if (running && running->done.load(std::memory_order_acquire)) {
            // Moving it out leaves the slot empty, so show no longer counts it as preparing and a
            // new one can start in this same frame. The thread is joined when this pointer goes,
            // with at most its repaint request left to run.
            const std::shared_ptr<Relayout> done = std::move(running);
            // Kept by the session as well, so that printing this very document takes it.
            if (session.keep_export_layout(done->stamp, done->laid)) laid = done->laid;
        }
        // A result the session refused leaves laid empty. A layout the session already holds is
        // tried before a thread is started.
        if (!laid) laid = session.held_export_layout(false);
        if (!laid) {
            // At most one worker runs. If the document is edited meanwhile, its layout is finished
            // first, and the next one starts from the document as it is then.
            if (!running) {  // one that was of an earlier document has ended: a new one starts
                auto relayout = std::make_shared<Relayout>();
                relayout->stamp = session.export_layout_stamp(false);
                relayout->doc = std::make_shared<const doc::Document>(session.doc);
                // The thread gets a bare pointer because the Relayout owns it and joins it before
                // the other fields go. With a shared pointer in the closure, the last reference
                // could be dropped on the thread itself, which cannot join itself.
                relayout->worker = std::jthread(
                    [r = relayout.get(), le, options = session.export_layout_options(false), host = ctx.host] {
                        if (auto paragraphs = le.new_cache()) r->laid = le.lay_out(*r->doc, *paragraphs, options);
                        // Set even when no layout was made, so the slot is always freed. The
                        // repaint is asked for afterwards, so that the frame it brings finds the
                        // flag set.
                        r->done.store(true, std::memory_order_release);
                        if (host) host->request_repaint();  // the preview shows at once
                    });
                running = std::move(relayout);
            }
            // Nothing is stored, so the next frame looks again.
            return nullptr;
        }
    }
    memory::set(detail::layout_id(), PrintLayout{now, laid});
    return laid;
}

}  // namespace

void show(file_view::FileViewContext& ctx) {
    engine::Session& session = ctx.session;
    // Has to run before print_relayout is read below, since it both starts and clears that worker.
    const std::shared_ptr<const layout::DocLayout> held = print_layout(ctx);
    // A worker begun for an earlier state may still run while a fitting layout is at hand, so the
    // notices below also require that there is none.
    const bool preparing = ctx.state.print_relayout != nullptr;
    if (preparing && ctx.host) ctx.host->request_repaint(100);
    // Static, so the reference below has an empty layout to bind to while none is held.
    static const layout::DocLayout kNone{};
    const layout::DocLayout& laid = held ? *held : kNone;
    const std::size_t count = laid.pages.size();
    auto [first, last] = count ? session.current_pages(laid) : std::pair<std::size_t, std::size_t>{0, 0};
    // Held to the layout's pages, because both are used as indexes into them.
    if (count) first = std::min(first, count - 1), last = std::min(last, count - 1);
    PrintSettings& s = ctx.ui.print_settings;
    // The document may have fewer pages than when this page was chosen.
    s.preview_page = std::min(s.preview_page, count ? count - 1 : 0);
    {
        // The left column, exactly 380 wide, scrolls its settings vertically.
        const widgets::FixedWidth column("print_column", 380);
        const float high = std::max(ImGui::GetContentRegionAvail().y, 64.0f);
        ImGui::BeginChild("print_settings", ImVec2(0, high), false);
        settings_column(ctx, laid, first, last, preparing && !held);
        ImGui::EndChild();
    }
    ImGui::SameLine(0, 24);
    // The group keeps the navigation row lined up under the preview; without it the row would
    // start at the window's left edge.
    ImGui::BeginGroup();
    preview(ctx, laid, count, preparing && !held);
    ImGui::EndGroup();
}

// Reports without laying anything out: null while no layout is kept and none is being made. With a
// layout of generation 7 and the session at 8, "current" is false and "generation" is 7.
Json inspect(const file_view::FileViewContext& ctx) {
    const std::optional<PrintLayout> kept = memory::get<PrintLayout>(detail::layout_id());
    const bool preparing = ctx.state.print_relayout != nullptr;
    if (!kept && !preparing) return nullptr;
    return Json{{"current", kept && kept->generation == ctx.session.edit_generation},
                {"generation", kept ? kept->generation : 0},
                {"pages", kept && kept->layout ? kept->layout->pages.size() : 0},
                {"preparing", preparing}};
}

}  // namespace quirewell::interface::print_page
