#pragma once
// The AutoCorrect dialog: the corrections made while typing, on three pages (AutoCorrect,
// AutoFormat As You Type, Math AutoCorrect). The switches go to the preferences with OK; the
// replacement and exception lists change entry by entry at once, each through tools.autocorrect,
// so Cancel leaves those changes in place.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/settings/prefs.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_review {

// A switch of the dialog: its preference (and argument) key, its English label and its page.
struct AutoCorrectSwitch {
    std::string_view key;
    const char* label;
    std::uint8_t tab;
};
inline constexpr std::size_t kAutoCorrectSwitchCount = 14;
extern const std::array<AutoCorrectSwitch, kAutoCorrectSwitchCount> kAutoCorrectSwitches;

struct AutoCorrectForm {
    std::uint8_t tab = 0;  // 0 AutoCorrect, 1 AutoFormat As You Type, 2 Math AutoCorrect
    engine::cmd::tools::AutoCorrectPrefs options;
    std::string from, to;  // "Replace:" and "With:"
    bool showExceptions = false;
    std::string exception;   // the exception being typed
    std::string mathFilter;  // the Math AutoCorrect page's "Replace:"
    std::string message;     // why the last command failed

    // A copy of the session's preferences.
    static AutoCorrectForm read(const dialogs::DialogContext& ctx);
    // What OK sends: the fourteen switches (never the master switch).
    nlohmann::json params() const;
};

// Runs tools.autocorrect with a list change; on success the form's lists come from the session
// again (its switches stay as edited) and the message empties, on failure the message is the
// command's. True on success.
bool list_change(dialogs::DialogContext& ctx, AutoCorrectForm& f, const nlohmann::json& args);

}  // namespace quirewell::interface::dialogs_review
