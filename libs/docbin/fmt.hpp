#pragma once
// Property modifier lists: the walk that cuts them into sprms, the interpreters of character
// and paragraph sprms, and the mapping of the raw style sheet to the document's styles.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "doc/styles/style_sheet.hpp"
#include "docbin/bytes.hpp"
#include "docbin/stsh.hpp"

namespace quirewell::docbin {

struct Sprm {
    ByteView operand;
    std::uint16_t opcode = 0;
    // The group: 1 paragraph, 2 character, 3 picture, 4 section, 5 table.
    std::uint8_t sgc() const { return static_cast<std::uint8_t>((opcode >> 10) & 7); }
};

// Calls `f(const Sprm&)` for each sprm of the list, stopping at the first one that runs past
// the end.
class SprmWalk {
public:
    explicit SprmWalk(ByteView grpprl) : rest_(grpprl) {}
    std::optional<Sprm> next();

private:
    ByteView rest_;
};

template <class F>
void for_each_sprm(ByteView grpprl, F&& f) {
    SprmWalk w(grpprl);
    while (auto s = w.next()) f(*s);
}

// The colour of an Ico code 1 to 16.
std::optional<doc::props::Rgb> ico_color(std::uint32_t code);

namespace fmt {

void apply_char(doc::props::CharProps& target, const Sprm& sprm, const doc::props::CharProps& base,
                const std::vector<std::string>& fonts);
void apply_para(doc::props::ParaProps& target, const Sprm& sprm);
void change_tabs(doc::props::ParaProps& target, ByteView operand, std::uint16_t opcode);

doc::styles::StyleSheet stylesheet(const std::vector<RawStyle>& raw, const std::vector<std::string>& fonts);
std::string style_id(std::string_view name);
std::uint8_t heading_level(std::string_view name);

}  // namespace fmt
}  // namespace quirewell::docbin
