#pragma once
// The dialogs of the families whose bodies are drawn by their own modules (insert, references,
// review, layout) and the boxed forms of dialogs drawn elsewhere (lists, content controls).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/autocorrect.hpp"
#include "interface/dialogs/control_properties.hpp"
#include "interface/dialogs/define_list.hpp"
#include "interface/dialogs/envelopes_labels.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/language_dialog.hpp"
#include "interface/dialogs/layout_numbers.hpp"
#include "interface/dialogs/manual_hyphenation.hpp"
#include "interface/dialogs/refs_caption.hpp"
#include "interface/dialogs/refs_cross_ref.hpp"
#include "interface/dialogs/refs_index.hpp"
#include "interface/dialogs/refs_sources.hpp"
#include "interface/dialogs/refs_toc.hpp"
#include "interface/dialogs/review_compare.hpp"
#include "interface/dialogs/tabs_dialog.hpp"

namespace quirewell::interface {
namespace dialogs_lists {
struct TrackForm;
}
namespace dialogs_keyboard {
struct KeyboardForm;
}
namespace dialogs_ribbon {
struct RibbonForm;
}
}  // namespace quirewell::interface

namespace quirewell::interface::dialogs {

// Families: each holds the form of the one page open, a variant per page in the family's order.

// The references pages. The numbering and contents-options pages keep, apart from what scripts
// read, the form they were opened from (what Cancel goes back to).
struct RefsDialog {
    struct Caption {
        dialogs_refs::CaptionForm form;
    };
    struct CaptionNumbering {
        dialogs_refs::CaptionForm form;
        Box<dialogs_refs::CaptionForm> saved;
    };
    struct NewLabel {
        dialogs_refs::CaptionForm form;
    };
    struct CrossRef {
        dialogs_refs::CrossRefForm form;
    };
    struct Index {
        dialogs_refs::IndexForm form;
    };
    struct MarkEntry {
        dialogs_refs::MarkForm form;
    };
    struct Toc {
        dialogs_refs::TocForm form;
    };
    struct TocOptions {
        dialogs_refs::TocForm form;
        Box<dialogs_refs::TocForm> saved;
    };
    struct TocStyles {
        dialogs_refs::TocForm form;
        std::uint8_t level = 1;  // the contents level whose style is chosen, 1 to 9
    };
    struct Sources {
        std::optional<std::size_t> selected = std::nullopt;  // the chosen row of the source list
    };
    struct Source {
        Box<dialogs_refs::SourceForm> form;
    };
    std::variant<Caption, CaptionNumbering, NewLabel, CrossRef, Index, MarkEntry, Toc, TocOptions, TocStyles, Sources,
                 Source>
        page;
};
// The JSON tag ("refs") of each references page, in the variant's order.
inline constexpr std::array<std::string_view, 11> kRefsTags{"caption",   "captionNumbering", "newLabel", "crossRef",
                                                            "index",     "markEntry",        "toc",      "tocOptions",
                                                            "tocStyles", "sources",          "source"};

// The review dialogs: Compare (a combine too, by its form's switch) and AutoCorrect, whose form
// lives in an allocation of its own.
struct ReviewDialog {
    std::variant<dialogs_review::CompareForm, Box<dialogs_review::AutoCorrectForm>> form;
};
inline constexpr std::array<std::string_view, 2> kReviewTags{"compare", "autoCorrect"};

// The page-layout dialogs, in the family's order.
struct LayoutDialog {
    std::variant<dialogs_layout::LineNumbersForm, dialogs_layout::HyphenationForm, dialogs_layout::ManualForm,
                 dialogs_layout::LanguageForm, dialogs_layout::EnvelopeForm, dialogs_layout::LabelsForm>
        form;
};
inline constexpr std::array<std::string_view, 6> kLayoutTags{"lineNumbers", "hyphenation", "manualHyphenation",
                                                             "language",    "envelopes",   "labels"};

}  // namespace quirewell::interface::dialogs

namespace quirewell::interface::dialogs_refs {
// The references dialog of a name ("toc", "index", "caption", "markEntry", "createSource",
// "sourceManager", "crossReference"; compared exactly), read from the session; none for any
// other name.
std::optional<dialogs::RefsDialog> open(std::string_view name, dialogs::DialogContext& ctx);
// Draws the page of the dialog's kind and applies what the user did: the page stays, switches in
// place, or closes (true), a hand-over having installed its dialog in the slot first.
bool body(dialogs::DialogContext& ctx, dialogs::RefsDialog& d);
}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface::dialogs_layout {
// The page-layout dialog of a name ("lineNumbers", "hyphenation", "manualHyphenation",
// "language", "envelopes", "labels"; compared exactly), read from the session; none for any other.
std::optional<dialogs::LayoutDialog> open(std::string_view name, dialogs::DialogContext& ctx);
// Draws the panel of the dialog's form; true when the dialog closes in this frame.
bool body(dialogs::DialogContext& ctx, dialogs::LayoutDialog& d);
}  // namespace quirewell::interface::dialogs_layout

namespace quirewell::interface::dialogs_review {
// The review dialog of a name: "compare" and "combine" (its form's `combine` set), "autoCorrect";
// "restrictEditing" shows the Restrict Editing pane and gives none, as any other name does.
std::optional<dialogs::ReviewDialog> open(std::string_view name, dialogs::DialogContext& ctx);
// Draws the body of the open review dialog; true when it is finished.
bool body(dialogs::DialogContext& ctx, dialogs::ReviewDialog& d);
}  // namespace quirewell::interface::dialogs_review

namespace quirewell::interface::dialogs {
Json json(const ControlForm& f);
bool draw(dialogs::DialogContext& ctx, ControlForm& f);
Json json(const RefsDialog& f);
Json json(const ReviewDialog& f);
Json json(const LayoutDialog& f);
Json json(const dialogs_lists::TrackForm& f);
Json json(const dialogs_keyboard::KeyboardForm& f);
Json json(const dialogs_ribbon::RibbonForm& f);
// The families' bodies: each draws the page its form holds (and closes when it holds none).
bool draw(dialogs::DialogContext& ctx, RefsDialog& f);
bool draw(dialogs::DialogContext& ctx, ReviewDialog& f);
bool draw(dialogs::DialogContext& ctx, LayoutDialog& f);
bool draw(dialogs::DialogContext& ctx, dialogs_lists::TrackForm& f);
bool draw(dialogs::DialogContext& ctx, dialogs_keyboard::KeyboardForm& f);
bool draw(dialogs::DialogContext& ctx, dialogs_ribbon::RibbonForm& f);
}  // namespace quirewell::interface::dialogs
