// One writing pass over the selected pages (metadata, bookmarks, pages, link annotations, the
// tag tree), the export entry points with the retry that draws failing faces as outlines, and
// the fresh print layout of a whole-document export.

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/styles/resolve.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/entry.hpp"
#include "layout/para/types.hpp"
#include "pdf/exporter.hpp"
#include "pdf/metadata.hpp"
#include "pdf/write.hpp"

namespace quirewell::pdf {

namespace lp = layout::placed;

namespace {

constexpr const char* kCancelled = "the export was cancelled";

struct Scale {
    float s = 1, d = 0;
    float x(float v) const { return s * v; }
    float y(float v) const { return s * v + d; }
};

// Pages laid out with comment balloons beside them are scaled down to leave room for them.
Scale markup_scale(const layout::Page& p) {
    const float W = p.w, H = p.h, b = p.markup_w;
    if (b > 0 && b < 1e6f && std::abs(W) < 1e6f && W - b > 1) {
        float s = (W - b) / W;
        return {s, (1 - s) * H * 0.5f};
    }
    return {};
}

float side(float v) { return std::isfinite(v) ? std::clamp(v, 3.0f, 14400.0f) : 612.0f; }

bool web_target(std::string_view t) {
    auto starts = [&](std::string_view p) {
        return t.size() >= p.size() &&
               std::equal(p.begin(), p.end(), t.begin(), [](char a, char b) { return a == base::ascii_lower(b); });
    };
    return starts("http:") || starts("https:") || starts("mailto:");
}

// The structure elements given their marks, which are let go with the elements as they were
// made; an element of the top level with no marks and none below it is left out, and so are its
// texts.
writer::FlatTagTree tag_tree(Exporter& ex) {
    using Element = writer::FlatTagTree::Element;
    std::deque<Element>& elements = ex.tag_elements;
    TagSpans& spans = ex.tag_spans;
    const std::size_t n = elements.size();
    std::vector<std::uint32_t> at(n + 1, 0);  // where each element's marks begin
    spans.each([&](const TagSpan& sp, std::uint32_t) {
        if (sp.entry < n) ++at[sp.entry + 1];
    });
    for (std::size_t i = 0; i < n; ++i) at[i + 1] += at[i];
    writer::FlatTagTree out;
    out.marks.resize(at[n]);
    {
        std::vector<std::uint32_t> next(at.begin(), at.end() - 1);
        spans.each([&](const TagSpan& sp, std::uint32_t page) {
            if (sp.entry < n) out.marks[next[sp.entry]++] = writer::Mcid{page, sp.id};
        });
    }
    spans = {};
    // Elements below another follow it directly, and only the top level's may be left out.
    std::vector<std::uint32_t> kept(n, writer::FlatTagTree::kTop);
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Element& e = elements[i];
        const bool empty = at[i] == at[i + 1];
        const bool above = i + 1 < n && elements[i + 1].parent == i;
        if (e.parent == writer::FlatTagTree::kTop && empty && !above) continue;
        kept[i] = std::uint32_t(count++);
    }
    out.elements.reserve(count);
    for (std::size_t i = 0; i < n; ++i) {
        if (kept[i] == writer::FlatTagTree::kTop) continue;
        Element e = elements[i];
        if (e.parent != writer::FlatTagTree::kTop) e.parent = e.parent < i ? kept[e.parent] : writer::FlatTagTree::kTop;
        e.marks = at[i];
        e.marks_end = at[i + 1];
        out.elements.push_back(e);
    }
    std::deque<Element>().swap(elements);
    auto texts = [&](std::vector<writer::FlatTagTree::Text>& from, std::vector<writer::FlatTagTree::Text>& to) {
        for (auto& t : from)
            if (t.element < n && kept[t.element] != writer::FlatTagTree::kTop)
                to.push_back({kept[t.element], std::move(t.text)});
        std::vector<writer::FlatTagTree::Text>().swap(from);
    };
    texts(ex.tag_titles, out.titles);
    texts(ex.tag_alts, out.alts);
    return out;
}

}  // namespace

std::optional<doc::Pos> Exporter::bookmark(std::string_view name) {
    if (!targets) {
        targets.emplace();
        for (auto& [n, pos] : doc.bookmarks(doc.body)) targets->try_emplace(n, pos);
    }
    auto it = targets->find(std::string(name));
    if (it == targets->end()) return std::nullopt;
    return it->second;
}

// The destination of a link to a bookmark, or none when it cannot be placed on an exported page.
static std::optional<writer::Destination> internal_destination(Exporter& ex, std::string_view name) {
    const std::optional<doc::Pos> found = ex.bookmark(name);
    if (!found) return std::nullopt;
    const doc::Pos& pos = *found;
    const layout::DocLayout& laid = *ex.layout;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    if (pos.story.is_body()) pieces = laid.pieces(pos.path);
    auto line_piece = [&](std::size_t page) -> const lp::Lines* {
        for (auto [pi, ii] : pieces)
            if (pi == page && pi < laid.pages.size() && ii < laid.pages[pi].items.size())
                if (const auto* l = laid.pages[pi].items[ii].get<lp::Lines>()) return l;
        return nullptr;
    };
    // The bookmark's page when it is exported: at the left of its paragraph's line piece there,
    // at the height of the bookmark.
    if (const auto caret = layout::hit::caret_on(laid, pos, 0);
        caret && caret->page < laid.pages.size() && ex.page_numbers.contains(caret->page)) {
        Scale sc = markup_scale(laid.pages[caret->page]);
        const lp::Lines* l = line_piece(caret->page);
        return writer::Destination{ex.page_numbers.at(caret->page), sc.x(l ? l->x : caret->x), sc.y(caret->y)};
    }
    // Otherwise the paragraph's first piece on an exported page.
    for (auto [pi, ii] : pieces) {
        if (pi >= laid.pages.size() || !ex.page_numbers.contains(pi)) continue;
        Scale sc = markup_scale(laid.pages[pi]);
        const lp::Lines* l = ii < laid.pages[pi].items.size() ? laid.pages[pi].items[ii].get<lp::Lines>() : nullptr;
        return writer::Destination{ex.page_numbers.at(pi), l ? sc.x(l->x) : 0, l ? sc.y(l->y) : 0};
    }
    return std::nullopt;
}

WriteOutcome write(const doc::Document& doc, const layout::DocLayout& laid, const PdfOptions& options,
                   const std::vector<std::size_t>& selection, std::set<uint32_t>& outline_faces, const PutBytes* put) {
    writer::Document out({.tagged = options.tagged, .compress = options.compress});
    if (put) out.spill_to(options.spill_folder);
    out.set_metadata(metadata(doc, options));
    Exporter ex{doc, &laid, options, outline_faces};
    for (std::size_t k = 0; k < selection.size(); ++k) ex.page_numbers[selection[k]] = k;

    // Bookmarks from the headings of the body on the selected pages.
    std::vector<HeadingEntry> headings;
    for (std::size_t k = 0; k < selection.size(); ++k) {
        if (selection[k] >= laid.pages.size()) continue;
        const layout::Page& pg = laid.pages[selection[k]];
        Scale sc = markup_scale(pg);
        for (const auto& item : pg.items) {
            const auto* l = item.get<lp::Lines>();
            if (!l || !l->story.is_body() || l->l0 != 0 || l->path.ix.size() % 3 != 1) continue;
            const auto* p = doc.para(l->story, l->path);
            if (!p) continue;
            auto rp = doc.styles.resolve_para_in(p->props);
            if (!rp.outlineLevel) continue;
            std::string title = outline_title(ex.title_text(*p, l->para->extras().left_out));
            if (title.empty()) continue;
            headings.push_back(
                {uint8_t(std::min<unsigned>(*rp.outlineLevel, 8)), std::move(title), k, sc.x(l->x), sc.y(l->y)});
        }
    }
    if (!headings.empty()) out.set_outline(Exporter::outline(headings));
    std::vector<HeadingEntry>().swap(headings);  // the outline holds what the file needs of them

    Progress* progress = options.progress.get();
    if (progress) {
        progress->done = 0;
        progress->pages = selection.size();
    }
    for (std::size_t k = 0; k < selection.size(); ++k) {
        if (selection[k] >= laid.pages.size()) return ExportError{ExportError::Kind::NoSuchPage, selection[k] + 1, {}};
        if (progress && progress->cancel) return ExportError{ExportError::Kind::Write, 0, kCancelled};
        const layout::Page& pg = laid.pages[selection[k]];
        const float W = side(pg.w), H = side(pg.h);
        writer::Surface& s = out.start_page(W, H);
        ex.links.clear();
        Scale sc = markup_scale(pg);
        if (sc.s < 1) s.push_transform({sc.s, 0, 0, sc.s, 0, sc.d});
        ex.page(s, pg, W, H);
        if (ex.refused) return std::move(*ex.refused);
        if (sc.s < 1) s.pop();
        for (const LinkRect& l : ex.links) {
            writer::Link link{sc.x(l.x0), sc.y(l.y0), sc.x(l.x1), sc.y(l.y1), std::string(), l.target};
            bool ok = std::isfinite(link.x0) && std::isfinite(link.y0) && std::isfinite(link.x1) &&
                      std::isfinite(link.y1) && link.x1 >= link.x0 && link.y1 >= link.y0 &&
                      std::isfinite(link.x1 - link.x0) && std::isfinite(link.y1 - link.y0);
            if (!ok) continue;
            if (!l.target.empty() && l.target[0] == '#') {
                auto dest = internal_destination(ex, std::string_view(l.target).substr(1));
                if (!dest) continue;
                link.target = *dest;
            } else {
                std::string_view uri = base::trim_white_space(l.target);
                // Only web and mail addresses become actions; anything else (javascript:, file:,
                // data:, programs) stays plain text: as an action, a click in the PDF would run a
                // script or open a local file or program the document named.
                if (uri.empty() || !web_target(uri)) continue;
                link.target = std::string(uri);
            }
            out.add_link(std::move(link));
        }
        out.finish_page();
        if (progress) progress->done = k + 1;
    }
    // What only the pages needed goes before the file is put together.
    decltype(ex.para_tags)().swap(ex.para_tags);
    ex.targets.reset();
    out.finish_streams();
    if (options.tagged) {
        writer::FlatTagTree tree = tag_tree(ex);
        tree.language = doc.styles.defaultChr.lang;
        out.set_tag_tree(std::move(tree));
    }
    std::optional<writer::Error> failed;
    if (put) {
        auto done = out.finish(*put);
        if (done) return std::string();
        failed = std::move(done.error());
    } else {
        auto bytes = out.finish();
        if (bytes) return std::move(*bytes);
        failed = std::move(bytes.error());
    }
    const writer::Error& e = *failed;
    if (e.font) {
        for (const auto& [id, entry] : ex.fonts)
            if (entry.second == e.font)
                return FontFailed{"font " + entry.first->family + " " + entry.first->style +
                                      " could not be embedded (" + e.message + ")",
                                  id};
        return ExportError{ExportError::Kind::Write, 0, "a font could not be embedded (" + e.message + ")"};
    }
    return ExportError{ExportError::Kind::Write, 0, e.message};
}

namespace {

// The passes of an export over one layout: a face that fails to embed is drawn as outlines in
// another pass over the same pages.
std::expected<std::string, ExportError> export_pages(const doc::Document& doc, const layout::DocLayout& laid,
                                                     const PdfOptions& options, const PutBytes* put = nullptr) {
    std::vector<std::size_t> selection;
    if (options.pages) {
        for (std::size_t i : *options.pages)
            if (i >= laid.pages.size()) return std::unexpected(ExportError{ExportError::Kind::NoSuchPage, i + 1, {}});
        selection = *options.pages;
    } else {
        for (std::size_t i = 0; i < laid.pages.size(); ++i) selection.push_back(i);
    }
    if (selection.empty()) return std::unexpected(ExportError{ExportError::Kind::NoPages, 0, {}});
    std::set<uint32_t> outline_faces;
    for (;;) {
        WriteOutcome r = write(doc, laid, options, selection, outline_faces, put);
        if (auto* bytes = std::get_if<std::string>(&r)) return std::move(*bytes);
        if (auto* err = std::get_if<ExportError>(&r)) return std::unexpected(std::move(*err));
        auto& f = std::get<FontFailed>(r);
        if (outline_faces.size() >= 32 || outline_faces.contains(f.face))
            return std::unexpected(ExportError{ExportError::Kind::Write, 0, f.message});
        outline_faces.insert(f.face);
        QW_LOG_WARN(kLogTarget, "PDF: {}; its text is drawn as outlines", f.message);
    }
}

}  // namespace

std::expected<std::string, ExportError> export_layout(const doc::Document& doc, const layout::DocLayout& laid,
                                                      const PdfOptions& options) {
    return export_pages(doc, laid, options);
}

std::expected<void, ExportError> export_layout(const doc::Document& doc, const layout::DocLayout& laid,
                                               const PdfOptions& options, const PutBytes& put) {
    if (auto done = export_pages(doc, laid, options, &put); !done) return std::unexpected(std::move(done.error()));
    return {};
}

layout::LayoutOptions print_layout_options(const PdfOptions& options) {
    layout::LayoutOptions lo;
    lo.mode = layout::ViewMode::print;
    lo.proof_flags = {true, true, true, true};
    lo.hidden_text = false;
    lo.hide_deleted = !options.markup;
    lo.margin_balloons = options.comments;
    return lo;
}

namespace {

std::expected<std::string, ExportError> export_fresh(const doc::Document& doc, const PdfOptions& options,
                                                     const PutBytes* put) {
    // Laid out once for every pass, with a new cache of its own that goes before the pages are
    // written, which keeps its shaped paragraphs out of the export's peak memory.
    const layout::DocLayout laid = [&] {
        layout::LayoutCache cache;
        return layout::layout(doc, cache, print_layout_options(options));
    }();
    return export_pages(doc, laid, options, put);
}

}  // namespace

std::expected<std::string, ExportError> export_(const doc::Document& doc, const PdfOptions& options) {
    return export_fresh(doc, options, nullptr);
}

std::expected<void, ExportError> export_(const doc::Document& doc, const PdfOptions& options, const PutBytes& put) {
    if (auto done = export_fresh(doc, options, &put); !done) return std::unexpected(std::move(done.error()));
    return {};
}

}  // namespace quirewell::pdf
