/*
 * Collects the relationships of one part in the order they are added and turns them into its
 * relationships markup. Asking add twice for the same image gives one entry and one id, found
 * through the hash map, while add_with_id leaves that map alone and compares ids by scanning the
 * list. The markup reflects the list at the moment of the call, so xml has to come after the last
 * addition.
 */
#include "docx/write/part_rels.hpp"

#include <functional>

#include "docx/common/container.hpp"
#include "docx/common/names.hpp"

namespace quirewell::docx::write {

std::size_t PartRels::KeyHash::operator()(const Key& k) const {
    const std::size_t a = std::hash<std::string>{}(k.type), b = std::hash<std::string>{}(k.target);
    return (a * 31 + b) * 2 + (k.external ? 1 : 0);
}

std::string PartRels::add(std::string_view type, std::string_view target, bool external) {
    Key key{std::string(type), std::string(target), external};
    if (auto it = lookup.find(key); it != lookup.end()) return it->second;
    // The number comes from the length before the append, so an empty list starts at rId1.
    std::string id = "rId" + std::to_string(list.size() + 1);
    list.push_back({id, std::string(type), std::string(target), external});
    lookup.emplace(std::move(key), id);
    return id;
}

void PartRels::add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external) {
    for (const Entry& e : list)
        if (e.id == id) return;
    list.push_back({std::string(id), std::string(type), std::string(target), external});
}

std::string PartRels::xml() const {
    W w;
    w.raw(names::xml_declaration).raw("\n");
    w.open("Relationships", {{"xmlns", names::ns_package_rels}});
    for (const Entry& e : list) {
        if (e.external)
            w.empty("Relationship", {{"Id", e.id}, {"Type", e.type}, {"Target", e.target}, {"TargetMode", "External"}});
        else
            w.empty("Relationship", {{"Id", e.id}, {"Type", e.type}, {"Target", e.target}});
    }
    w.close("Relationships");
    return w.take();
}

}  // namespace quirewell::docx::write
