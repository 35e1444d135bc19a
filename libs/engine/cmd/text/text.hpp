#pragma once
// The typing commands: text put in at the caret, breaks, deletions, Tab, special characters
// and character codes, and the AutoFormat corrections that typing runs.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/position.hpp"
#include "doc/props/border.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::text {

// ---- handlers ----
CmdResult insert(Session& s, const Json& args);
CmdResult new_paragraph(Session& s, const Json& args);
CmdResult line_break(Session& s, const Json& args);
CmdResult page_break(Session& s, const Json& args);
CmdResult column_break(Session& s, const Json& args);
CmdResult tab(Session& s, const Json& args);
CmdResult back_tab(Session& s, const Json& args);
CmdResult backspace(Session& s, const Json& args);
CmdResult delete_(Session& s, const Json& args);
CmdResult delete_zuva_back(Session& s, const Json& args);
CmdResult delete_zuva_fwd(Session& s, const Json& args);
CmdResult nbsp(Session& s, const Json& args);
CmdResult nb_hyphen(Session& s, const Json& args);
CmdResult optional_hyphen(Session& s, const Json& args);
CmdResult em_dash(Session& s, const Json& args);
CmdResult copyright(Session& s, const Json& args);
CmdResult registered(Session& s, const Json& args);
CmdResult trademark(Session& s, const Json& args);
CmdResult ellipsis(Session& s, const Json& args);
CmdResult toggle_unicode(Session& s, const Json& args);
CmdResult insert_code(Session& s, const Json& args);

// ---- AutoFormat as you type ----

// Turns a list pattern ("1. ", "* ", …) that makes up the paragraph at the focus into a list
// item; true when it did.
// Called only after a space typed on its own, so text that arrives otherwise (pasted, inserted
// by a command, or the pattern followed by more text) never becomes a list.
std::expected<bool, CmdError> list_autoformat(Session& s);
// Turns " -- ", " - " and "--" before the focus into dashes.
std::expected<void, CmdError> dash_autoformat(Session& s);
std::expected<void, CmdError> apply_border_line(Session& s, const doc::Pos& at, const doc::props::Border& border);
std::expected<void, CmdError> apply_table_line(Session& s, const doc::Pos& at, const std::vector<std::size_t>& counts);

// ---- character codes ----

// The character of a decimal code as typed on the keypad ("0233", "130", "8364").
std::optional<char32_t> alt_code_char(std::string_view code, uint16_t ansi, uint16_t oem);
// The DOS code page a locale tag types keypad codes in: 850 or 437.
uint16_t windows_code_pages(const std::optional<std::string>& locale);
// The character of one to six hexadecimal digits, when it is one that can be typed.
std::optional<char32_t> hex_char(std::string_view text);

}  // namespace quirewell::engine::cmd::text
