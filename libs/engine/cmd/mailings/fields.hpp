#pragma once
// Merge fields in the document: inserting one, recognising the mail-merge instructions, what
// each shows for one record, and bringing the shown results up to date with the merge state.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::mailings {

// What an instruction does for one record.
struct MergeText {
    std::string text;
};
struct MergeNext {};
struct MergeSkip {};
using MergeAction = std::optional<std::variant<MergeText, MergeNext, MergeSkip>>;

// The field name of a MERGEFIELD instruction (the word written in capitals).
std::optional<std::string> mergefield_name(std::string_view instruction);
// What a merge field shows while no record is previewed; none for an instruction that is not a
// mail-merge instruction.
std::optional<std::string> placeholder(std::string_view instruction);
// The name in quote characters when it holds a space.
std::string quote(std::string_view name);
// {"firstName", "lastName", "company", "address", "city", "state", "postal", "country", "title"}:
// each the list field that stands for it, or null.
Json address_map(const std::vector<std::string>& fields);

// The cell of the merging record under the field (ASCII case aside); "" when there is none.
std::string value(const Session& s, std::size_t record, std::string_view field);
std::string address_block(const Session& s, std::size_t record);
std::string greeting(const Session& s, std::size_t record);
// Whether the comparison of an IF, SKIPIF or NEXTIF holds, and its quoted texts after the value.
std::pair<bool, std::vector<std::string>> condition(const Session& s, std::string_view instruction, std::size_t record);
MergeAction act(const Session& s, std::string_view instruction, std::size_t record);

// A field with the instruction and shown text at the selection; the selection result.
CmdResult insert_field(Session& s, const std::string& instruction, const std::string& shown);
// Rewrites the shown results of every merge field of the body, headers and footers.
void refresh(Session& s);

}  // namespace quirewell::engine::cmd::mailings
