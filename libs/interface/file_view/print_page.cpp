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
#include "interface/chrome/i18n_internal.hpp"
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
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"

namespace quirewell::interface::print_page {

using detail::preview_image;
using detail::preview_scale;
using detail::PreviewImage;
using detail::stepped_zoom;
using detail::zoom_slider_width;

using Json = nlohmann::json;

namespace {

using Options = std::span<const std::pair<const char*, const char*>>;

constexpr std::pair<const char*, const char*> kRanges[] = {
    {"all", "All pages"}, {"current", "Current page"}, {"selection", "Selected pages"}, {"custom", "Custom range"}};
constexpr std::pair<const char*, const char*> kParities[] = {
    {"all", "All pages in the range"}, {"odd", "Odd pages only"}, {"even", "Even pages only"}};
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
constexpr float kZoomUnit = 4.0f / 3.0f;  // screen points per page point at 100 %
// The toolkit reports no largest texture side; this is what the OpenGL 3 back end takes.
constexpr uint32_t kMaxTextureSide = 16384;

ImU32 col(const theme::Rgba& c) { return c.packed(); }
ImVec4 vec(const theme::Rgba& c) { return ImGui::ColorConvertU32ToFloat4(c.packed()); }

// A combo box 260 points wide over (key, label) options; true when another key was picked.
bool choice(const char* id, std::string& value, Options options) {
    std::string shown;
    for (const auto& [key, label] : options)
        if (value == key) shown = i18n::t(label);
    bool changed = false;
    ImGui::SetNextItemWidth(260);
    if (widgets::combo_begin(id, shown.c_str())) {
        for (const auto& [key, label] : options) {
            const bool selected = value == key;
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
    const ImVec2 p = ImGui::GetCursorScreenPos();
    if (!enabled) ImGui::BeginDisabled();
    const bool clicked = ImGui::InvisibleButton((std::string("##") + caption).c_str(), ImVec2(26, 26));
    a11y::note_item({.role = a11y::Role::button, .name = label});
    const bool hovered = enabled && ImGui::IsItemHovered();
    if (!enabled) ImGui::EndDisabled();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (hovered) {
        dl->AddRectFilled(p, ImVec2(p.x + 26, p.y + 26), col(t.hover), 3);
        widgets::tooltip("%s", label.c_str());
    }
    icons::paint(dl, icons::IconRect{p.x + 4, p.y + 4, p.x + 4 + 18, p.y + 4 + 18}, icon,
                 enabled ? t.icon : t.text_disabled, t.accent);
    return clicked && enabled;
}

void settings_column(file_view::FileViewContext& ctx, const layout::DocLayout& laid, std::size_t first,
                     std::size_t last) {
    const theme::Tokens& t = theme::Tokens::get();
    PrintSettings& s = ctx.ui.print_settings;
    const Services& services = ctx.print;
    const bool spooler = static_cast<bool>(services.submit_print);
    const bool dialog = !spooler && static_cast<bool>(services.print_dialog);
    const std::size_t count = laid.pages.size();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
    if (spooler) {
        if (services.discover_printers) printing::show(ctx);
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
        ImGui::BeginDisabled(waiting);
        widgets::check(i18n::t("Collate copies").c_str(), &s.collate);
        ImGui::EndDisabled();
        dialogs::mark_item("print.collate", !waiting);
    }
    heading("Pages");
    a11y::label_next(i18n::t("Pages"));  // the range box is known by its heading
    if (choice("##print_range", s.range, kRanges))
        s.preview_page = s.range == "all" ? 0 : std::min(first, count ? count - 1 : 0);
    if (s.range == "custom") {
        ImGui::SetNextItemWidth(260);
        // Room for the most characters of four bytes each; the text is held to that many characters.
        s.pages = std::string(base::utf8::first_chars(s.pages, engine::print::kMaxRangeChars));
        char buffer[engine::print::kMaxRangeChars * 4 + 1] = {};
        s.pages.copy(buffer, s.pages.size());
        if (widgets::text_field_hint("##print_pages", i18n::t("Pages like 1-3, 5").c_str(), buffer, sizeof buffer))
            s.pages = std::string(base::utf8::first_chars(buffer, engine::print::kMaxRangeChars));
    }
    choice("##print_parity", s.parity, kParities);
    auto plan = engine::print::plan(s.params(), count, first, last);
    if (!ctx.state.print_cache.layout && ctx.state.print_cache.relayout) {
        ImGui::PushStyleColor(ImGuiCol_Text, vec(t.text_muted));
        ImGui::TextUnformatted(i18n::t("Preparing preview…").c_str());
    } else if (plan) {
        ImGui::PushStyleColor(ImGuiCol_Text, vec(t.text_muted));
        ImGui::TextUnformatted(
            i18n::fmt(i18n::plural("{count} of {total} page will print", "{count} of {total} pages will print", count),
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

void preview_texture(file_view::FileViewContext& ctx, const layout::DocLayout& laid, const PreviewKey& key,
                     float page_w, float page_h, float shown_w) {
    PageCache& cache = ctx.state.print_cache;
    if (cache.texture && cache.texture_key == key) return;
    if (cache.texture && ctx.host) ctx.host->destroy_texture(cache.texture);
    cache.texture = 0;
    cache.texture_key = key;
    if (key.page >= laid.pages.size() || !ctx.host) return;
    const PreviewImage image = preview_image(page_w, page_h, shown_w, ctx.pixels_per_point(), kMaxTextureSide);
    const render::Affine view = render::Affine::scale(image.scale, image.scale);
    const doc::Document& document = cache.layout_doc ? *cache.layout_doc : ctx.session.doc;
    render::Rendered r = render::render_region(document, laid.pages[key.page], image.width, image.height, view,
                                               render_options(PageView{}));
    if (r.data.size() != std::size_t(r.width) * r.height * 4) return;
    previews::unpremultiply(r.data);  // the toolkit blends straight colours
    cache.texture = ctx.host->create_texture(r.width, r.height, r.data.data());
    if (cache.texture) ctx.host->name_texture(cache.texture, "print_page_preview");
}

void preview(file_view::FileViewContext& ctx, const layout::DocLayout& laid, std::size_t count) {
    const theme::Tokens& t = theme::Tokens::get();
    PrintSettings& s = ctx.ui.print_settings;
    const bool valid = s.preview_page < count;
    const float page_w = valid ? std::max(1.0f, laid.pages[s.preview_page].w) : 612.0f;
    const float page_h = valid ? std::max(1.0f, laid.pages[s.preview_page].h) : 792.0f;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float space_w = std::max(120.0f, avail.x);
    const float space_h = std::max(120.0f, avail.y - 34);
    const float scale = preview_scale(s.zoom, space_w, space_h, page_w, page_h);
    const std::string label =
        i18n::fmt(i18n::t("Page {page} of {pages}"),
                  {{"page", std::to_string(s.preview_page + 1)}, {"pages", std::to_string(count)}});
    const float shown_w = page_w * scale, shown_h = page_h * scale;

    ImGui::BeginChild("print_preview", ImVec2(space_w, space_h), false, ImGuiWindowFlags_HorizontalScrollbar);
    const ImVec2 inner = ImGui::GetContentRegionAvail();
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
    const PreviewKey key{ctx.state.print_cache.layout_generation, s.preview_page, static_cast<uint32_t>(shown_w),
                         static_cast<uint32_t>(ctx.pixels_per_point() * 100)};
    preview_texture(ctx, laid, key, page_w, page_h, shown_w);
    if (ctx.state.print_cache.texture)
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(ctx.state.print_cache.texture)), p0, p1);
    else if (!ctx.state.print_cache.layout && ctx.state.print_cache.relayout) {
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
    const float z = scale / kZoomUnit;
    const std::string percent = std::to_string(static_cast<int>(std::lround(z * 100))) + "%";
    ImGui::SameLine();
    // The group is placed from the row's right edge leftwards: One Page, the percentage, Zoom In,
    // the slider where the row leaves room for it, then Zoom Out, so that it reads from left to
    // right as Zoom Out, slider, Zoom In, percentage, One Page.
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 row = ImGui::GetCursorScreenPos();
    float right = row.x + ImGui::GetContentRegionAvail().x;
    const auto place = [&](float width, float height) {
        right -= width;
        ImGui::SetCursorScreenPos(ImVec2(right, row.y + std::max(0.0f, (26 - height) / 2)));
        right -= gap;
    };
    place(26, 26);
    if (icon_button("onePage", "One Page", true, t)) s.zoom.reset();
    fonts::push(fonts::Family::proportional, 13.0f);
    const ImVec2 percent_size = ImGui::CalcTextSize(percent.c_str());
    place(percent_size.x, percent_size.y);
    ImGui::TextUnformatted(percent.c_str());
    fonts::pop();
    place(26, 26);
    if (icon_button("plus", "Zoom In", z < 5, t)) s.zoom = stepped_zoom(z, 1);
    if (const std::optional<float> slider_w = zoom_slider_width(right - row.x, gap)) {
        place(*slider_w, ImGui::GetFrameHeight());
        float v = z;
        ImGui::SetNextItemWidth(*slider_w);
        // On a logarithmic scale, so that the small zooms get as much of the slider as the large.
        if (widgets::slider("##print_zoom", &v, 0.1f, 5.0f, "", ImGuiSliderFlags_Logarithmic,
                            a11y::noting() ? i18n::t("Zoom") : ""))
            s.zoom = std::clamp(v, 0.1f, 5.0f);
        if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t("Zoom").c_str());
    }
    place(26, 26);
    if (icon_button("minus", "Zoom Out", z > 0.1f, t)) s.zoom = stepped_zoom(z, -1);
}

}  // namespace

Json PrintSettings::params() const {
    Json p = Json::object();
    p["collate"] = collate;
    p["copies"] = copies;
    if (range == "custom") p["pages"] = pages;
    p["parity"] = parity;
    p["range"] = range;
    return p;
}

PreviewImage detail::preview_image(float page_width, float page_height, float shown_width, float density,
                                   uint32_t max_texture) {
    page_width = std::max(1.0f, page_width);
    page_height = std::min(1'000'000.0f, std::max(1.0f, page_height));
    double s = std::clamp(double(density) * shown_width / page_width, 0.05, 4.0);
    s = std::min(s, double(max_texture) / std::max(1.0f, std::max(page_width, page_height)));
    if (!std::isnormal(s) || s <= 0) s = 1;
    auto side = [](double v) { return static_cast<uint32_t>(std::clamp(std::ceil(v), 1.0, 16000.0)); };
    return {s, side(page_width * s), side(page_height * s)};
}

float detail::preview_scale(std::optional<float> zoom, float space_width, float space_height, float page_width,
                            float page_height) {
    if (zoom) return *zoom * kZoomUnit;
    return std::max(0.01f, std::min((space_width - 20) / page_width, (space_height - 20) / page_height));
}

std::optional<float> detail::zoom_slider_width(float left, float spacing) {
    const float w = left - 26 - 2 * spacing - 12;
    if (!(w >= 40)) return std::nullopt;
    return std::min(w, 110.0f);
}

float detail::stepped_zoom(float z, int direction) {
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
    engine::Session::KeptPrintLayout stamp;
    std::shared_ptr<const doc::Document> doc;
    std::atomic<bool> done{false};
    std::shared_ptr<const layout::DocLayout> laid;  // readable once done
    std::jthread worker;                            // last: joined before the rest goes
};

namespace {

void adopt(PageCache& cache, std::shared_ptr<const layout::DocLayout> laid, std::shared_ptr<const doc::Document> doc,
           uint64_t generation) {
    std::shared_ptr<const layout::DocLayout> old = std::exchange(cache.layout, std::move(laid));
    std::shared_ptr<const doc::Document> old_doc = std::exchange(cache.layout_doc, std::move(doc));
    cache.layout_generation = generation;
    if (old && old.use_count() == 1)
        cache.retiring = std::jthread([old = std::move(old), old_doc = std::move(old_doc)]() mutable {
            old.reset();
            old_doc.reset();
        });
}

// Brings the page's layout up to date with the document where that can be done in the frame, and
// otherwise starts laying the document out on a thread of its own (or waits for the one running).
void refresh_layout(file_view::FileViewContext& ctx) {
    engine::Session& session = ctx.session;
    PageCache& cache = ctx.state.print_cache;
    if (cache.relayout && cache.relayout->done.load(std::memory_order_acquire)) {
        std::shared_ptr<Relayout> done = std::move(cache.relayout);
        // Held by the session too, so that printing this very document takes it.
        (void)session.keep_export_layout(done->stamp, done->laid);
        if (done->laid && (!cache.layout || done->stamp.generation != cache.layout_generation))
            adopt(cache, done->laid, done->doc, done->stamp.generation);
    }
    const uint64_t now = session.edit_generation;
    if (cache.layout && cache.layout_generation == now) return;
    if (auto held = session.held_export_layout(false))
        return adopt(cache, std::move(held), std::make_shared<const doc::Document>(session.doc), now);
    if (cache.relayout) return;  // a new layout starts once it has ended
    const engine::LayoutService& le = session.services.layout;
    if (session.doc.body.size() < kInFrameBlocks || !le.lay_out || !le.new_cache) {
        auto laid = session.export_layout_with(false);
        return adopt(cache, std::move(laid), std::make_shared<const doc::Document>(session.doc), now);
    }
    auto relayout = std::make_shared<Relayout>();
    relayout->stamp = session.export_layout_stamp(false);
    relayout->doc = std::make_shared<const doc::Document>(session.doc);
    relayout->worker =
        std::jthread([r = relayout.get(), le, options = session.export_layout_options(false), host = ctx.host] {
            if (auto paragraphs = le.new_cache()) r->laid = le.lay_out(*r->doc, *paragraphs, options);
            r->done.store(true, std::memory_order_release);
            if (host) host->request_repaint();  // the new preview shows at once
        });
    cache.relayout = std::move(relayout);
}

}  // namespace

void show(file_view::FileViewContext& ctx) {
    engine::Session& session = ctx.session;
    refresh_layout(ctx);
    PageCache& cache = ctx.state.print_cache;
    // Until the new layout is ready the page shows the one before it, with its pages.
    if (cache.relayout && ctx.host) ctx.host->request_repaint(100);
    static const layout::DocLayout kNone{};
    const layout::DocLayout& laid = cache.layout ? *cache.layout : kNone;
    const std::size_t count = laid.pages.size();
    const bool current = cache.layout && cache.layout_generation == session.edit_generation;
    if (current) cache.selected = count ? session.current_pages(laid) : std::pair<std::size_t, std::size_t>{0, 0};
    auto [first, last] = cache.selected;
    if (count) first = std::min(first, count - 1), last = std::min(last, count - 1);
    PrintSettings& s = ctx.ui.print_settings;
    s.preview_page = std::min(s.preview_page, count ? count - 1 : 0);
    {
        // The left column, exactly 380 wide, scrolls its settings vertically.
        const widgets::FixedWidth column("print_column", 380);
        const float high = std::max(ImGui::GetContentRegionAvail().y, 64.0f);
        ImGui::BeginChild("print_settings", ImVec2(0, high), false);
        settings_column(ctx, laid, first, last);
        ImGui::EndChild();
    }
    ImGui::SameLine(0, 24);
    ImGui::BeginGroup();
    preview(ctx, laid, count);
    ImGui::EndGroup();
}

Json inspect(const file_view::FileViewContext& ctx) {
    const PageCache& cache = ctx.state.print_cache;
    if (!cache.layout && !cache.relayout) return nullptr;
    return Json{{"current", cache.layout && cache.layout_generation == ctx.session.edit_generation},
                {"generation", cache.layout_generation},
                {"pages", cache.layout ? cache.layout->pages.size() : 0},
                {"preparing", cache.relayout != nullptr}};
}

void release(file_view::FileViewContext& ctx, bool keep_running) {
    PageCache& cache = ctx.state.print_cache;
    if (!cache.layout && !cache.layout_doc && !cache.texture && !(cache.relayout && !keep_running)) return;
    if (cache.texture && ctx.host) ctx.host->destroy_texture(cache.texture);
    // A layout being made is not waited for here: it is either taken when the page shows again or
    // let go with the rest, away from the frame, like the layout shown (a large one takes tens of
    // milliseconds to free).
    std::shared_ptr<Relayout> running = std::move(cache.relayout);
    std::shared_ptr<const layout::DocLayout> laid = std::move(cache.layout);
    std::shared_ptr<const doc::Document> laid_doc = std::move(cache.layout_doc);
    std::jthread before = std::move(cache.retiring);
    cache = PageCache{};
    if (keep_running) cache.relayout = std::move(running);
    cache.retiring = std::jthread([before = std::move(before), laid = std::move(laid), laid_doc = std::move(laid_doc),
                                   running = std::move(running)]() mutable {
        before = std::jthread();
        laid.reset();
        laid_doc.reset();
        running.reset();
    });
}

}  // namespace quirewell::interface::print_page
