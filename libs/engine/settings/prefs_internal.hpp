#pragma once
// The preferences' JSON forms that the options command shares with the settings file.
#include "engine/settings/prefs.hpp"

namespace quirewell::engine {

// The formatting marks' JSON form in the preferences: every member in record order.
OrderedJson marks_json(const FormattingMarks& m);

}  // namespace quirewell::engine
