#pragma once
// Tracked changes: the insertion and deletion marks of character properties, the author table
// they index and the document revisions they become.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/props/char_props.hpp"
#include "docbin/bytes.hpp"
#include "docbin/fib.hpp"
#include "docbin/fmt.hpp"

namespace quirewell::docbin::revisions {

// The revision marks a character's modifiers set: whether it is inserted or deleted, by which
// author (an index into the author table) and when (a packed date and time).
struct Marks {
    bool ins = false, del = false;
    std::uint16_t ins_author = 0, del_author = 0;
    std::uint32_t ins_date = 0, del_date = 0;

    // Takes in one character sprm (the others are passed over).
    void apply(const Sprm& sprm);
    bool any() const { return ins || del; }
};

// The packed date and time as "YYYY-MM-DDTHH:MM:00Z"; empty for no date (zero) or an impossible one.
std::string date_of(std::uint32_t packed);

// The author names of the revision marks, in the order the marks index them.
std::vector<std::string> authors(ByteView table, const Fib& fib);

// Hands out the document's revisions: one per kind, author and date, made the first time it is asked for.
class Table {
public:
    Table(std::vector<std::string> authors, std::vector<doc::Revision>& out)
        : authors_(std::move(authors)), out_(out) {}

    std::uint32_t index(doc::RevisionKind kind, std::uint16_t author, std::uint32_t date);
    // Sets the insertion and deletion of `props` after `marks`.
    void mark(doc::props::CharProps& props, const Marks& marks);

private:
    std::vector<std::string> authors_;
    std::vector<doc::Revision>& out_;
    std::map<std::tuple<doc::RevisionKind, std::uint16_t, std::uint32_t>, std::uint32_t> made_;
};

}  // namespace quirewell::docbin::revisions
