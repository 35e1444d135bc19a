/*
 * Looks up command records by id through an index built once, when the registry is constructed.
 */
#include "engine/command.hpp"

#include "engine/p.hpp"

namespace quirewell::engine {

std::optional<std::string_view> always(const Session&) { return std::nullopt; }

Registry::Registry(std::vector<CommandSpec> records) : records_(std::move(records)) {
    index_.reserve(records_.size());
    // Positions, unlike pointers, stay right when the registry is copied or moved with its
    // records.
    for (std::size_t i = 0; i < records_.size(); ++i) index_[records_[i].id] = i;
}

const CommandSpec* Registry::get(std::string_view id) const {
    if (index_.empty()) return nullptr;
    auto it = index_.find(id);
    if (it == index_.end() || it->second >= records_.size()) return nullptr;
    return &records_[it->second];
}

}  // namespace quirewell::engine
