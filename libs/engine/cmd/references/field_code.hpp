#pragma once
// Field instructions read as a name, plain arguments and switches: `TOC \o "1-3" \h` is the
// name TOC with the switches o (value 1-3) and h. Reading never fails: any text gives a code.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirewell::engine::cmd::references {

struct FieldCode {
    std::string name;  // the first token without leading "=", a to z upper-cased
    std::vector<std::string> args;
    std::vector<std::pair<char32_t, std::optional<std::string>>> switches;  // letter (A to Z lowered), value

    static FieldCode parse(std::string_view instr);
};

// The first switch of the code with this letter, if any.
const std::pair<char32_t, std::optional<std::string>>* first_switch(const FieldCode& code, char32_t letter);
inline bool has_switch(const FieldCode& code, char32_t letter) { return first_switch(code, letter) != nullptr; }

}  // namespace quirewell::engine::cmd::references
