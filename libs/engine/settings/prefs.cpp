/*
 * Reads and writes the editing preferences as JSON, with their markup options, formatting marks
 * and AutoCorrect record. Reading runs from prefs_from_text to Prefs::from_value, which walks the
 * members through each_member and hands nested records to their own readers. Each record reader
 * fills a fresh default record, so missing members keep their defaults and an error leaves no
 * half-read result. AutoCorrect is the exception to strict reading: its errors end in a default
 * record instead of failing the preferences. The writers put members in the order of the name
 * tables, which is also the order of the array form.
 */
#include "engine/settings/prefs.hpp"
#include "engine/settings/prefs_internal.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "docjson/error.hpp"
#include "docjson/value.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/json_util.hpp"

namespace quirewell::engine {
namespace {

// The name table of an enum, used in both directions: the writers index it with the enumerator's
// value, and read_enum turns a position back into an enumerator.
template <class E>
constexpr const auto& kNames = doc::Keywords<E>::names;

// Array records are read by position, so moving a name would give stored arrays another meaning.
// [true, false] sets comments to true and ink to false.
constexpr std::array<std::string_view, 13> kMarkupMembers = {
    "comments",       "ink",         "insertionsDeletions", "formatting",  "balloons",     "commentDisplay",
    "insertMark",     "insertColor", "deleteMark",          "deleteColor", "changedLines", "changedLinesColor",
    "trackFormatting"};
constexpr std::array<std::string_view, 4> kMarkMembers = {"tabs", "spaces", "paragraphs", "hidden"};
// The members of the editing preferences and of the AutoCorrect record in their written order:
// the positions of a record stored as an array.
constexpr std::array<std::string_view, 16> kPrefsMembers = {"countNotes",
                                                            "markup",
                                                            "printMarkup",
                                                            "detectLanguage",
                                                            "typingReplacesSelection",
                                                            "insertKeyOvertype",
                                                            "overtype",
                                                            "measurementUnits",
                                                            "region",
                                                            "dictionariesFolder",
                                                            "marks",
                                                            "markGrammar",
                                                            "ignoreUppercase",
                                                            "ignoreNumbers",
                                                            "ignoreInternet",
                                                            "autocorrect"};
constexpr std::array<std::string_view, 20> kAutoCorrectMembers = [] {
    std::array<std::string_view, 20> names{};
    // The switches must fill positions 0 to 14, because the five lists are set at 15 to 19 by
    // hand. A sixteenth switch would have its name overwritten by "entries" and could no longer be
    // read from the array form.
    for (std::size_t i = 0; i < cmd::tools::kAutoCorrectSwitches.size(); ++i)
        names[i] = cmd::tools::kAutoCorrectSwitches[i].first;
    names[15] = "entries";
    names[16] = "removed";
    names[17] = "exceptions";
    names[18] = "exceptionsRemoved";
    names[19] = "initialCapsExceptions";
    return names;
}();

std::string wrong_type(std::string_view name, std::string_view want) {
    return "invalid type for field `" + std::string(name) + "`: expected " + std::string(want);
}

std::expected<bool, CmdError> read_bool(const Json& v, std::string_view name) {
    // Nothing is converted: 0, 1 and "true" are refused, and the error names the member.
    if (!v.is_boolean()) return fail(wrong_type(name, "a boolean"));
    return v.get<bool>();
}

// Declared ahead because read_enum builds error texts with it and its definition comes later.
std::string found(const Json& v);

// A value name, or an object whose one member is named by the value and holds null. The members
// of the display records and the measurement unit refuse other values with the JSON reader's
// texts, which name neither the member nor the record; the other members say which member refused.
template <class E, std::size_t N>
std::expected<E, CmdError> read_enum(const Json& v, std::string_view name, const std::array<std::string_view, N>& names,
                                     bool reader_texts = false) {
    // The text "x" and the object {"x": null} are the same choice. Past these two forms the
    // branches differ in the error they give: with reader_texts, an object of one member is
    // refused for that member's value, an object of none or several for its size, and other types
    // for being neither text nor map.
    std::string key;
    if (v.is_string())
        key = v.get<std::string>();
    else if (v.is_object() && v.size() == 1 && v.begin()->is_null())
        key = v.begin().key();
    else if (v.is_object() && v.size() == 1 && reader_texts)
        return fail("invalid type: " + found(*v.begin()) + ", expected unit");
    else if (v.is_object() && v.size() != 1)
        return fail(reader_texts
                        ? std::string("invalid value: map, expected map with a single key")
                        : "invalid value for field `" + std::string(name) + "`: map, expected map with a single key");
    else
        return fail(reader_texts ? "invalid type: " + found(v) + ", expected string or map"
                                 : wrong_type(name, "string or map"));
    // The position becomes the enumerator, so names must list the values from 0 upward without
    // gaps. The comparison is exact, including case.
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == key) return static_cast<E>(i);
    if (reader_texts) return fail("unknown variant `" + key + "`, expected " + docjson::variant_list(names.data(), N));
    std::string listed;
    for (std::size_t i = 0; i < N; ++i) listed += (i ? ", `" : "`") + std::string(names[i]) + "`";
    return fail("unknown value `" + key + "` for field `" + std::string(name) + "`, expected one of " + listed);
}

// A value as the reading errors name what they found.
std::string found(const Json& v) {
    // The JSON library keeps signed and unsigned integers as separate types; both are named
    // integer here. For a string, dump adds quotes and escapes, so its bounds show in the message.
    switch (v.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer `" + v.dump() + "`";
    case Json::value_t::number_float:
        return "floating point `" + v.dump() + "`";
    case Json::value_t::string:
        return "string " + v.dump();
    case Json::value_t::array:
        return "sequence";
    default:
        return "map";
    }
}

// A revision-mark colour: null for none, else a colour in the JSON form of colours (the text
// RRGGBB with or without "#", white space around it ignored, or the array [r, g, b]), refused
// with the JSON reader's texts.
std::expected<std::optional<doc::props::Rgb>, CmdError> read_color(const Json& v) {
    // Null succeeds with an empty optional: it says that no colour is set and is not an error.
    if (v.is_null()) return std::optional<doc::props::Rgb>{};
    auto c = docjson::from_value<doc::props::Rgb>(v);
    if (!c) return fail(c.error().message);
    return std::optional<doc::props::Rgb>(*c);
}

Json color_json(const std::optional<doc::props::Rgb>& c) {
    if (!c) return nullptr;
    // Writes numbers, a form that read_color takes back: yellow gives [255, 255, 0].
    return Json::array({c->r, c->g, c->b});
}

// Calls read(name, value) for each member of an object; the first failure ends the walk. A
// record of several `members` may also come as an array of its members in order.
template <class F>
std::expected<void, CmdError> each_member(const Json& v, std::string_view record, F read) {
    // Whether a name is known is left to the callback; the walk itself refuses just a value that
    // is no object.
    if (!v.is_object()) return fail("invalid type: " + found(v) + ", expected struct " + std::string(record));
    for (auto it = v.begin(); it != v.end(); ++it)
        if (auto r = read(it.key(), *it); !r) return r;
    return {};
}
template <std::size_t N, class F>
std::expected<void, CmdError> each_member(const Json& v, std::string_view record,
                                          const std::array<std::string_view, N>& members, F read) {
    if (!v.is_array()) return each_member(v, record, read);
    // A shorter array is accepted and leaves the later members untouched, so [true] for the
    // formatting marks sets tabs alone. Five elements there are refused, since no name exists for
    // the fifth position.
    if (v.size() > N) return fail("invalid length " + std::to_string(v.size()) + ", expected fewer elements in array");
    for (std::size_t i = 0; i < v.size(); ++i)
        if (auto r = read(std::string(members[i]), v[i]); !r) return r;
    return {};
}

}  // namespace

namespace detail {

// The markup options' JSON form in the preferences: every member in record order.
OrderedJson markup_json(const MarkupOptions& m) {
    OrderedJson o;
    o["comments"] = m.comments;
    o["ink"] = m.ink;
    o["insertionsDeletions"] = m.insertionsDeletions;
    o["formatting"] = m.formatting;
    // The enumerator's value is the index, the reverse of the cast in read_enum, so the field has
    // to hold a declared enumerator.
    o["balloons"] = kNames<BalloonMode>[static_cast<std::size_t>(m.balloons)];
    o["commentDisplay"] = kNames<CommentDisplay>[static_cast<std::size_t>(m.commentDisplay)];
    o["insertMark"] = kNames<InsertMark>[static_cast<std::size_t>(m.insertMark)];
    o["insertColor"] = color_json(m.insertColor);
    o["deleteMark"] = kNames<DeleteMark>[static_cast<std::size_t>(m.deleteMark)];
    o["deleteColor"] = color_json(m.deleteColor);
    o["changedLines"] = kNames<ChangeBar>[static_cast<std::size_t>(m.changedLines)];
    o["changedLinesColor"] = color_json(m.changedLinesColor);
    o["trackFormatting"] = m.trackFormatting;
    return o;
}

}  // namespace detail

// A member of the display records: refused with the JSON reader's texts.
template <class E>
std::expected<E, CmdError> display_enum(const Json& v, std::string_view name) {
    return read_enum<E>(v, name, kNames<E>, true);
}

namespace {

// The markup options from an object (members by name, missing ones default) or an array (members
// in order).
std::expected<MarkupOptions, CmdError> read_markup(const Json& v) {
    MarkupOptions m;
    // A failure in the callback ends the walk and QW_TRY passes the error on, so m is returned
    // only after the given members were read without one.
    QW_TRY(each_member(v, "MarkupOptions", kMarkupMembers,
                       [&](const std::string& k, const Json& x) -> std::expected<void, CmdError> {
                           if (k == "comments")
                               m.comments = QW_TRY(read_bool(x, k));
                           else if (k == "ink")
                               m.ink = QW_TRY(read_bool(x, k));
                           else if (k == "insertionsDeletions")
                               m.insertionsDeletions = QW_TRY(read_bool(x, k));
                           else if (k == "formatting")
                               m.formatting = QW_TRY(read_bool(x, k));
                           else if (k == "balloons")
                               m.balloons = QW_TRY((display_enum<BalloonMode>(x, k)));
                           else if (k == "commentDisplay")
                               m.commentDisplay = QW_TRY((display_enum<CommentDisplay>(x, k)));
                           else if (k == "insertMark")
                               m.insertMark = QW_TRY((display_enum<InsertMark>(x, k)));
                           else if (k == "insertColor")
                               m.insertColor = QW_TRY(read_color(x));
                           else if (k == "deleteMark")
                               m.deleteMark = QW_TRY((display_enum<DeleteMark>(x, k)));
                           else if (k == "deleteColor")
                               m.deleteColor = QW_TRY(read_color(x));
                           else if (k == "changedLines")
                               m.changedLines = QW_TRY((display_enum<ChangeBar>(x, k)));
                           else if (k == "changedLinesColor")
                               m.changedLinesColor = QW_TRY(read_color(x));
                           else if (k == "trackFormatting")
                               m.trackFormatting = QW_TRY(read_bool(x, k));
                           // A name that matches no branch is ignored, so an object with extra
                           // members still loads. For the same reason a name that stands in
                           // kMarkupMembers but not in this chain would be skipped without an
                           // error.
                           return {};
                       }));
    return m;
}

}  // namespace

// The member order follows kMarkMembers, so the values in written order also form a valid array
// record.
OrderedJson marks_json(const FormattingMarks& m) {
    OrderedJson o;
    o["tabs"] = m.tabs;
    o["spaces"] = m.spaces;
    o["paragraphs"] = m.paragraphs;
    o["hidden"] = m.hidden;
    return o;
}

namespace {

// The formatting marks, read as the markup options are.
std::expected<FormattingMarks, CmdError> read_marks(const Json& v) {
    FormattingMarks m;
    // One wrong member fails the whole record: {"tabs": true, "spaces": 1} gives an error and no
    // marks.
    QW_TRY(each_member(v, "FormattingMarks", kMarkMembers,
                       [&](const std::string& k, const Json& x) -> std::expected<void, CmdError> {
                           if (k == "tabs")
                               m.tabs = QW_TRY(read_bool(x, k));
                           else if (k == "spaces")
                               m.spaces = QW_TRY(read_bool(x, k));
                           else if (k == "paragraphs")
                               m.paragraphs = QW_TRY(read_bool(x, k));
                           else if (k == "hidden")
                               m.hidden = QW_TRY(read_bool(x, k));
                           return {};
                       }));
    return m;
}

}  // namespace

// The pointer leads into ac itself, so writing through it changes the record, and it is valid only
// as long as ac is. A name that is no switch gives null, which lenient_autocorrect uses to tell
// switches from lists.
bool* cmd::tools::autocorrect_switch(AutoCorrectPrefs& ac, std::string_view name) {
    for (const auto& [key, member] : kAutoCorrectSwitches)
        if (key == name) return &(ac.*member);
    return nullptr;
}

const bool* cmd::tools::autocorrect_switch(const AutoCorrectPrefs& ac, std::string_view name) {
    for (const auto& [key, member] : kAutoCorrectSwitches)
        if (key == name) return &(ac.*member);
    return nullptr;
}

OrderedJson cmd::tools::AutoCorrectPrefs::to_json() const {
    OrderedJson o;
    // The switches are written in table order and the five lists after them, which matches
    // kAutoCorrectMembers.
    for (const auto& [key, member] : kAutoCorrectSwitches) o[std::string(key)] = this->*member;
    OrderedJson e = OrderedJson::array();
    // Each replacement is a pair in an array, such as ["teh", "the"]; this keeps the order of the
    // entries and even repeated texts, which an object could not hold.
    for (const auto& [from, to] : entries) e.push_back(OrderedJson::array({from, to}));
    o["entries"] = std::move(e);
    o["removed"] = removed;
    o["exceptions"] = exceptions;
    o["exceptionsRemoved"] = exceptionsRemoved;
    o["initialCapsExceptions"] = initialCapsExceptions;
    return o;
}

namespace {

std::expected<std::vector<std::string>, CmdError> read_strings(const Json& v, std::string_view name) {
    // An empty array is valid and gives an empty list. One element that is not text refuses the
    // whole list rather than being skipped.
    if (!v.is_array()) return fail(wrong_type(name, "an array of strings"));
    std::vector<std::string> out;
    for (const auto& e : v) {
        if (!e.is_string()) return fail(wrong_type(name, "an array of strings"));
        out.push_back(e.get<std::string>());
    }
    return out;
}

bool one_line_item(std::string_view s, std::size_t max_chars) {
    // Trimming serves the test alone: " a " passes and keeps its spaces, while a text of nothing
    // but white space fails.
    if (base::trim_white_space(s).empty()) return false;
    if (s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos) return false;
    // The limit counts characters, not bytes, so 255 letters é fit although they take 510 bytes in
    // UTF-8.
    return base::utf8::count_chars(s) <= max_chars;
}

}  // namespace

cmd::tools::AutoCorrectPrefs cmd::tools::lenient_autocorrect(const Json& v) {
    AutoCorrectPrefs a;
    // Any other type, null included, means the defaults. each_member would refuse it as well and
    // lead to the same result below.
    if (!v.is_object() && !v.is_array()) return a;
    auto r = each_member(v, "AutoCorrectPrefs", kAutoCorrectMembers,
                         [&](const std::string& k, const Json& x) -> std::expected<void, CmdError> {
                             if (bool* on = autocorrect_switch(a, k)) {
                                 if (!x.is_boolean()) return fail(wrong_type(k, "a boolean"));
                                 *on = x.get<bool>();
                                 return {};
                             }
                             if (k == "entries") {
                                 if (!x.is_array()) return fail(wrong_type(k, "an array of pairs"));
                                 for (const auto& e : x) {
                                     // The size is tested before e[0] and e[1] are touched, since
                                     // the library's operator[] on a constant array does not allow
                                     // an index past the end.
                                     if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string())
                                         return fail(wrong_type(k, "an array of pairs"));
                                     a.entries.emplace_back(e[0].get<std::string>(), e[1].get<std::string>());
                                 }
                             } else if (k == "removed")
                                 a.removed = QW_TRY(read_strings(x, k));
                             else if (k == "exceptions")
                                 a.exceptions = QW_TRY(read_strings(x, k));
                             else if (k == "exceptionsRemoved")
                                 a.exceptionsRemoved = QW_TRY(read_strings(x, k));
                             else if (k == "initialCapsExceptions")
                                 a.initialCapsExceptions = QW_TRY(read_strings(x, k));
                             return {};
                         });
    // By now a may be partly filled, so a fresh record is returned instead: one malformed entry
    // drops the whole AutoCorrect record, but not the preferences around it.
    if (!r) return AutoCorrectPrefs{};
    return a.cleaned();
}

// Builds a new record and leaves this one as it is. Items that break a limit are dropped without
// an error, and cleaning a cleaned record changes nothing more.
cmd::tools::AutoCorrectPrefs cmd::tools::AutoCorrectPrefs::cleaned() const {
    AutoCorrectPrefs c;
    for (const auto& [key, member] : kAutoCorrectSwitches) c.*member = this->*member;
    std::set<std::string> froms;
    for (const auto& [from, to] : entries) {
        // The limit counts kept entries, so dropped ones take no room.
        if (c.entries.size() >= 10000) break;
        if (!one_line_item(from, 255)) continue;
        // The replacement may be empty or blank, unlike the text it replaces, but must stay on one
        // line and within 2000 characters.
        if (to.find('\n') != std::string::npos || to.find('\r') != std::string::npos) continue;
        if (base::utf8::count_chars(to) > 2000) continue;
        // Tested last, so that a dropped entry does not claim its text: if the first entry for
        // "teh" has a replacement of two lines, a later pair "teh", "the" is still kept. Of
        // several valid entries for one text the first wins.
        if (!froms.insert(from).second) continue;
        c.entries.emplace_back(from, to);
    }
    auto clean_list = [](const std::vector<std::string>& in) {
        std::vector<std::string> out;
        std::set<std::string> seen;
        for (const auto& s : in) {
            if (out.size() >= 10000) break;
            // The order of the two tests keeps an unusable string out of seen. The first of equal
            // strings stays in its place, and the comparison is exact, so "Abc" and "abc" both
            // remain.
            if (one_line_item(s, 255) && seen.insert(s).second) out.push_back(s);
        }
        return out;
    };
    c.removed = clean_list(removed);
    c.exceptions = clean_list(exceptions);
    c.exceptionsRemoved = clean_list(exceptionsRemoved);
    c.initialCapsExceptions = clean_list(initialCapsExceptions);
    return c;
}

OrderedJson session::Prefs::to_json() const {
    OrderedJson o;
    o["countNotes"] = countNotes;
    o["markup"] = detail::markup_json(markup);
    o["printMarkup"] = printMarkup;
    o["detectLanguage"] = detectLanguage;
    o["typingReplacesSelection"] = typingReplacesSelection;
    o["insertKeyOvertype"] = insertKeyOvertype;
    o["overtype"] = overtype;
    // An unset optional is written as null rather than left out; from_value turns null back into
    // unset, so these three members survive a round trip.
    o["measurementUnits"] = measurementUnits ? OrderedJson(measurementUnits->name()) : OrderedJson(nullptr);
    o["region"] = region ? OrderedJson(*region) : OrderedJson(nullptr);
    o["dictionariesFolder"] = dictionariesFolder ? OrderedJson(*dictionariesFolder) : OrderedJson(nullptr);
    o["marks"] = marks_json(marks);
    o["markGrammar"] = markGrammar;
    o["ignoreUppercase"] = ignoreUppercase;
    o["ignoreNumbers"] = ignoreNumbers;
    o["ignoreInternet"] = ignoreInternet;
    o["autocorrect"] = autocorrect.to_json();
    return o;
}

std::expected<session::Prefs, CmdError> session::Prefs::from_value(const Json& v) {
    session::Prefs p;
    // Writes to out directly and returns just success or failure, because null is a valid value
    // here and can't stand for an error.
    auto opt_text = [](const Json& x, std::string_view k,
                       std::optional<std::string>& out) -> std::expected<void, CmdError> {
        if (x.is_null())
            out.reset();
        else if (x.is_string())
            out = x.get<std::string>();
        else
            return fail(wrong_type(k, "null or a string"));
        return {};
    };
    // Known members other than autocorrect are strict: one wrong value fails the whole call and p
    // is dropped. A malformed autocorrect member falls back to its defaults while the others are
    // still read. Unknown names reach the final return of the callback and are ignored.
    QW_TRY(each_member(
        v, "Prefs", kPrefsMembers, [&](const std::string& k, const Json& x) -> std::expected<void, CmdError> {
            if (k == "countNotes")
                p.countNotes = QW_TRY(read_bool(x, k));
            else if (k == "markup")
                p.markup = QW_TRY(read_markup(x));
            else if (k == "printMarkup")
                p.printMarkup = QW_TRY(read_bool(x, k));
            else if (k == "detectLanguage")
                p.detectLanguage = QW_TRY(read_bool(x, k));
            else if (k == "typingReplacesSelection")
                p.typingReplacesSelection = QW_TRY(read_bool(x, k));
            else if (k == "insertKeyOvertype")
                p.insertKeyOvertype = QW_TRY(read_bool(x, k));
            else if (k == "overtype")
                p.overtype = QW_TRY(read_bool(x, k));
            else if (k == "measurementUnits") {
                // Null means that no unit is chosen and has to be tested first, as read_enum would
                // refuse it.
                if (x.is_null())
                    p.measurementUnits.reset();
                else
                    p.measurementUnits =
                        geom::Unit(QW_TRY(read_enum<geom::Unit::Value>(x, k, geom::Unit::keywords, true)));
            } else if (k == "region") {
                if (auto e = opt_text(x, k, p.region); !e) return e;
            } else if (k == "dictionariesFolder") {
                if (auto e = opt_text(x, k, p.dictionariesFolder); !e) return e;
            } else if (k == "marks")
                p.marks = QW_TRY(read_marks(x));
            else if (k == "markGrammar")
                p.markGrammar = QW_TRY(read_bool(x, k));
            else if (k == "ignoreUppercase")
                p.ignoreUppercase = QW_TRY(read_bool(x, k));
            else if (k == "ignoreNumbers")
                p.ignoreNumbers = QW_TRY(read_bool(x, k));
            else if (k == "ignoreInternet")
                p.ignoreInternet = QW_TRY(read_bool(x, k));
            else if (k == "autocorrect")
                p.autocorrect = cmd::tools::lenient_autocorrect(x);
            return {};
        }));
    return p;
}

namespace detail {

// The preferences of a JSON text; also fails with "duplicate field `name`" when a member is given
// twice (what the settings' own reader cannot see, as its values hold each name once).
std::expected<session::Prefs, CmdError> prefs_from_text(std::string_view text) {
    // A text that fails to parse ends here with the parser's error, before any member is read.
    return session::Prefs::from_value(QW_TRY(parse_checked(text)));
}

}  // namespace detail

}  // namespace quirewell::engine
