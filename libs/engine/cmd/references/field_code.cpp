/*
 * Reads a field instruction in two passes: tokens_of cuts the text at white space and quotes, then
 * FieldCode::parse sorts the tokens into name, arguments and switches. Each token remembers
 * whether it was quoted, because a quoted text beginning with a backslash is a value and not a
 * switch. Blank text gives an empty code.
 */
#include "engine/cmd/references/field_code.hpp"

#include "base/utf8.hpp"
#include "base/white_space.hpp"

namespace quirewell::engine::cmd::references {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

std::vector<Token> tokens_of(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto d = base::utf8::decode(s, i);
        if (base::is_white_space(d.cp)) {
            i += d.len;
            continue;
        }
        Token t;
        if (s[i] == '"') {
            t.quoted = true;
            ++i;
            while (i < s.size() && s[i] != '"') {
                // Inside quotes a backslash escapes only a quote or another backslash; before
                // other characters it stays in the text.
                if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
                    t.text += s[i + 1];
                    i += 2;
                    continue;
                }
                t.text += s[i++];
            }
            if (i < s.size()) ++i;  // the closing quote
        } else {
            // An unquoted token stops at a quote too, so `a"b"` makes two tokens. It holds at
            // least one character, which the `next.text[0]` in parse relies on.
            while (i < s.size() && s[i] != '"') {
                const auto c = base::utf8::decode(s, i);
                if (base::is_white_space(c.cp)) break;
                t.text.append(s.substr(i, c.len));
                i += c.len;
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

bool is_switch(const Token& t) { return !t.quoted && t.text.size() >= 2 && t.text[0] == '\\'; }

}  // namespace

FieldCode FieldCode::parse(std::string_view instr) {
    FieldCode code;
    const std::vector<Token> tokens = tokens_of(instr);
    if (tokens.empty()) return code;
    std::string_view name = tokens[0].text;
    while (!name.empty() && name.front() == '=') name.remove_prefix(1);
    code.name.assign(name);
    for (char& c : code.name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!is_switch(t)) {
            code.args.push_back(t.text);
            continue;
        }
        char32_t letter = base::utf8::decode(t.text, 1).cp;
        if (letter >= 'A' && letter <= 'Z') letter = letter - 'A' + 'a';
        std::optional<std::string> value;
        // Any switch takes the token after it as its value unless that is unquoted and begins with
        // a backslash: in `\o "1-3" \h`, o gets `1-3` and h gets none.
        if (i + 1 < tokens.size()) {
            const Token& next = tokens[i + 1];
            if (next.quoted || next.text[0] != '\\') {
                value = next.text;
                ++i;
            }
        }
        code.switches.emplace_back(letter, std::move(value));
    }
    return code;
}

const std::pair<char32_t, std::optional<std::string>>* first_switch(const FieldCode& code, char32_t letter) {
    for (const auto& s : code.switches)
        if (s.first == letter) return &s;
    return nullptr;
}

}  // namespace quirewell::engine::cmd::references
