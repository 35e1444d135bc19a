#pragma once
// The bridge between the reference manager and the open document: it answers each of the
// manager's calls against the editing session, keeps the ids under which the manager knows
// the citation fields, and puts every change of one citation command into one undo step.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/edit/fragment.hpp"
#include "engine/session/selection.hpp"
#include "zotero/fields.hpp"
#include "zotero/wire.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::zotero::bridge {

using engine::Session;
using fields::ZField;

// What the bridge asks of the interface.
class Host {
public:
    virtual ~Host() = default;
    // Shows the manager's question; answers the manager's number of the chosen button.
    virtual std::int64_t alert(const std::string& text, std::int64_t icon, std::int64_t buttons) = 0;
    virtual void activate() = 0;
};

template <class T>
using Result = std::expected<T, std::string>;

std::expected<std::int64_t, std::string> arg_i64(const wire::Call& call, std::size_t at);
std::expected<std::uint64_t, std::string> arg_id(const wire::Call& call);
std::expected<std::string, std::string> arg_str(const wire::Call& call, std::size_t at);
std::expected<bool, std::string> arg_bool(const wire::Call& call);

// Where a note's reference mark stands in the body.
std::optional<doc::Pos> note_ref_pos(const Session& s, std::uint32_t note);
// Deletes a footnote or endnote that holds only white space and marks, with its reference
// mark; gives where the mark stood.
std::optional<doc::Pos> remove_empty_note(Session& s, doc::StoryRef story);
Result<doc::Pos> delete_selection(Session& s);
void ensure_bib_style(Session& s);
Result<void> set_bibliography_style(Session& s, std::int64_t first, std::int64_t body, std::int64_t line,
                                    std::int64_t entry, const wire::Call& call);

class Bridge {
public:
    std::vector<std::uint64_t> field_ids;
    std::uint64_t last_field_id = 0;
    bool undo_taken = false;
    std::optional<std::uint64_t> inserted_field;
    std::optional<engine::Selection> saved_selection;
    bool selection_moved = false;
    std::uint64_t document_id = 0;

    Reply handle(Session& s, Host& host, const wire::Call& call);
    Reply dispatch(Session& s, Host& host, const wire::Call& call);

    std::vector<ZField> fields(Session& s);
    Result<std::pair<std::size_t, ZField>> field(Session& s, std::uint64_t id);
    Result<std::pair<std::uint64_t, ZField>> insert_field(Session& s, std::int64_t note_type,
                                                          const doc::edit::Fragment* content);
    Result<void> convert_field(Session& s, std::uint64_t id, std::int64_t note_type);
    Result<Json> convert_placeholders(Session& s, const std::vector<Json>& ids, std::int64_t note_type);
    Result<void> set_text(Session& s, std::uint64_t id, const std::string& text, bool rich);
    // What a document-changing command gets from the session after it ran.
    static void end_edit(Session& s);

private:
    // Takes the command's one undo step before its first change.
    void take_undo(Session& s);
    std::uint64_t adopt(const std::vector<ZField>& list, std::size_t index);
};

}  // namespace quirewell::zotero::bridge
