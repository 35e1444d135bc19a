// The seven plain enumerations of the JSON form: exactly three spellings each, written as a string
// or as the one key of an object whose value is null; anything else ends the read with its
// message. Native documents and recovery snapshots read them alike.
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/snapshot.hpp"

namespace {

using namespace quirewell;

// Where an enumeration sits in a document (its value at "@"), its spellings in order, and the
// value read back as its position among them (nothing when absent).
struct Place {
    const char* name;
    std::string json;
    std::array<const char*, 3> spellings;
    bool optional;
    std::function<std::optional<int>(const doc::Document&)> value;
};

template <class E>
std::optional<int> pos(E e) {
    return static_cast<int>(e);
}
template <class E>
std::optional<int> pos(const std::optional<E>& e) {
    return e ? std::optional<int>(static_cast<int>(*e)) : std::nullopt;
}

const Place kPlaces[] = {
    {"revision kind",
     R"({"revisions": [{"kind": @, "author": "a", "date": ""}]})",
     {"insert", "delete", "format"},
     false,
     [](const doc::Document& d) { return pos(d.revisions.at(0).kind); }},
    {"zoom fit",
     R"({"settings": {"zoom": {"percent": 90, "fit": @}}})",
     {"onePage", "pageWidth", "textWidth"},
     true,
     [](const doc::Document& d) { return pos(d.settings.zoom.value().fit); }},
    {"equation break",
     R"({"settings": {"math": {"brkBin": @}}})",
     {"before", "after", "repeat"},
     false,
     [](const doc::Document& d) { return pos(d.settings.math.value().brkBin); }},
    {"equation break at a minus",
     R"({"settings": {"math": {"brkBinSub": @}}})",
     {"minusMinus", "minusPlus", "plusMinus"},
     false,
     [](const doc::Document& d) { return pos(d.settings.math.value().brkBinSub); }},
    {"vertical alignment of characters",
     R"({"styles": {"defaultChr": {"vertAlign": @}}})",
     {"baseline", "superscript", "subscript"},
     true,
     [](const doc::Document& d) { return pos(d.styles.defaultChr.vert_align); }},
    {"text direction",
     R"({"lastSection": {"textDirection": @}})",
     {"horizontal", "down", "up"},
     false,
     [](const doc::Document& d) { return pos(d.lastSection.textDirection); }},
    {"text box anchor",
     R"({"parts": {"1": {"kind": "textBox", "blocks": [], "body": {"anchor": @}}}})",
     {"top", "center", "bottom"},
     false,
     [](const doc::Document& d) { return pos(d.parts.at(1).body.anchor); }},
};

std::string at(const std::string& json, const std::string& value) {
    std::string out = json;
    out.replace(out.find('@'), 1, value);
    return out;
}

// The document read both ways; both must agree on success and on the message.
std::expected<doc::Document, std::string> read(const std::string& json) {
    auto native = docjson::document_from_json(json);
    auto snap = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(
        R"({"version": 1, "info": {"id": "x", "name": "n", "savedAt": "t"}, "generation": 1, "document": )" + json +
        "}")));
    EXPECT_EQ(native.has_value(), snap.has_value()) << json;
    if (!native) {
        // A text cut short is cut short only in the native form; the snapshot closes after it.
        if (!snap && !native.error().message.starts_with("EOF")) {
            EXPECT_EQ(snap.error().message, native.error().message) << json;
        }
        return std::unexpected(native.error().message);
    }
    if (snap) {
        EXPECT_EQ(snap->document, *native) << json;
    }
    return std::move(*native);
}

TEST(EnumSpellings, EachSpellingInBothForms) {
    for (const Place& p : kPlaces)
        for (int i = 0; i < 3; ++i) {
            const std::string s = p.spellings[static_cast<std::size_t>(i)];
            // A first letter written as an escape is the same spelling.
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned char>(s[0]));
            for (const std::string& form : {"\"" + s + "\"", "{\"" + s + "\": null}", "{ \"" + s + "\" :null }",
                                            std::string("\"") + esc + s.substr(1) + "\""}) {
                auto d = read(at(p.json, form));
                ASSERT_TRUE(d) << p.name << " " << form << ": " << d.error();
                EXPECT_EQ(p.value(*d), i) << p.name << " " << form;
            }
        }
}

TEST(EnumSpellings, OtherTextsAreUnknownAndListTheSpellings) {
    for (const Place& p : kPlaces) {
        const std::string first = p.spellings[0];
        std::string upper = first;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string capital = first;
        capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
        const std::string list =
            std::string("one of `") + p.spellings[0] + "`, `" + p.spellings[1] + "`, `" + p.spellings[2] + "`";
        for (const std::string& wrong :
             {capital, upper, " " + first, first + " ", std::string(), std::string("centre")}) {
            const std::string message = "unknown variant `" + wrong + "`, expected " + list;
            for (const std::string& form : {"\"" + wrong + "\"", "{\"" + wrong + "\": null}"}) {
                auto d = read(at(p.json, form));
                ASSERT_FALSE(d) << p.name << " " << form;
                EXPECT_EQ(d.error(), message) << p.name << " " << form;
            }
        }
    }
}

TEST(EnumSpellings, MalformedOneKeyFormsAndOtherValues) {
    struct Bad {
        std::string value;
        std::string message;
    };
    for (const Place& p : kPlaces) {
        const std::string s = p.spellings[2];
        const Bad cases[] = {
            {"{\"" + s + "\": 1}", "invalid type: integer `1`, expected unit"},
            {"{\"" + s + "\": \"\"}", "invalid type: string \"\", expected unit"},
            {"{\"" + s + "\": null, \"x\": 1}", "expected value"},
            {"{\"" + s + "\" null}", "expected `:`"},
            {"{\"" + s + "\"", "EOF while parsing an object"},
            {"{}", "expected value"},
            {"{5: null}", "key must be a string"},
            {"{[]: null}", "key must be a string"},
            {"{", "EOF while parsing an object"},
            {"{\"nope\" 5}", "unknown variant `nope`, expected one of `" + std::string(p.spellings[0]) + "`, `" +
                                 p.spellings[1] + "`, `" + s + "`"},
            {"1", "expected value"},
            {"true", "expected value"},
            {"[\"" + s + "\"]", "expected value"},
        };
        for (const Bad& c : cases) {
            // A value cut short stays cut short: the rest of the document is left off.
            std::string json = at(p.json, c.value);
            if (c.message.starts_with("EOF")) json = json.substr(0, p.json.find('@') + c.value.size());
            auto d = read(json);
            ASSERT_FALSE(d) << p.name << " " << c.value;
            EXPECT_EQ(d.error(), c.message) << p.name << " " << c.value;
        }
        // Null is an absent value only where the member is optional.
        auto d = read(at(p.json, "null"));
        if (p.optional) {
            ASSERT_TRUE(d) << p.name << ": " << d.error();
            EXPECT_EQ(p.value(*d), std::nullopt) << p.name;
        } else {
            ASSERT_FALSE(d) << p.name;
            EXPECT_EQ(d.error(), "expected value") << p.name;
        }
    }
}

}  // namespace
