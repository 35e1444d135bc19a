#pragma once
// The text writer of the JSON form. The pretty form (native documents) puts every member and
// element on its own line, indented two spaces per open level; the compact form (recovery
// snapshots) writes no white space. Every piece is counted against a byte budget (a snapshot's,
// by the writer its pieces are handed to), and a container opened beyond the nesting limit is
// refused, so whatever is written can be read back.
// Failures are thrown as `Failure` and turned into error values at the library's entry points:
// the bytes and the stop are those of returning each failure from every operation, which costs
// every piece a test of its result. Built that way (each operation and record writer returning
// its result, same bytes on the 40 DOCX files of the corpus), bug65649.docx's native text took
// 75 → 88 ms to write (+15 %) and its snapshot 30 → 34 ms (+13 %); a thrown failure costs
// nothing until a write is refused.
#include <cstdint>
#include <string>
#include <string_view>

#include "docjson/limited.hpp"
#include "docjson/limits.hpp"
#include "docjson/story_lists.hpp"

namespace quirewell::docjson {

namespace detail {

struct Failure {
    std::string message;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

}  // namespace detail

enum class Form : std::uint8_t { pretty, compact, value };

class ValueBuilder;

class Writer {
public:
    // Output collects in memory; `budget` bytes may be written in all, and a piece that does not
    // fit fails with `over_budget`.
    Writer(Form form, std::uint64_t budget, std::string over_budget);
    // The value form: the same events build an in-memory JSON value instead of text.
    explicit Writer(ValueBuilder& value);

    // Hands every piece to `out` as it is made, in place of the buffer and the budget: the first
    // piece `out` does not take fails the write with its error's text.
    void write_to(Limited* out) { limited_ = out; }

    void begin_object();
    void end_object();
    // A record of `members` members, counted by its writer before it opens: with none it is "{}"
    // at once and already closed. Gives whether the record stays open for its members.
    bool open_record(std::size_t members);
    // Closes a record `open_record` left open; nothing for one it closed at once.
    void close_record(bool open) {
        if (open) end_object();
    }
    void begin_array();
    void end_array();
    // The separator and name of the next member of the open object.
    void key(std::string_view name);
    // As `key` for a name of at most 60 plain ASCII letters, digits and underscores, which
    // needs no escapes (the member names of the records).
    void member(std::string_view name);
    // The separator of the next element of the open array.
    void element();

    void null();
    void boolean(bool v);
    void u64(std::uint64_t v);
    void i64(std::int64_t v);
    void f32(float v);
    void f64(double v);
    void string(std::string_view v);
    // An array of bytes, as numbers 0 to 255.
    void bytes(const std::uint8_t* data, std::size_t n);

    // While set, the story lists written are gathered into `lists` (docjson/story_lists.hpp).
    void gather_story_lists(StoryLists* lists) { stories_ = lists; }
    StoryLists* story_lists() const { return stories_; }

    std::string& buffer() { return out_; }
    std::uint64_t budget() const { return budget_; }

private:
    void put(std::string_view s) {
        if (limited_) return to_limited(s);
        if (s.size() > budget_) over();
        budget_ -= s.size();
        out_.append(s);
    }
    void put(char c) {
        if (limited_) return to_limited(std::string_view(&c, 1));
        if (budget_ == 0) over();
        --budget_;
        out_.push_back(c);
    }
    void to_limited(std::string_view s) {
        if (auto r = limited_->write_all(s); !r) [[unlikely]]
            refused(r.error());
    }
    [[noreturn]] void over() const;
    [[noreturn]] static void refused(const Error& e);
    // A JSON string without marking a value complete (a member name, or a string value's text).
    void text(std::string_view v);
    void open(char c);
    void close(char c);
    void newline_indent(int depth);

    Form form_;
    std::uint64_t budget_;
    std::string over_budget_;
    std::string out_;
    std::string scratch_;
    ValueBuilder* value_ = nullptr;
    StoryLists* stories_ = nullptr;
    Limited* limited_ = nullptr;
    int depth_ = 0;
    // Cleared when an object or array opens, set when a member's or element's value is complete:
    // it tells whether a separator goes before the next member and whether a container received
    // anything when it closes.
    bool written_ = false;
};

}  // namespace quirewell::docjson
