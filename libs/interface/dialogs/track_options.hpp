#pragma once
// The Track Changes Options dialog: which markup shows, balloons, where comments show, the
// marks and colours of insertions, deletions and changed lines, and whether formatting changes
// are tracked. Read from the session's markup options when it opens; OK sends every setting
// to `review.trackingOptions`.
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/forward.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace dialogs_lists {

struct TrackForm {
    bool comments = true, ink = true, insertionsDeletions = true, formatting = true;
    std::string balloons, commentDisplay, insertMark;
    std::string insertColor;  // "RRGGBB", or empty: by author
    std::string deleteMark;
    std::string deleteColor;  // "RRGGBB", or empty: by author
    std::string changedLines;
    std::string changedLinesColor;  // "RRGGBB", or empty: automatic
    bool trackFormatting = true;

    // The form on the session's current markup options, read from their description (as
    // `review.trackingOptions` gives it): missing or mistyped booleans read as true, texts as
    // empty, anything but six hexadecimal digits as an empty (automatic) colour.
    static TrackForm read(const engine::Session& session);
    // The thirteen arguments of `review.trackingOptions`.
    nlohmann::json params() const;
    // The form as scripts see it, fields in order.
    nlohmann::ordered_json to_json() const;
};

using Option = std::pair<std::string_view, std::string_view>;  // value, English caption

// The dialog's body, each frame: draws and edits the form. OK sends it to
// `review.trackingOptions` and closes whatever the outcome (a refusal goes to the status line);
// Cancel or Escape closes without sending. True when the dialog is to close.
bool track_options(dialogs::DialogContext& ctx, TrackForm& form);

}  // namespace dialogs_lists
}  // namespace quirewell::interface
