#pragma once
// The dialogs of the families whose bodies are drawn by their own modules (insert, references,
// review, layout) and the boxed forms of dialogs drawn elsewhere (lists, content controls).
#include <optional>
#include <string>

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

// Families: the inner form's tag and the forms of its pages.
struct RefsDialog {
    std::string refs;  // caption, captionNumbering, newLabel, crossRef, index, markEntry, toc,
                       // tocOptions, tocStyles, sources, source
    // The caption pages' form, and on the numbering page the form as the page found it (what
    // Cancel goes back to; not serialised).
    std::optional<dialogs_refs::CaptionForm> caption = std::nullopt;
    std::optional<dialogs_refs::CaptionForm> saved = std::nullopt;
    std::optional<dialogs_refs::CrossRefForm> crossRef = std::nullopt;
    // The contents pages' form, the form the options page found (not serialised) and the
    // contents level the styles page chose.
    std::optional<dialogs_refs::TocForm> toc = std::nullopt;
    std::optional<dialogs_refs::TocForm> tocSaved = std::nullopt;
    std::uint8_t level = 1;
    std::optional<dialogs_refs::IndexForm> index = std::nullopt;
    std::optional<dialogs_refs::MarkForm> markEntry = std::nullopt;
    // The source manager's chosen row and the source editor's form.
    std::optional<std::size_t> selected = std::nullopt;
    std::optional<dialogs_refs::SourceForm> source = std::nullopt;
};
struct ReviewDialog {
    std::string form;  // compare, autoCorrect
    std::optional<dialogs_review::CompareForm> compare = std::nullopt;
    std::optional<dialogs_review::AutoCorrectForm> autoCorrect = std::nullopt;
};
struct LayoutDialog {
    std::string form;  // lineNumbers, hyphenation, manualHyphenation, language, envelopes, labels
    std::optional<dialogs_layout::LanguageForm> language;
    std::optional<dialogs_layout::LineNumbersForm> lineNumbers = std::nullopt;
    std::optional<dialogs_layout::HyphenationForm> hyphenation = std::nullopt;
    std::optional<dialogs_layout::ManualForm> manual = std::nullopt;
    std::optional<dialogs_layout::EnvelopeForm> envelopes = std::nullopt;
    std::optional<dialogs_layout::LabelsForm> labels = std::nullopt;
};

// The family openers, asked in this order before the other dialogs.
std::optional<Dialog> open_refs_family(dialogs::DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_layout_family(dialogs::DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_review_family(dialogs::DialogContext& ctx, const OpenContext& c);
// The boxed forms drawn by other modules.
std::optional<Dialog> open_define_list(dialogs::DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_track_options(dialogs::DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_customize(dialogs::DialogContext& ctx,
                                     const OpenContext& c);  // customizeKeyboard/Ribbon/QuickAccess
std::optional<Dialog> open_control(dialogs::DialogContext& ctx, const OpenContext& c);

}  // namespace quirewell::interface::dialogs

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
