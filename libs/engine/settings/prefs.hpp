#pragma once
// The user's editing preferences, kept as the member "editing" of the interface settings, and
// the display and AutoCorrect records inside them.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/props/color.hpp"
#include "engine/cmd_error.hpp"
#include "engine/forward.hpp"
#include "geom/units.hpp"

namespace quirewell::engine {

enum class InsertMark : uint8_t { underline, doubleUnderline, bold, italic, strikethrough, colorOnly, none };
enum class DeleteMark : uint8_t { strikethrough, doubleStrikethrough, hidden, caret, hash, underline, colorOnly };
enum class ChangeBar : uint8_t { outside, left, right, none };
enum class BalloonMode : uint8_t { revisions, inline_, commentsAndFormatting };
enum class CommentDisplay : uint8_t { margin, selected };

// How tracked changes and comments are shown.
struct MarkupOptions {
    bool comments = true;
    bool ink = true;
    bool insertionsDeletions = true;
    bool formatting = true;
    BalloonMode balloons = BalloonMode::commentsAndFormatting;
    CommentDisplay commentDisplay = CommentDisplay::margin;
    InsertMark insertMark = InsertMark::underline;
    std::optional<doc::props::Rgb> insertColor;
    DeleteMark deleteMark = DeleteMark::strikethrough;
    std::optional<doc::props::Rgb> deleteColor;
    ChangeBar changedLines = ChangeBar::outside;
    std::optional<doc::props::Rgb> changedLinesColor;
    bool trackFormatting = true;

    OrderedJson to_json() const;
    static std::expected<MarkupOptions, std::string> from_value(const Json& v);
    friend bool operator==(const MarkupOptions&, const MarkupOptions&) = default;
};

// Which formatting marks show even while all marks are off.
struct FormattingMarks {
    bool tabs = false;
    bool spaces = false;
    bool paragraphs = false;
    bool hidden = false;

    OrderedJson to_json() const;
    static std::expected<FormattingMarks, std::string> from_value(const Json& v);
    friend bool operator==(const FormattingMarks&, const FormattingMarks&) = default;
};

// The AutoCorrect settings: fifteen switches, all on by default, and five lists.
struct AutoCorrectPrefs {
    static constexpr std::array<std::string_view, 15> kSwitches = {
        "enabled", "replaceText", "twoInitialCaps", "capSentences", "capCells",
        "capDays", "capsLock",    "smartQuotes",    "fractions",    "ordinals",
        "dashes",  "links",       "bullets",        "numbering",    "borderLines"};
    std::array<bool, 15> switches{true, true, true, true, true, true, true, true,
                                  true, true, true, true, true, true, true};
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> removed;
    std::vector<std::string> exceptions;
    std::vector<std::string> exceptionsRemoved;
    std::vector<std::string> initialCapsExceptions;

    bool get(std::string_view name) const;
    void set(std::string_view name, bool on);

    OrderedJson to_json() const;
    // Never fails: a value that does not read gives the default record; one that reads is cleaned.
    static AutoCorrectPrefs lenient(const Json& v);
    AutoCorrectPrefs cleaned() const;
    friend bool operator==(const AutoCorrectPrefs&, const AutoCorrectPrefs&) = default;
};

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
    AutoCorrectPrefs autocorrect;

    // All sixteen members in their order; absent optionals as null.
    OrderedJson to_json() const;
    // Reads the object form: absent members take their defaults, unknown ones are ignored, a
    // value of the wrong type fails.
    static std::expected<Prefs, std::string> from_value(const Json& v);
    // Reads JSON text; also fails with "duplicate field `name`" when a member is given twice.
    static std::expected<Prefs, std::string> from_text(std::string_view text);
    friend bool operator==(const Prefs&, const Prefs&) = default;
};

}  // namespace quirewell::engine
