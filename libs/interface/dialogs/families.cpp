// The family dialogs and the boxed forms drawn by other modules: their openers, their forms'
// JSON, and the dialogs already drawn here (Track Changes Options, Language, the two
// customisation dialogs).
#include "interface/dialogs/families.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <variant>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/chrome/options.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/customize_dialogs.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/dialogs/restrict_pane_internal.hpp"
#include "interface/dialogs/track_options.hpp"

namespace quirewell::interface::dialogs {

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json json(const RefsDialog& f) {
    using R = RefsDialog;
    struct Writer {
        Json operator()(const R::Caption& p) const { return dialogs_refs::caption_json(p.form); }
        Json operator()(const R::CaptionNumbering& p) const {
            return Json{{"form", dialogs_refs::caption_json(p.form)}};
        }
        Json operator()(const R::NewLabel& p) const { return dialogs_refs::caption_json(p.form); }
        Json operator()(const R::CrossRef& p) const { return dialogs_refs::cross_ref_json(p.form); }
        Json operator()(const R::Index& p) const { return dialogs_refs::index_json(p.form); }
        Json operator()(const R::MarkEntry& p) const { return dialogs_refs::mark_json(p.form); }
        Json operator()(const R::Toc& p) const { return dialogs_refs::toc_json(p.form); }
        Json operator()(const R::TocOptions& p) const { return Json{{"form", dialogs_refs::toc_json(p.form)}}; }
        Json operator()(const R::TocStyles& p) const {
            return Json{{"form", dialogs_refs::toc_json(p.form)}, {"level", p.level}};
        }
        Json operator()(const R::Sources& p) const {
            return Json{{"selected", p.selected ? Json(*p.selected) : Json(nullptr)}};
        }
        Json operator()(const R::Source& p) const { return dialogs_refs::source_json(*p.form); }
    };
    Json out = std::visit(Writer{}, f.page);
    out["refs"] = kRefsTags[f.page.index()];
    return out;
}
// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json json(const ReviewDialog& f) {
    struct Writer {
        Json operator()(const dialogs_review::CompareForm& form) const { return dialogs_review::compare_json(form); }
        Json operator()(const Box<dialogs_review::AutoCorrectForm>& form) const {
            return dialogs_review::autocorrect_json(*form);
        }
    };
    Json out = std::visit(Writer{}, f.form);
    out["form"] = kReviewTags[f.form.index()];
    return out;
}
// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json json(const LayoutDialog& f) {
    struct Writer {
        Json operator()(const dialogs_layout::LineNumbersForm& form) const {
            return dialogs_layout::line_numbers_json(form);
        }
        Json operator()(const dialogs_layout::HyphenationForm& form) const {
            return dialogs_layout::hyphenation_json(form);
        }
        Json operator()(const dialogs_layout::ManualForm& form) const { return dialogs_layout::manual_json(form); }
        // Written in declaration order, then read back sorted by name as scripts see every form.
        Json operator()(const dialogs_layout::LanguageForm& form) const { return dialogs_layout::language_json(form); }
        Json operator()(const dialogs_layout::EnvelopeForm& form) const { return dialogs_layout::envelope_json(form); }
        Json operator()(const dialogs_layout::LabelsForm& form) const { return dialogs_layout::labels_json(form); }
    };
    Json out = std::visit(Writer{}, f.form);
    out["form"] = kLayoutTags[f.form.index()];
    return out;
}
// Written in declaration order, then read back sorted by name as scripts see every form.
Json json(const dialogs_lists::TrackForm& f) { return Json::parse(f.to_json().dump()); }
Json json(const dialogs_keyboard::KeyboardForm& f) { return f.to_json(); }
Json json(const dialogs_ribbon::RibbonForm& f) { return Json::parse(f.to_json().dump()); }

std::optional<Dialog> open_refs_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    if (auto d = dialogs_refs::open(c.name, ctx)) return Dialog(std::move(*d));
    return std::nullopt;
}

std::optional<Dialog> open_layout_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    if (auto d = dialogs_layout::open(c.name, ctx)) return Dialog(std::move(*d));
    return std::nullopt;
}

std::optional<Dialog> open_review_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    if (auto d = dialogs_review::open(c.name, ctx)) return Dialog(std::move(*d));
    return std::nullopt;
}

std::optional<Dialog> open_track_options(dialogs::DialogContext& ctx, const OpenContext&) {
    return Dialog(dialogs_lists::TrackForm::read(ctx.session));
}
std::optional<Dialog> open_customize(dialogs::DialogContext& ctx, const OpenContext& c) {
    if (c.name == "customizeKeyboard") return Dialog(dialogs_keyboard::KeyboardForm::read(ctx));
    return Dialog(dialogs_ribbon::RibbonForm::read(
        ctx, c.name == "customizeQuickAccess" ? dialogs_ribbon::Page::quickAccess : dialogs_ribbon::Page::ribbon));
}

namespace {

using R = RefsDialog;
using Next = std::optional<decltype(R::page)>;  // the page that takes the open one's place

// A page's Cancel: a page that keeps the form it was opened from (`saved`) goes back to the page
// `Back` as it was; any other closes the dialog.
template <class Back, class Form>
Next cancelled(const Box<Form>* saved, bool& close) {
    if (saved) return Back{**saved};
    close = true;
    return std::nullopt;
}

// The caption pages and their hand-overs; `close` is set when the dialog closes.
Next caption_next(dialogs_refs::Page next, const dialogs_refs::CaptionForm& form, bool& close,
                  const Box<dialogs_refs::CaptionForm>* saved) {
    using dialogs_refs::Page;
    switch (next) {
    case Page::stay:
        return std::nullopt;
    case Page::close:
        return cancelled<R::Caption>(saved, close);
    case Page::numbering:
        return R::CaptionNumbering{form, Box<dialogs_refs::CaptionForm>(form)};
    case Page::newLabel: {
        // The page starts empty, whatever an earlier visit left in its field.
        dialogs_refs::CaptionForm copy = form;
        copy.newLabel.clear();
        return R::NewLabel{std::move(copy)};
    }
    case Page::caption:
        return R::Caption{form};
    }
    return std::nullopt;
}

// The contents pages and their hand-overs.
Next toc_next(dialogs_refs::TocPage next, const dialogs_refs::TocForm& form, bool& close,
              const Box<dialogs_refs::TocForm>* saved) {
    using dialogs_refs::TocPage;
    if (next == TocPage::close) return cancelled<R::Toc>(saved, close);
    if (next == TocPage::options) return R::TocOptions{form, Box<dialogs_refs::TocForm>(form)};
    if (next == TocPage::styles) return R::TocStyles{form, 1};
    if (next == TocPage::toc) return R::Toc{form};
    return std::nullopt;  // the page stays
}

struct RefsPage {
    dialogs::DialogContext& ctx;
    bool& close;
    Next operator()(R::Caption& p) const {
        return caption_next(dialogs_refs::caption_ui(ctx, p.form), p.form, close, nullptr);
    }
    Next operator()(R::CaptionNumbering& p) const {
        return caption_next(dialogs_refs::numbering_ui(ctx, p.form), p.form, close, &p.saved);
    }
    Next operator()(R::NewLabel& p) const {
        return caption_next(dialogs_refs::new_label_ui(ctx, p.form), p.form, close, nullptr);
    }
    Next operator()(R::CrossRef& p) const {
        close = dialogs_refs::cross_ref_ui(ctx, p.form);
        return std::nullopt;
    }
    Next operator()(R::Index& p) const {
        const dialogs_refs::IndexPage next = dialogs_refs::index_ui(ctx, p.form);
        if (next == dialogs_refs::IndexPage::mark) return R::MarkEntry{dialogs_refs::MarkForm::read(ctx)};
        close = next == dialogs_refs::IndexPage::close;
        return std::nullopt;
    }
    Next operator()(R::MarkEntry& p) const {
        close = dialogs_refs::mark_ui(ctx, p.form);
        return std::nullopt;
    }
    Next operator()(R::Toc& p) const { return toc_next(dialogs_refs::toc_ui(ctx, p.form), p.form, close, nullptr); }
    Next operator()(R::TocOptions& p) const {
        return toc_next(dialogs_refs::toc_options_ui(ctx, p.form), p.form, close, &p.saved);
    }
    Next operator()(R::TocStyles& p) const {
        return toc_next(dialogs_refs::toc_styles_ui(ctx, p.form, p.level), p.form, close, nullptr);
    }
    Next operator()(R::Sources&) const { return std::nullopt; }
    Next operator()(R::Source&) const { return std::nullopt; }
};

}  // namespace

bool draw(dialogs::DialogContext& ctx, RefsDialog& f) { return dialogs_refs::body(ctx, f); }
bool draw(dialogs::DialogContext& ctx, LayoutDialog& f) { return dialogs_layout::body(ctx, f); }
bool draw(dialogs::DialogContext& ctx, ReviewDialog& f) { return dialogs_review::body(ctx, f); }
bool draw(dialogs::DialogContext& ctx, dialogs_lists::TrackForm& f) { return dialogs_lists::track_options(ctx, f); }
bool draw(dialogs::DialogContext& ctx, dialogs_keyboard::KeyboardForm& f) {
    return dialogs_keyboard::customize_keyboard(ctx, f);
}
bool draw(dialogs::DialogContext& ctx, dialogs_ribbon::RibbonForm& f) {
    return dialogs_ribbon::customize_ribbon(ctx, f);
}

}  // namespace quirewell::interface::dialogs

namespace quirewell::interface::dialogs_refs {

std::optional<dialogs::RefsDialog> open(std::string_view name, dialogs::DialogContext& ctx) {
    using R = dialogs::RefsDialog;
    if (name == "toc") return R{R::Toc{TocForm::read(ctx)}};
    if (name == "index") return R{R::Index{IndexForm::read(ctx)}};
    if (name == "caption") return R{R::Caption{CaptionForm::read(ctx)}};
    if (name == "markEntry") return R{R::MarkEntry{MarkForm::read(ctx)}};
    if (name == "crossReference") return R{R::CrossRef{CrossRefForm::read(ctx, "heading")}};
    return open_sources(name);  // "createSource" and "sourceManager"
}

bool body(dialogs::DialogContext& ctx, dialogs::RefsDialog& f) {
    using R = dialogs::RefsDialog;
    if (std::holds_alternative<R::Sources>(f.page) || std::holds_alternative<R::Source>(f.page))
        return source_pages(ctx, f);
    bool close = false;
    // A page that hands over fills this slot; the new page takes the open one's place once the
    // page drawn has returned.
    dialogs::Next next = std::visit(dialogs::RefsPage{ctx, close}, f.page);
    if (next) f.page = std::move(*next);
    return close;
}

}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface::dialogs_layout {

namespace {

// The hyphenation form from the document's settings, the zone in the user's unit.
HyphenationForm hyphenation_form(const dialogs::DialogContext& ctx) {
    const doc::Settings& set = ctx.session.doc.settings;
    HyphenationForm f;
    f.auto_ = set.autoHyphenation;
    f.caps = set.hyphenateCaps;
    const float zone = std::isnan(set.hyphenationZone) ? 0.0f : std::max(set.hyphenationZone, 0.0f);
    f.zone = static_cast<float>(zone / options::factor());
    f.limit = set.consecutiveHyphenLimit;
    return f;
}

}  // namespace

std::optional<dialogs::LayoutDialog> open(std::string_view name, dialogs::DialogContext& ctx) {
    using L = dialogs::LayoutDialog;
    if (name == "lineNumbers") return L{LineNumbersForm::read(ctx)};
    if (name == "hyphenation") return L{hyphenation_form(ctx)};
    if (name == "manualHyphenation") return L{ManualForm::start(ctx)};
    if (name == "language") return L{LanguageForm::read(ctx)};
    if (name == "envelopes") return L{EnvelopeForm::read(ctx)};
    if (name == "labels") return L{LabelsForm::read(ctx)};
    return std::nullopt;
}

bool body(dialogs::DialogContext& ctx, dialogs::LayoutDialog& f) {
    struct Page {
        dialogs::DialogContext& ctx;
        bool operator()(LineNumbersForm& form) const { return line_numbers_ui(ctx, form); }
        bool operator()(HyphenationForm& form) const { return hyphenation_ui(ctx, form); }
        bool operator()(ManualForm& form) const { return manual_ui(ctx, form); }
        bool operator()(LanguageForm& form) const { return language_ui(ctx, form); }
        bool operator()(EnvelopeForm& form) const { return envelopes_ui(ctx, form); }
        bool operator()(LabelsForm& form) const { return labels_ui(ctx, form); }
    };
    return std::visit(Page{ctx}, f.form);
}

}  // namespace quirewell::interface::dialogs_layout

namespace quirewell::interface::dialogs_review {

std::optional<dialogs::ReviewDialog> open(std::string_view name, dialogs::DialogContext& ctx) {
    if (name == "compare" || name == "combine") {
        // A new form with its defaults, the differences labelled with the user name.
        CompareForm f;
        f.combine = name == "combine";
        f.author = ctx.session.author;
        return dialogs::ReviewDialog{std::move(f)};
    }
    if (name == "autoCorrect") return dialogs::ReviewDialog{dialogs::Box<AutoCorrectForm>(AutoCorrectForm::read(ctx))};
    if (name == "restrictEditing") state(ctx).visible = true;  // a side pane, no dialog
    return std::nullopt;
}

bool body(dialogs::DialogContext& ctx, dialogs::ReviewDialog& f) {
    struct Page {
        dialogs::DialogContext& ctx;
        bool operator()(CompareForm& form) const { return compare_ui(ctx, form); }
        bool operator()(dialogs::Box<AutoCorrectForm>& form) const { return autocorrect_ui(ctx, *form); }
    };
    return std::visit(Page{ctx}, f.form);
}

}  // namespace quirewell::interface::dialogs_review
