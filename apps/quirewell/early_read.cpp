/*
 * Gathers an open's inputs from a throwaway session, reads the file on another thread, and later
 * compares those inputs with the real session's before storing the result there. The caller waits
 * on the future between the two steps and passes its value in. A null result leaves the session
 * untouched.
 */
#include "early_read.hpp"

#include <filesystem>
#include <system_error>

#include "engine/command.hpp"
#include "engine/io/io.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/page/options.hpp"
#include "proof/proof.hpp"

namespace quirewell::host {

namespace file = engine::cmd::file;

EarlyRead read_early(const std::string& path, const engine::session::Prefs& prefs, const geom::Region& region) {
    engine::Services services;
    services.layout = engine::page_layout_service();
    engine::Session like{doc::Document{}, engine::Registry{}, std::move(services)};
    like.prefs = prefs;
    like.default_region = region;
    // The generation is loaded before the thread starts, so a dictionary change during the read
    // shows as a mismatch later.
    EarlyRead early{*file::open_inputs(like, engine::Json{{"path", path}}), proof::DICTIONARY_GENERATION.load(), {}};
    // The task works on its own copy, as `early.in` is needed for the later comparison; `path`
    // refers into that copy, so it must not be used once `in` is moved.
    early.read = std::async(std::launch::async, [in = early.in]() mutable {
        const std::string& path = in.args["path"].get_ref<const std::string&>();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec) || engine::io::is_empty_file(path))
            return std::shared_ptr<file::OpenRead>();
        return file::read_for_open(std::move(in));
    });
    return early;
}

void adopt_early_read(engine::Session& s, const EarlyRead& early, std::shared_ptr<file::OpenRead> read) {
    const std::optional<file::OpenInputs> in = file::open_inputs(s, early.in.args);
    if (!read || !in || in->region != early.in.region) return;
    // A layout on one side only counts as different; with none on either side, options and
    // dictionaries are not compared.
    const auto laid_alike = [&] {
        if (!in->layout || !early.in.layout) return !in->layout && !early.in.layout;
        return engine::to_layout_options(in->layout_options) == engine::to_layout_options(early.in.layout_options) &&
               in->numeral == early.in.numeral && proof::DICTIONARY_GENERATION.load() == early.dictionaries;
    };
    if (read->result && !laid_alike()) {
        file::ReadFile& r = *read->result;
        r.first_pages = in->layout
                            ? engine::first_pages_of(r.opened.document, *in->layout, in->layout_options, in->numeral)
                            : nullptr;
    }
    s.read_open = std::move(read);
}

}  // namespace quirewell::host
