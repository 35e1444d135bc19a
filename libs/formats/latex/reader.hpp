#pragma once
// The LaTeX reader's insides: the token list the lexer builds from the whole source, and the
// parser that walks slices of it into interchange paragraphs and tables. The command and
// environment handlers live in commands.cpp and environments.cpp.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/budget.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::latex {

struct Tok {
    enum Kind : std::uint8_t { Cmd, Open, Close, Text, Par, Amp, Tilde, Math, Verbatim, Verb, Begin, End };
    Kind kind = Text;
    std::string text;  // command or environment name, text, math source or raw content
    bool display = false;
};
using Toks = std::span<const Tok>;

// The kind of an open list environment: the flow's list mark carries it as its `ordered` flag.
enum class ListKind : std::uint8_t { Bullet, Numbered };

// Turns source text into tokens in one pass.
struct Lexer {
    std::vector<Tok> toks;
    std::string_view src;
    std::size_t pos = 0;

    void text(std::string_view s);
    std::string until(std::string_view delimiter);
    std::optional<std::string> env_name();
    void run();
};

// One run over a token slice: the body, a group's or argument's nested run, a table cell.
struct Parser {
    std::vector<model::FBlock> blocks;
    model::Para para;
    std::vector<ListKind> list_stack;  // one per open list environment, innermost last
    model::Meta meta;
    model::Fmt fmt;
    std::optional<std::string> pending;  // text behind an optional argument or an accent's letter
    Toks toks;
    std::size_t pos = 0;
    unsigned depth = 0;
    bool page_break = false;
    model::ParaKind para_kind = model::ParaKind::Normal;
    std::optional<doc::props::Align> para_align;
    unsigned heading_shift = 0;
    // The reading budget every paragraph is counted against as it ends, a table cell's too: the
    // paragraph that passes a limit is not kept and the run stops there, keeping what came before.
    doc::budget::Budget* budget = nullptr;

    void run(std::optional<std::string_view> stop);
    void text(std::string_view s);
    void flush();
    // Appends a finished paragraph to `blocks` unless it passes the reading budget.
    void keep(model::Para p);
    void flush_pending();
    model::Flow finish();
    void anchor(std::string_view name);

    void skip_blank();
    Toks arg_tokens();
    std::optional<std::string> opt_arg();
    std::string arg_source();
    std::string arg_text();
    std::string arg_raw();
    void drop_args(std::string_view name);

    // Runs tokens one level deeper with `fmt` edited for the run and restored after.
    void run_nested(Toks inner, const std::function<void(model::Fmt&)>& edit);
    void with_arg(const std::function<void(model::Fmt&)>& edit);
    void inline_with(Toks inner, const std::function<void(model::Fmt&)>& edit);

    void command(std::string_view name);
    void heading(unsigned level);
    void accent(char32_t mark);
    void environment(std::string_view name);
    void table(std::string_view name);
};

std::string raw_text(Toks toks);
std::string source_of(Toks toks);
std::string ligatures(std::string text);
std::optional<std::string_view> text_symbol(std::string_view name);
std::optional<float> size_of(std::string_view name);
std::optional<float> length_pt(std::string_view text);
std::optional<model::Rgb> parse_color(std::optional<std::string_view> model, std::string_view written);
bool is_ignored_command(std::string_view name);
std::pair<std::size_t, std::vector<float>> spec_widths_at(std::u32string_view spec, unsigned depth);
bool trim_cell(const Tok& t);
std::vector<std::optional<std::size_t>> closers(std::u32string_view chars, char32_t open, char32_t close);
// The character a math command names, when it names one.
std::optional<char32_t> math_symbol(std::string_view name);

}  // namespace quirewell::formats::latex
