#pragma once
// Direction and script runs, and what fallback knows about scripts.
//
//   direction_runs("abc אבג") → [{0,4,ltr}, {4,10,rtl}]   (neutral characters join the earlier run)
//   script::script_runs("abc, абв") → [{0,5}, {5,11}]      (Common/Inherited join the current run)
//
// Unicode data (Bidi_Class, Script, script long names) comes from ICU. Pure functions.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quirewell::fonts {

struct DirectionRun {
    size_t start = 0;
    size_t end = 0;
    bool rtl = false;
    friend bool operator==(const DirectionRun&, const DirectionRun&) = default;
};

// Runs of one direction covering the text (one left-to-right run for text without a strong
// character, the empty text included). No embedding levels are resolved.
std::vector<DirectionRun> direction_runs(std::string_view text);

// Whether the text holds a character of bidirectional class R or AL.
bool has_rtl(std::string_view text);

namespace script {

struct ScriptRun {
    size_t start = 0;
    size_t end = 0;
    friend bool operator==(const ScriptRun&, const ScriptRun&) = default;
};

// Runs of one script (Hiragana, Katakana and Bopomofo count as Han) covering the text.
std::vector<ScriptRun> script_runs(std::string_view text);

// A Unicode Script property value, as ICU numbers it (its UScriptCode).
using Script = int;

// Whether c's script needs OpenType layout tables (Arabic, the Indic scripts, Thai, …).
bool needs_layout_tables(char32_t c);
// The preferred fallback families of a script, in rank order (empty for most scripts).
std::span<const std::string_view> preferred_families(Script script);
// Rank of a family as fallback for c: list position, then list length when the family name
// contains the script's name, else length + 1.
unsigned fallback_rank(char32_t c, std::string_view family);

}  // namespace script

}  // namespace quirewell::fonts
