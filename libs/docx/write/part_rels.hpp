#pragma once
// The relationships of one part being written.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quirewell::docx::write {

class PartRels {
public:
    struct Entry {
        std::string id;
        std::string type;
        std::string target;
        bool external = false;
    };

    // The id of the relationship: an identical one (type, target, external flag) keeps its id;
    // a new one gets "rId" and the list's length plus one.
    std::string add(std::string_view type, std::string_view target, bool external = false);
    // Appends a relationship under a given id (a copied part keeps its ids) unless that id is
    // already in the list, whatever its type and target.
    void add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external = false);

    bool empty() const { return list.empty(); }

    // The relationships part of the list: the XML declaration, a line feed and a Relationships
    // root holding one Relationship per entry.
    std::string xml() const;

    // What makes two relationships added through `add` the same one.
    struct Key {
        std::string type;
        std::string target;
        bool external = false;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    // The relationships in the order they were added.
    std::vector<Entry> list;
    // The id given to each relationship added through `add`.
    std::unordered_map<Key, std::string, KeyHash> lookup;
};

}  // namespace quirewell::docx::write
