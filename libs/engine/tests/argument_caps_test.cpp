// The text arguments that commands store (document text, field instructions, settings,
// content-control properties) pass a character filter with a cap counted in characters: one
// table over the commands of the registry, each capped argument given at its cap and one
// character past it, in two-byte characters with dropped characters between them (so a cap
// counted in bytes, or a dropped character counted as kept, shows).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing/graphic.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/records.hpp"
#include "engine/command.hpp"
#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace {

using json = nlohmann::json;
namespace obj = doc::para::obj;

// Gives commands strings and lists at their cap and one past it, then reads back what was kept.
// Each table row pairs a way to run one command with a way to find the stored value, and the two
// share the fixture's session, so the run has to come first. Every run loads its own text, which
// keeps document content from one row out of the next. The using-declarations make the fixture's
// members public, because the rows are lambdas outside the class. The readers return texts such as
// "(no field)" when nothing is found, so a failure shows as a readable mismatch.
class ArgumentCaps : public testing::CommandTest {
public:
    using CommandTest::caret;
    using CommandTest::load;
    using CommandTest::para;
    using CommandTest::run;
    using CommandTest::s;
    using CommandTest::select;

    // The instruction of the first field of the body whose instruction starts with `word`.
    std::string body_field(std::string_view word) const {
        // Looks only at top-level paragraphs, so a field inside a table cell isn't found. An
        // instruction can be held by a whole `Field` or by a `FieldStart`, and both are tried.
        // Another kind of object leaves `instr` empty, which never matches a non-empty `word`.
        for (const auto& b : s.doc.body)
            if (const auto* p = b->para())
                for (const auto& o : p->objects) {
                    std::string instr;
                    if (const auto* f = o.as<obj::Field>()) instr = f->instr;
                    if (const auto* f = o.as<obj::FieldStart>()) instr = f->instr;
                    if (std::string_view(instr).substr(0, word.size()) == word) return instr;
                }
        return "(no field)";
    }
    // The text between `open` and the next `close` in `text`.
    static std::string between(const std::string& text, std::string_view open, std::string_view close) {
        // The search for `close` starts after the whole of `open`, so a quote that ends `open`
        // isn't taken for the closing one. With `XE "a:` and a quote, the text `XE "a:b"` gives
        // `b`. When `close` is missing, the rest of the text is returned.
        const auto a = text.find(open);
        if (a == std::string::npos) return "(missing)";
        const auto b = text.find(close, a + open.size());
        return text.substr(a + open.size(), b == std::string::npos ? std::string::npos : b - a - open.size());
    }
    // Returns the first control that starts in paragraph 0, or null. The pointer leads into the
    // document's own object, so callers read it at once and don't keep it across commands.
    const doc::control::ContentControl* control_record() const {
        for (const auto& o : para(0).objects)
            if (const auto* c = o.as<obj::ControlStart>()) return &*c->control;
        return nullptr;
    }
};

// One capped text argument. `arg` only labels messages, and forms such as `items[].display` aren't
// real keys; the key is set inside `run`. `stored` also receives the result of the command, since
// some values can be found only through it.
struct CappedArgument {
    const char* id;
    const char* arg;
    std::size_t cap;
    const char* dropped;  // a character the rule drops
    std::function<json(ArgumentCaps&, const std::string&)> run;
    std::function<std::string(ArgumentCaps&, const json&)> stored;
};

// `n` copies of a two-byte letter, a dropped character after each.
std::string accented_letters(std::size_t n, std::string_view dropped) {
    // Three letters with a newline as the dropped character make nine bytes, of which six must
    // remain. A cap that counted bytes, or counted dropped characters, would keep only about half
    // of the letters at the cap.
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out.append("\xC3\xA9").append(dropped);
    return out;
}

// The expected stored form: the same letters with nothing between them.
std::string accented(std::size_t n) { return accented_letters(n, ""); }

TEST_F(ArgumentCaps, EveryCappedArgumentKeepsItsCapAndCutsOnePast) {
    using T = ArgumentCaps;
    // For commands that need only a caret and one argument. `extra` holds the other arguments the
    // command requires and is copied on each call, so one run's value doesn't stay for the next.
    auto plain = [](const char* id, const char* arg, json extra = json::object()) {
        return [id, arg, extra](T& t, const std::string& v) {
            json a = extra;
            a[arg] = v;
            t.load("x");
            // The caret stands after "x", so an inserted note reference lands at offset 1, where
            // `note_mark` looks for it.
            t.caret(0, 1);
            return t.run(id, a);
        };
    };
    // Creates the control with the tag "c" first, because `developer.properties` finds its control
    // by that name. The argument under test is set in the second call.
    auto in_control = [](const char* id, const char* arg) {
        return [id, arg](T& t, const std::string& v) {
            t.load("x");
            t.run(id, json{{"tag", "c"}});
            return t.run("developer.properties", json{{"control", "c"}, {arg, v}});
        };
    };
    // Takes a pointer to member, so one reader serves the title, the tag and the placeholder.
    auto control_member = [](std::string doc::control::ContentControl::*m) {
        return [m](T& t, const json&) {
            const auto* c = t.control_record();
            return c ? c->*m : std::string("(no control)");
        };
    };
    // The format belongs to the date kind of control, so this reader fits only rows that create a
    // date picker.
    auto control_format = [](T& t, const json&) {
        const auto* c = t.control_record();
        return c ? c->kind.as<doc::control::ControlKind::Date>()->format : std::string("(no control)");
    };
    // A list control with one entry whose display (or value) is the text.
    auto list_entry = [](const char* id, bool display) {
        return [id, display](T& t, const std::string& v) {
            t.load("x");
            // Only one half of the entry carries the long text. The other is a fixed letter, so a
            // cut can come only from the half under test.
            const json entry = display ? json{{"display", v}, {"value", "v"}} : json{{"display", "d"}, {"value", v}};
            return t.run(id, json{{"items", json::array({entry})}});
        };
    };
    auto first_entry = [](bool display) {
        return [display](T& t, const json&) {
            const auto* c = t.control_record();
            // The null test has to come first, since the entries are reached through the control.
            if (!c || c->kind.entries()->items.empty()) return std::string("(no entry)");
            return display ? c->kind.entries()->items[0].display : c->kind.entries()->items[0].value;
        };
    };
    auto note_mark = [](T& t, const json&) {
        const auto* o = t.para(0).object_at(1);
        const auto* ref = o ? o->as<obj::NoteRef>() : nullptr;
        return ref ? ref->custom : std::string("(no note)");
    };
    const CappedArgument table[] = {
        {"references.toc", "styleLevels", 64, "\"",
         [](T& t, const std::string& v) {
             // The style name is a key of the `styleLevels` object and its level is 2. In the
             // stored field the name therefore stands between the opening quote and `,2"`, which
             // is what the reader cuts out.
             t.load("x");
             return t.run("references.toc", json{{"styleLevels", {{v, 2}}}});
         },
         [](T& t, const json&) { return T::between(t.body_field("TOC"), "\\t \"", ",2\""); }},
        {"developer.properties", "title", 1024, "\x01", in_control("developer.richText", "title"),
         control_member(&doc::control::ContentControl::title)},
        {"developer.properties", "tag", 1024, "\xEF\xBF\xBC",
         [](T& t, const std::string& v) {
             // The tag is the value being replaced here, so the control is created with a title
             // and addressed by that.
             t.load("x");
             t.run("developer.richText", json{{"title", "c"}});
             return t.run("developer.properties", json{{"control", "c"}, {"tag", v}});
         },
         control_member(&doc::control::ContentControl::tag)},
        {"developer.properties", "placeholder", 1024, "\n", in_control("developer.richText", "placeholder"),
         control_member(&doc::control::ContentControl::placeholder)},
        {"developer.properties", "format", 1024, "\x7F", in_control("developer.datePicker", "format"), control_format},
        {"developer.richText", "title", 1024, "\t", plain("developer.richText", "title"),
         control_member(&doc::control::ContentControl::title)},
        {"developer.plainText", "tag", 1024, "\xC2\x9F", plain("developer.plainText", "tag"),
         control_member(&doc::control::ContentControl::tag)},
        {"developer.datePicker", "format", 1024, "\r", plain("developer.datePicker", "format"), control_format},
        {"developer.comboBox", "items[].display", 1024, "\xEF\xBF\xBC", list_entry("developer.comboBox", true),
         first_entry(true)},
        {"developer.dropDown", "items[].value", 1024, "\x1F", list_entry("developer.dropDown", false),
         first_entry(false)},
        {"format.phonetic", "ruby", 255, "\xEF\xBF\xBC",
         [](T& t, const std::string& v) {
             // The guide text belongs to a base text, so the whole word is selected before the
             // command runs.
             t.load("base");
             t.select(0, 0, 0, 4);
             return t.run("format.phonetic", json{{"ruby", v}});
         },
         [](T& t, const json&) {
             for (const auto& o : t.para(0).objects)
                 if (const auto* r = o.as<obj::Ruby>()) return r->ruby;
             return std::string("(no guide)");
         }},
        {"file.options", "initials", 9, "\x02", plain("file.options", "initials"),
         [](T& t, const json&) { return t.s.user_initials(); }},
        {"insert.zuvaArt", "text", 1000, "\n", plain("insert.zuvaArt", "text"),
         [](T& t, const json& r) {
             // The result names the new story, and its number is the key into the document's
             // parts. The text is then read from the first block of that part.
             if (!r.contains("story")) return std::string("(no story)");
             return t.s.doc.parts.at(r["story"].get<std::uint32_t>()).blocks.front()->para()->text;
         }},
        {"file.setAuthor", "name", 255, "\t", plain("file.setAuthor", "name"),
         [](T& t, const json&) { return t.s.author; }},
        {"references.footnote", "mark", 10, "\x1B", plain("references.footnote", "mark"), note_mark},
        {"references.endnote", "mark", 10, "\xC2\x85", plain("references.endnote", "mark"), note_mark},
        {"references.caption", "label", 40, "\\",
         [](T& t, const std::string& v) {
             t.load("Picture\nAfter");
             return t.run("references.caption", json{{"label", v}});
         },
         [](T& t, const json&) {
             // The caption is expected in paragraph 1, with its label running up to the first
             // space. The test label contains no space, so nothing of it is lost by cutting there.
             const std::string& text = t.para(1).text;
             return text.substr(0, text.find(' '));
         }},
        {"references.markEntry", "entry", 200, "\"", plain("references.markEntry", "entry"),
         [](T& t, const json&) { return T::between(t.body_field("XE"), "XE \"", "\""); }},
        {"references.markEntry", "subentry", 200, "\x03", plain("references.markEntry", "subentry", {{"entry", "a"}}),
         [](T& t, const json&) { return T::between(t.body_field("XE"), "XE \"a:", "\""); }},
        {"references.markEntry", "crossReference", 200, "\"",
         plain("references.markEntry", "crossReference", {{"entry", "a"}}),
         [](T& t, const json&) { return T::between(t.body_field("XE"), "\\t \"", "\""); }},
    };
    const Registry registry = cmd::registry();
    for (const auto& c : table) {
        const std::string what = std::string(c.id) + " " + c.arg;
        EXPECT_NE(registry.get(c.id), nullptr) << what << ": not in the registry";
        // Both lengths must store the same text. For the cap of 64, a run with 64 letters keeps
        // them all and a run with 65 loses exactly the last.
        for (const std::size_t given : {c.cap, c.cap + 1}) {
            const json r = c.run(*this, accented_letters(given, c.dropped));
            EXPECT_EQ(c.stored(*this, r), accented(c.cap)) << what << " given " << given << " characters";
        }
        // Below the cap nothing is cut, and the dropped character is dropped.
        const json r = c.run(*this, accented_letters(3, c.dropped));
        EXPECT_EQ(c.stored(*this, r), accented(3)) << what << " given 3 characters";
    }
}

// Lists read from arguments: at their cap every element counts; one element past it the command
// either refuses the list or cuts it to the cap, as its rule says.
TEST_F(ArgumentCaps, EveryCappedArgumentListTakesItsCapAndRefusesOrCutsOnePast) {
    using T = ArgumentCaps;
    // A mail-merge command given `n` copies of one element in its list `member`: its error, or the
    // number of elements its result reports under that member.
    auto merge_list = [](const char* id, const char* member, json element) {
        return [id, member, element](T& t, std::size_t n) {
            t.load("x");
            // The recipient list has to be loaded before it can be filtered or sorted, and its
            // `Name` column is the field that the list elements refer to.
            t.run("mailings.recipients", json{{"csv", "Name\nAnn\nBo\n"}});
            // `json(n, element)` makes an array of `n` equal elements. The session is called
            // directly because a refusal is a valid outcome here and its message is part of the
            // comparison.
            auto r = t.s.run(id, json{{member, json(n, element)}});
            return r ? std::to_string((*r)[member].size()) : r.error().message();
        };
    };
    // Makes the distinct texts "i0", "i1" and so on, as many as asked for.
    auto items = [](std::size_t n) {
        json a = json::array();
        for (std::size_t i = 0; i < n; ++i) a.push_back("i" + std::to_string(i));
        return a;
    };
    // One capped list. `run` returns text in either case, a count or an error message, so a list
    // that is refused and one that is cut go through the same comparison.
    struct CappedList {
        const char* id;
        const char* arg;
        std::size_t cap;
        const char* refusal;                              // the error one past the cap; empty when the list is cut
        std::function<std::string(T&, std::size_t)> run;  // the command's error, or the count it kept
    };
    const CappedList table[] = {
        {"mailings.filterRecipients", "rules", 64, "bad parameters: at most 64 filter rules",
         merge_list("mailings.filterRecipients", "rules", json{{"field", "Name"}, {"op", "notBlank"}})},
        {"mailings.sortRecipients", "sort", 8, "bad parameters: at most 8 sort keys",
         merge_list("mailings.sortRecipients", "sort", "Name")},
        {"mailings.filterRecipients", "sort", 8, "bad parameters: at most 8 sort keys",
         merge_list("mailings.filterRecipients", "sort", json{{"field", "Name"}, {"descending", true}})},
        {"developer.comboBox", "items", 1000, "",
         [items](T& t, std::size_t n) {
             t.load("x");
             auto r = t.s.run("developer.comboBox", json{{"items", items(n)}});
             if (!r) return r.error().message();
             const auto* c = t.control_record();
             return c ? std::to_string(c->kind.entries()->items.size()) : std::string("(no control)");
         }},
        {"insert.smartArt", "items", 100, "",
         [items](T& t, std::size_t n) {
             t.load("x");
             auto r = t.s.run("insert.smartArt", json{{"items", items(n)}});
             if (!r) return r.error().message();
             // A diagram is a `Graphic` that carries `smartArt`, so graphics without it are passed
             // over before the items are counted.
             for (const auto& o : t.para(0).objects)
                 if (const auto* g = o.as<obj::Graphic>(); g && g->graphic->smartArt)
                     return std::to_string((*g->graphic->smartArt)->items.size());
             return std::string("(no diagram)");
         }},
        {"format.textEffects", "fill.gradient", 10, "",
         [](T& t, std::size_t n) {
             t.load("text");
             // The effects apply to the selected text, and the reader then looks at the properties
             // at offset 1, inside that selection.
             t.select(0, 0, 0, 4);
             auto r = t.s.run("format.textEffects", json{{"fill", {{"gradient", json(n, "00FF00")}}}});
             if (!r) return r.error().message();
             const auto& fx = t.para(0).props_at(1).text_effects;
             return fx && fx->fill ? std::to_string(fx->fill->as<doc::wordart::TextFill::Gradient>()->stops.size())
                                   : std::string("(no fill)");
         }},
        {"references.toc", "styleLevels", 64, "",
         [](T& t, std::size_t n) {
             t.load("x");
             json levels = json::object();
             // Each style name has to differ, because equal keys in a JSON object would merge and
             // lower the count. Starting at 1000 also keeps the names equally long.
             for (std::size_t i = 0; i < n; ++i) levels["S" + std::to_string(1000 + i)] = 1;
             auto r = t.s.run("references.toc", json{{"styleLevels", levels}});
             if (!r) return r.error().message();
             const std::string pairs = T::between(t.body_field("TOC"), "\\t \"", "\"");
             // The field lists `name,level` pairs joined by commas, so `n` pairs hold 2n - 1
             // commas. For 64 pairs that is 127, halved to 63 by integer division, plus 1. Text
             // without commas would count as 1, so a missing field shows as "1" and not as a
             // sentinel.
             return std::to_string(std::count(pairs.begin(), pairs.end(), ',') / 2 + 1);
         }},
    };
    const Registry registry = cmd::registry();
    for (const auto& c : table) {
        const std::string what = std::string(c.id) + " " + c.arg;
        EXPECT_NE(registry.get(c.id), nullptr) << what << ": not in the registry";
        EXPECT_EQ(c.run(*this, c.cap), std::to_string(c.cap)) << what << " at its cap";
        // An empty `refusal` means that the list is cut, so the count must stay at the cap: 1,001
        // combo box items leave 1,000. Otherwise the whole error message must match.
        EXPECT_EQ(c.run(*this, c.cap + 1), *c.refusal ? std::string(c.refusal) : std::to_string(c.cap))
            << what << " one past its cap";
    }
}

}  // namespace
}  // namespace quirewell::engine
