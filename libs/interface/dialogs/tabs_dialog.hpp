#pragma once
// The Tabs dialog: the tab stops of the paragraph at the caret and the document's default tab
// interval. Set, Clear and Clear All edit a working list; OK sends para.tabs the difference from
// the stops the dialog opened with. The dialog closes whatever the command answers.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/props/para_props.hpp"
#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs_para {

using dialogs::Json;

struct TabsForm {
    std::vector<doc::props::TabStop> stops;  // points, sorted by position on every Set
    float pos = 0;                           // the position field, in the unit
    doc::props::TabAlign align = doc::props::TabAlign::left;
    doc::props::TabLeader leader = doc::props::TabLeader::none;
    float defaultTab = 0;        // in the unit
    std::vector<float> cleared;  // points
    bool clearAll = false;
    std::optional<std::size_t> selected;
    // As read, for the arguments (not serialised).
    std::vector<doc::props::TabStop> initialStops;
    float initialDefaultTab = 0;

    // The caret paragraph's resolved stops (no clear stops, finite positions, at most 64) in
    // their resolved order, the first one selected; none without a paragraph at the caret.
    // Positions in the user's unit (`options::UNIT`).
    static std::optional<TabsForm> read(const dialogs::DialogContext& ctx);
    // The position field as a stop with the chosen alignment and leader, replacing stops and
    // cleared positions within half a point; nothing for a non-finite position or a full list.
    void set();
    // Removes the selected stop, else the one at the position field, into the cleared list.
    void clear();
    // Moves every stop, in list order, to the cleared list and remembers that all were cleared.
    void clear_all();
    // The arguments of para.tabs; none when nothing changed. A default interval that is no finite
    // number of points is sent as null, which leaves the document's as it is.
    std::optional<nlohmann::json> params() const;
};

// The dialog's body for one frame; true when it closes. Clear All moves every stop into the
// cleared list. OK first sets the typed position as Set would when nothing is selected, Clear All
// was not used, and the position is positive and neither a stop nor a cleared one; then it sends
// para.tabs the changes, when there are any, and closes whatever the command answers (a refusal
// is told in the status line by the command entry).
bool tabs(dialogs::DialogContext& ctx, TabsForm& f);

}  // namespace quirewell::interface::dialogs_para

namespace quirewell::interface::dialogs {

Json json(const dialogs_para::TabsForm& f);
bool draw(DialogContext& ctx, dialogs_para::TabsForm& f);

}  // namespace quirewell::interface::dialogs
