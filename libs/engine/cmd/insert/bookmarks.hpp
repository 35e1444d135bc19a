#pragma once
// Bookmarks and hyperlinks: the rule for bookmark names, putting bookmarks in and taking them
// out, the range a bookmark marks, and links to addresses, bookmarks, headings and the top of
// the document.
#include <optional>
#include <string_view>
#include <utility>

#include "doc/model/document.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::insert {

// A bookmark name is not empty, holds no space, is at most 40 bytes long and does not start
// with a digit.
bool bookmark_name_ok(std::string_view name);

// insert.bookmark: {"name"} — the selection bookmarked; a bookmark of that name elsewhere moves.
CmdResult bookmark(Session& s, const Json& args);
// insert.deleteBookmark: {"name"} — both marks of the bookmark taken out.
CmdResult delete_bookmark(Session& s, const Json& args);
// Takes out every start and end mark of the name in every story; whether a start was found.
std::expected<bool, CmdError> remove_bookmark(Session& s, std::string_view name);

// The text a bookmark marks: from behind its start mark (at `start`) to the first end mark of
// the name after it in its story; empty, just behind the start, without one.
std::pair<doc::Pos, doc::Pos> bookmark_span(const doc::Document& d, std::string_view name, const doc::Pos& start);
// The span of the body's first bookmark of that name.
std::optional<std::pair<doc::Pos, doc::Pos>> bookmark_range(const doc::Document& d, std::string_view name);

// insert.link: {"url"} | {"top": true} | {"bookmark"} | {"heading"}, "text"? — the selection
// linked, or the text put in linked at the caret; nothing given opens the link dialog.
CmdResult link(Session& s, const Json& args);
// link.targets: {"top": true, "headings": [{"block", "level", "text"}], "bookmarks": [names]}.
CmdResult link_targets(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::insert
