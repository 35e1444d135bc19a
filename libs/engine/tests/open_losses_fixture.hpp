// What the reading of a session's file left out, as the tests of opening and saving read it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/losses.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::loss_fixture {

// Sentence by sentence, as a save over the file names it.
inline std::vector<std::string> left_out_of(const Session& s) {
    return s.open_losses ? cmd::file::loss_texts(s.open_losses->losses) : std::vector<std::string>{};
}

// By kind, with how many.
inline nlohmann::json left_out_kinds(const Session& s) {
    nlohmann::json out = nlohmann::json::array();
    if (!s.open_losses) return out;
    for (std::size_t k = 0; k < s.open_losses->losses.left_out.size(); ++k)
        if (const std::size_t n = s.open_losses->losses.left_out[k])
            out.push_back(nlohmann::json{{"count", n}, {"kind", doc::keyword(static_cast<doc::LeftOut>(k))}});
    return out;
}

}  // namespace quirewell::engine::loss_fixture
