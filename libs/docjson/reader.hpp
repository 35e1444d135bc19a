#pragma once
// The text reader of the JSON form: a pull reader over bytes in memory that the record readers
// drive token by token. It checks the syntax (RFC 8259, UTF-8), keeps the nesting budget, skips
// unknown values without building them, and words every failure with its line and column.
// Failures are thrown as `detail::Failure` and turned into error values at the entry points.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docjson/error.hpp"
#include "docjson/writer.hpp"

namespace quirewell::docjson {

class Reader {
public:
    explicit Reader(std::string_view text);

    // The next byte after white space, or -1 at the end of the input; nothing is consumed.
    int peek();
    void bump() { ++p_; }
    const char* pos() const { return p_; }
    void seek(const char* p) { p_ = p; }
    bool at_end() { return peek() < 0; }
    // The byte at the read position without skipping white space, or -1 at the end.
    int raw() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : -1; }
    const char* end() const { return end_; }

    // Takes and gives back one unit of the nesting budget (after the opening bracket).
    void enter();
    void leave() { --depth_; }
    int depth() const { return depth_; }
    void reset_depth(int depth) { depth_ = depth; }
    // The innermost array ('[') or object ('{') being read, 0 outside any.
    char innermost() const { return depth_ > 0 ? open_[depth_] : '\0'; }

    // While a guard lives, values are read as the held members of a tagged record: tags may
    // be variant indices, surplus array elements are an invalid length, and skipped values use
    // the nesting budget (see codec.hpp).
    bool held() const { return held_ > 0; }
    struct Hold {
        explicit Hold(Reader& r) : r_(r) { ++r_.held_; }
        ~Hold() { --r_.held_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Reader& r_;
    };
    // While a guard lives, values are the members of a tagged record (or nested in one), read
    // from their buffered copy whichever source the record came from: a contentless variant
    // may then carry an empty object.
    bool buffered() const { return buffered_ > 0; }
    struct Buffered {
        explicit Buffered(Reader& r) : r_(r) { ++r_.buffered_; }
        ~Buffered() { --r_.buffered_; }
        Buffered(const Buffered&) = delete;
        Buffered& operator=(const Buffered&) = delete;
        Reader& r_;
    };
    // Reading a parsed value (a command's arguments) by its text: no positions, and the value
    // form's texts for surplus elements and contentless variants.
    void set_value_form() { value_form_ = true; }
    bool value_form() const { return value_form_; }
    // While a guard lives, unsigned 64-bit integers are sizes (offsets, indices): "usize" in errors.
    bool sizes() const { return sizes_; }
    struct Sizes {
        explicit Sizes(Reader& r) : r_(r), was_(r.sizes_) { r_.sizes_ = true; }
        ~Sizes() { r_.sizes_ = was_; }
        Sizes(const Sizes&) = delete;
        Sizes& operator=(const Sizes&) = delete;
        Reader& r_;
        bool was_;
    };
    // After a held record that failed: goes on, as the enclosing container (`enclosing`, as
    // `innermost` gave it) reads to its end, past white space and its closing bracket, or for an
    // array past a comma and the white space after it; the failure is reported there.
    void past_held(char enclosing);

    // While set, the story lists read are matched with those of `lists`, block by block
    // (docjson/story_lists.hpp).
    void match_story_lists(StoryLists* lists) { stories_ = lists; }
    StoryLists* story_lists() const { return stories_; }

    // Fails with the message at the current position, or just after `at`.
    [[noreturn]] void fail(std::string message) const;
    [[noreturn]] void fail_at(std::string message, const char* at) const;

    // Expects the byte (after white space), else fails with `message`.
    void expect(char c, const char* message);
    // After a member or element: true for a comma (the next one follows), false for the closing
    // bracket `close` (consumed). Fails with "expected `,` or `]`"/"`}`" or "trailing comma".
    bool next_or_close(char close);
    // After the opening bracket: true when the container is empty (closing bracket consumed).
    bool empty_or_first(char close);

    // A string (the quotation mark next); its escapes resolved. The view lives until the next
    // string is read.
    std::string_view string();
    // A member name: a string, else "key must be a string"; followed by nothing else.
    std::string_view key();
    // The colon after a member name.
    void colon() { expect(':', "expected `:`"); }

    struct Number {
        enum Kind : std::uint8_t { unsigned_, negative, floating } kind = unsigned_;
        std::uint64_t u = 0;
        std::int64_t i = 0;
        double f = 0;
        const char* start = nullptr;
        const char* end = nullptr;
    };
    // A number token (the first byte a digit or minus sign).
    Number number();
    // The number token's text read directly as a 32-bit float ("number out of range" beyond).
    float to_f32(const Number& n) const;

    // Reads "true", "false" or "null" after its first letter was peeked.
    bool literal(std::string_view word);

    // Skips one value of any kind, however deeply nested, without using the budget; with
    // `counted`, every array and object opened takes its unit of the budget.
    void skip_value(bool counted = false);
    // Reads the value that stands where another kind was due and fails with the invalid-type
    // text: "invalid type: <what was found>, expected <wanted>".
    [[noreturn]] void invalid_type(std::string_view wanted);

private:
    // The description of the value found (consumed; containers are only peeked).
    std::string describe_value();

    void scan_string_slow(std::string& out);
    std::uint32_t hex4();

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
    int held_ = 0;
    int buffered_ = 0;
    bool value_form_ = false;
    bool sizes_ = false;
    StoryLists* stories_ = nullptr;
    char open_[limits::kMaxNesting + 1]{};
    std::string scratch_;
};

// The pieces of the reading errors; the list of variant names is in docjson/error.hpp.
std::string describe_string(std::string_view s);

}  // namespace quirewell::docjson
