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
#include "interface/dialogs/restrict_pane.hpp"
#include "interface/dialogs/track_options.hpp"

namespace quirewell::interface::dialogs {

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
        Json operator()(const R::Source& p) const { return dialogs_refs::source_json(p.form); }
    };
    Json out = std::visit(Writer{}, f.page);
    out["refs"] = kRefsTags[f.page.index()];
    return out;
}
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
Json json(const LayoutDialog& f) {
    struct Writer {
        Json operator()(const dialogs_layout::LineNumbersForm& form) const {
            return dialogs_layout::line_numbers_json(form);
        }
        Json operator()(const dialogs_layout::HyphenationForm& form) const {
            return dialogs_layout::hyphenation_json(form);
        }
        Json operator()(const dialogs_layout::ManualForm& form) const { return dialogs_layout::manual_json(form); }
        Json operator()(const dialogs_layout::LanguageForm& form) const { return Json::parse(form.to_json().dump()); }
        Json operator()(const dialogs_layout::EnvelopeForm& form) const { return dialogs_layout::envelope_json(form); }
        Json operator()(const dialogs_layout::LabelsForm& form) const { return dialogs_layout::labels_json(form); }
    };
    Json out = std::visit(Writer{}, f.form);
    out["form"] = kLayoutTags[f.form.index()];
    return out;
}
Json json(const dialogs_lists::TrackForm& f) { return Json::parse(f.to_json().dump()); }
Json json(const dialogs_keyboard::KeyboardForm& f) { return f.to_json(); }
Json json(const dialogs_ribbon::RibbonForm& f) { return Json::parse(f.to_json().dump()); }

std::optional<Dialog> open_refs_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    using R = RefsDialog;
    if (c.name == "caption") return Dialog(R{R::Caption{dialogs_refs::CaptionForm::read(ctx)}});
    if (c.name == "index") return Dialog(R{R::Index{dialogs_refs::IndexForm::read(ctx)}});
    if (c.name == "markEntry") return Dialog(R{R::MarkEntry{dialogs_refs::MarkForm::read(ctx)}});
    if (c.name == "toc") return Dialog(R{R::Toc{dialogs_refs::TocForm::read(ctx)}});
    if (c.name == "crossReference") return Dialog(R{R::CrossRef{dialogs_refs::CrossRefForm::read(ctx, "heading")}});
    if (auto d = dialogs_refs::open_sources(c.name)) return Dialog(std::move(*d));
    return std::nullopt;
}

namespace {

// The hyphenation form from the document's settings, the zone in the user's unit.
dialogs_layout::HyphenationForm hyphenation_form(const dialogs::DialogContext& ctx) {
    const doc::Settings& set = ctx.session.doc.settings;
    dialogs_layout::HyphenationForm f;
    f.autoHyphenate = set.autoHyphenation;
    f.caps = set.hyphenateCaps;
    const float zone = std::isnan(set.hyphenationZone) ? 0.0f : std::max(set.hyphenationZone, 0.0f);
    f.zone = static_cast<float>(zone / options::factor());
    f.limit = set.consecutiveHyphenLimit;
    return f;
}

}  // namespace

std::optional<Dialog> open_layout_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    using namespace dialogs_layout;
    if (c.name == "lineNumbers") return Dialog(LayoutDialog{LineNumbersForm::read(ctx)});
    if (c.name == "hyphenation") return Dialog(LayoutDialog{hyphenation_form(ctx)});
    if (c.name == "manualHyphenation") return Dialog(LayoutDialog{ManualForm::start(ctx)});
    if (c.name == "language") return Dialog(LayoutDialog{LanguageForm::read(ctx.session)});
    if (c.name == "envelopes") return Dialog(LayoutDialog{EnvelopeForm::read(ctx)});
    if (c.name == "labels") return Dialog(LayoutDialog{LabelsForm::read(ctx)});
    return std::nullopt;
}

std::optional<Dialog> open_review_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    if (c.name == "compare" || c.name == "combine")
        return Dialog(ReviewDialog{dialogs_review::CompareForm::fresh(ctx, c.name == "combine")});
    if (c.name == "autoCorrect")
        return Dialog(ReviewDialog{Box<dialogs_review::AutoCorrectForm>(dialogs_review::AutoCorrectForm::read(ctx))});
    if (c.name == "restrictEditing") dialogs_review::state(ctx).visible = true;  // a side pane, no dialog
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

bool draw(dialogs::DialogContext& ctx, RefsDialog& f) {
    if (std::holds_alternative<R::Sources>(f.page) || std::holds_alternative<R::Source>(f.page))
        return dialogs_refs::source_pages(ctx, f);
    bool close = false;
    // A page that hands over fills this slot; the new page takes the open one's place once the
    // page drawn has returned.
    Next next = std::visit(RefsPage{ctx, close}, f.page);
    if (next) f.page = std::move(*next);
    return close;
}

bool draw(dialogs::DialogContext& ctx, LayoutDialog& f) {
    struct Page {
        dialogs::DialogContext& ctx;
        bool operator()(dialogs_layout::LineNumbersForm& form) const {
            return dialogs_layout::line_numbers_ui(ctx, form);
        }
        bool operator()(dialogs_layout::HyphenationForm& form) const {
            return dialogs_layout::hyphenation_ui(ctx, form);
        }
        bool operator()(dialogs_layout::ManualForm& form) const { return dialogs_layout::manual_ui(ctx, form); }
        bool operator()(dialogs_layout::LanguageForm& form) const { return dialogs_layout::language_ui(ctx, form); }
        bool operator()(dialogs_layout::EnvelopeForm& form) const { return dialogs_layout::envelopes_ui(ctx, form); }
        bool operator()(dialogs_layout::LabelsForm& form) const { return dialogs_layout::labels_ui(ctx, form); }
    };
    return std::visit(Page{ctx}, f.form);
}
bool draw(dialogs::DialogContext& ctx, ReviewDialog& f) {
    struct Page {
        dialogs::DialogContext& ctx;
        bool operator()(dialogs_review::CompareForm& form) const { return dialogs_review::compare_ui(ctx, form); }
        bool operator()(Box<dialogs_review::AutoCorrectForm>& form) const {
            return dialogs_review::autocorrect_ui(ctx, *form);
        }
    };
    return std::visit(Page{ctx}, f.form);
}
bool draw(dialogs::DialogContext& ctx, dialogs_lists::TrackForm& f) { return dialogs_lists::track_options(ctx, f); }
bool draw(dialogs::DialogContext& ctx, dialogs_keyboard::KeyboardForm& f) {
    return dialogs_keyboard::customize_keyboard(ctx, f);
}
bool draw(dialogs::DialogContext& ctx, dialogs_ribbon::RibbonForm& f) {
    return dialogs_ribbon::customize_ribbon(ctx, f);
}

}  // namespace quirewell::interface::dialogs
