#pragma once
// The user's editing preferences, kept as the member "editing" of the interface settings, and
// the display and AutoCorrect records inside them.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/props/color.hpp"
#include "engine/cmd/tools/autocorrect_prefs.hpp"
#include "engine/cmd_error.hpp"
#include "engine/forward.hpp"
#include "engine/json_util.hpp"
#include "geom/units.hpp"
#include "layout/display/markup_options.hpp"

namespace quirewell::engine {

// How tracked changes, comments and formatting marks show: the display list's own records.
using layout::display::BalloonMode;
using layout::display::ChangeBar;
using layout::display::CommentDisplay;
using layout::display::DeleteMark;
using layout::display::FormattingMarks;
using layout::display::InsertMark;
using layout::display::MarkupOptions;

namespace session {

struct Prefs {
    bool countNotes = true;
    MarkupOptions markup;
    bool printMarkup = false;
    bool detectLanguage = true;
    bool typingReplacesSelection = true;
    bool insertKeyOvertype = false;
    bool overtype = false;
    std::optional<geom::Unit> measurementUnits;
    std::optional<std::string> region;
    std::optional<std::string> dictionariesFolder;
    FormattingMarks marks;
    bool markGrammar = true;
    bool ignoreUppercase = true;
    bool ignoreNumbers = true;
    bool ignoreInternet = true;
    cmd::tools::AutoCorrectPrefs autocorrect;

    // All sixteen members in their order, absent optionals as null.
    OrderedJson to_json() const;
    // Reads the object form: absent members take their defaults, unknown ones are ignored, a
    // value of the wrong type fails.
    static std::expected<Prefs, CmdError> from_value(const Json& v);
    friend bool operator==(const Prefs&, const Prefs&) = default;
};

}  // namespace session
}  // namespace quirewell::engine
