// The family dialogs and the boxed forms drawn by other modules: their openers, their forms'
// JSON, and the dialogs already drawn here (Track Changes Options, Language, the two
// customisation dialogs).
#include "interface/dialogs/families.hpp"

#include <algorithm>
#include <array>

#include "engine/session.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/customize_dialogs.hpp"
#include "interface/dialogs/restrict_pane.hpp"
#include "interface/dialogs/track_options.hpp"

namespace quirewell::interface::dialogs {

namespace {

template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Json json(const RefsDialog& f) {
    Json out{{"refs", f.refs}};
    if (f.caption && f.refs == "captionNumbering") out["form"] = dialogs_refs::caption_json(*f.caption);
    if (f.caption && f.refs != "captionNumbering") out.update(dialogs_refs::caption_json(*f.caption));
    if (f.crossRef) out.update(dialogs_refs::cross_ref_json(*f.crossRef));
    if (f.index && f.refs == "index") out.update(dialogs_refs::index_json(*f.index));
    if (f.markEntry && f.refs == "markEntry") out.update(dialogs_refs::mark_json(*f.markEntry));
    if (f.toc && f.refs == "toc") out.update(dialogs_refs::toc_json(*f.toc));
    if (f.toc && f.refs != "toc") out["form"] = dialogs_refs::toc_json(*f.toc);
    if (f.toc && f.refs == "tocStyles") out["level"] = f.level;
    if (f.refs == "sources") out["selected"] = f.selected ? Json(*f.selected) : Json(nullptr);
    if (f.source) out.update(dialogs_refs::source_json(*f.source));
    return out;
}
Json json(const ReviewDialog& f) {
    Json out = f.compare ? dialogs_review::compare_json(*f.compare) : Json::object();
    if (f.autoCorrect) out.update(dialogs_review::autocorrect_json(*f.autoCorrect));
    out["form"] = f.form;
    return out;
}
Json json(const LayoutDialog& f) {
    Json out = f.language ? Json::parse(f.language->to_json().dump()) : Json::object();
    if (f.lineNumbers) out.update(dialogs_layout::line_numbers_json(*f.lineNumbers));
    if (f.hyphenation) out.update(dialogs_layout::hyphenation_json(*f.hyphenation));
    if (f.manual) out.update(dialogs_layout::manual_json(*f.manual));
    if (f.envelopes) out.update(dialogs_layout::envelope_json(*f.envelopes));
    if (f.labels) out.update(dialogs_layout::labels_json(*f.labels));
    out["form"] = f.form;
    return out;
}
Json json(const dialogs_lists::TrackForm& f) { return Json::parse(f.to_json().dump()); }
Json json(const dialogs_keyboard::KeyboardForm& f) { return f.to_json(); }
Json json(const dialogs_ribbon::RibbonForm& f) { return Json::parse(f.to_json().dump()); }

std::optional<Dialog> open_refs_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    if (c.name == "caption") return Dialog(RefsDialog{"caption", dialogs_refs::CaptionForm::read(ctx)});
    if (c.name == "index") {
        RefsDialog d{"index"};
        d.index = dialogs_refs::IndexForm::read(ctx);
        return Dialog(std::move(d));
    }
    if (c.name == "markEntry") {
        RefsDialog d{"markEntry"};
        d.markEntry = dialogs_refs::MarkForm::read(ctx);
        return Dialog(std::move(d));
    }
    if (c.name == "toc") {
        RefsDialog d{"toc"};
        d.toc = dialogs_refs::TocForm::read(ctx);
        return Dialog(std::move(d));
    }
    if (c.name == "crossReference") {
        RefsDialog d{"crossRef"};
        d.crossRef = dialogs_refs::CrossRefForm::read(ctx, "heading");
        return Dialog(std::move(d));
    }
    if (auto d = dialogs_refs::open_sources(c.name)) return Dialog(std::move(*d));
    return std::nullopt;
}

std::optional<Dialog> open_layout_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    static constexpr std::array<std::string_view, 6> kNames{"lineNumbers", "hyphenation", "manualHyphenation",
                                                            "language",    "envelopes",   "labels"};
    if (!one_of(c.name, kNames)) return std::nullopt;
    LayoutDialog d{std::string(c.name), std::nullopt};
    if (c.name == "language") d.language = dialogs_layout::LanguageForm::read(ctx.session);
    if (c.name == "lineNumbers") d.lineNumbers = dialogs_layout::LineNumbersForm::read(ctx, unit_factor(ctx));
    if (c.name == "hyphenation") d.hyphenation = dialogs_layout::HyphenationForm::read(ctx, unit_factor(ctx));
    if (c.name == "manualHyphenation") d.manual = dialogs_layout::ManualForm::start(ctx);
    if (c.name == "envelopes") d.envelopes = dialogs_layout::EnvelopeForm::read(ctx);
    if (c.name == "labels") d.labels = dialogs_layout::LabelsForm::read(ctx);
    return Dialog(std::move(d));
}

std::optional<Dialog> open_review_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    if (c.name == "compare" || c.name == "combine")
        return Dialog(ReviewDialog{"compare", dialogs_review::CompareForm::fresh(ctx, c.name == "combine")});
    if (c.name == "autoCorrect") {
        ReviewDialog d{"autoCorrect"};
        d.autoCorrect = dialogs_review::AutoCorrectForm::read(ctx);
        return Dialog(std::move(d));
    }
    if (c.name == "restrictEditing") dialogs_review::state(ctx).open = true;  // a side pane, no dialog
    return std::nullopt;
}

std::optional<Dialog> open_track_options(dialogs::DialogContext& ctx, const OpenContext&) {
    return Dialog(dialogs_lists::TrackForm::read(ctx.session));
}
std::optional<Dialog> open_customize(dialogs::DialogContext& ctx, const OpenContext& c) {
    if (c.name == "customizeKeyboard") return Dialog(dialogs_keyboard::KeyboardForm::read(ctx));
    return Dialog(dialogs_ribbon::RibbonForm::read(ctx, c.name == "customizeQuickAccess" ? 1 : 0));
}

namespace {

// The contents pages and their hand-overs; true when the dialog closes.
bool toc_pages(dialogs::DialogContext& ctx, RefsDialog& f) {
    using dialogs_refs::TocPage;
    const TocPage next = f.refs == "tocOptions"  ? dialogs_refs::toc_options_ui(ctx, *f.toc)
                         : f.refs == "tocStyles" ? dialogs_refs::toc_styles_ui(ctx, *f.toc, f.level)
                                                 : dialogs_refs::toc_ui(ctx, *f.toc);
    switch (next) {
    case TocPage::stay:
        return false;
    case TocPage::close:
        if (f.refs != "tocOptions") return true;
        // Cancel of the options page: back to the contents page as it was.
        f.toc = std::move(f.tocSaved);
        f.tocSaved.reset();
        f.refs = "toc";
        return false;
    case TocPage::options:
        f.tocSaved = f.toc;
        f.refs = "tocOptions";
        return false;
    case TocPage::styles:
        f.level = 1;
        f.refs = "tocStyles";
        return false;
    case TocPage::toc:
        f.tocSaved.reset();
        f.refs = "toc";
        return false;
    }
    return false;
}

}  // namespace

bool draw(dialogs::DialogContext& ctx, RefsDialog& f) {
    if (f.refs == "sources" || f.refs == "source") return dialogs_refs::source_pages(ctx, f);
    if (f.crossRef) return dialogs_refs::cross_ref_ui(ctx, *f.crossRef);
    if (f.toc) return toc_pages(ctx, f);
    if (f.refs == "markEntry" && f.markEntry) return dialogs_refs::mark_ui(ctx, *f.markEntry);
    if (f.index) {
        const dialogs_refs::IndexPage next = dialogs_refs::index_ui(ctx, *f.index);
        if (next == dialogs_refs::IndexPage::mark) {
            f.markEntry = dialogs_refs::MarkForm::read(ctx);
            f.refs = "markEntry";
        }
        return next == dialogs_refs::IndexPage::close;
    }
    if (!f.caption) return true;  // no page of the family: nothing to show
    using dialogs_refs::Page;
    const Page next = f.refs == "captionNumbering" ? dialogs_refs::numbering_ui(ctx, *f.caption)
                      : f.refs == "newLabel"       ? dialogs_refs::new_label_ui(ctx, *f.caption)
                                                   : dialogs_refs::caption_ui(ctx, *f.caption);
    switch (next) {
    case Page::stay:
        return false;
    case Page::close:
        if (f.refs != "captionNumbering") return true;
        // Cancel of the numbering page: back to the caption page as it was.
        f.caption = std::move(f.saved);
        f.saved.reset();
        f.refs = "caption";
        return false;
    case Page::numbering:
        f.saved = f.caption;
        f.refs = "captionNumbering";
        return false;
    case Page::newLabel:
        // The page starts empty, whatever an earlier visit left in its field.
        f.caption->newLabel.clear();
        f.refs = "newLabel";
        return false;
    case Page::caption:
        f.saved.reset();
        f.refs = "caption";
        return false;
    }
    return false;
}

bool draw(dialogs::DialogContext& ctx, LayoutDialog& f) {
    if (f.language) return dialogs_layout::language_ui(ctx, *f.language);
    if (f.lineNumbers) return dialogs_layout::line_numbers_ui(ctx, *f.lineNumbers);
    if (f.hyphenation) return dialogs_layout::hyphenation_ui(ctx, *f.hyphenation);
    if (f.manual) return dialogs_layout::manual_ui(ctx, *f.manual);
    if (f.envelopes) return dialogs_layout::envelopes_ui(ctx, *f.envelopes);
    if (f.labels) return dialogs_layout::labels_ui(ctx, *f.labels);
    return true;  // no page of the family: nothing to show
}
bool draw(dialogs::DialogContext& ctx, ReviewDialog& f) {
    if (f.compare) return dialogs_review::compare_ui(ctx, *f.compare);
    if (f.autoCorrect) return dialogs_review::autocorrect_ui(ctx, *f.autoCorrect);
    return true;  // no page of the family: nothing to show
}
bool draw(dialogs::DialogContext& ctx, dialogs_lists::TrackForm& f) { return dialogs_lists::track_options(ctx, f); }
bool draw(dialogs::DialogContext& ctx, dialogs_keyboard::KeyboardForm& f) {
    return dialogs_keyboard::customize_keyboard(ctx, f);
}
bool draw(dialogs::DialogContext& ctx, dialogs_ribbon::RibbonForm& f) {
    return dialogs_ribbon::customize_ribbon(ctx, f);
}

}  // namespace quirewell::interface::dialogs
