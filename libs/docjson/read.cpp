// The readers of native documents and recovery snapshots.

#include "docjson/docjson.hpp"
#include "docjson/docjson_internal.hpp"
#include "docjson/records.hpp"
#include "docjson/snapshot.hpp"

#include <algorithm>
#include <spanstream>
#include <system_error>

namespace quirewell::docjson {

namespace detail {

template <>
struct Record<RecoveryInfo> {
    static constexpr std::string_view name = "RecoveryInfo";
    static constexpr auto fields = table(required("id", &RecoveryInfo::id), required("name", &RecoveryInfo::name),
                                         required("savedAt", &RecoveryInfo::savedAt));
};

template <>
struct Record<Snapshot> {
    static constexpr std::string_view name = "Snapshot";
    static constexpr auto fields =
        table(required("version", &Snapshot::version), required("info", &Snapshot::info),
              required("generation", &Snapshot::generation), required("document", &Snapshot::document));
};

}  // namespace detail

namespace {

// Reads one top-level value of type T; only white space may follow it.
template <class T>
std::expected<T, Error> read_whole(std::string_view text, StoryLists* stories = nullptr) {
    // The reader reports bad input by throwing; the exception ends here and becomes an error value
    // with its line and column. A value half built by then is dropped.
    try {
        Reader r(text);
        // Both counters are zeroed before reading starts, so nothing left from an earlier call
        // carries over.
        if (stories) {
            stories->next = 0;
            stories->next_styles = 0;
            r.match_story_lists(stories);
        }
        T value = detail::make_default<T>();
        detail::read_value(r, value);
        // at_end has skipped white space, so pos() is the offending byte, and one past it gives a
        // column counted from 1: "{} x" fails at column 4.
        if (!r.at_end()) r.fail_at("trailing characters", r.pos() + 1);
        return value;
    } catch (const detail::Failure& f) {
        return std::unexpected(Error{f.message, f.line, f.column});
    }
}

}  // namespace

std::expected<doc::Document, Error> document_from_json(std::string_view text) {
    // Checked before parsing, so an oversized text costs no work; a text of exactly the limit
    // still passes.
    if (text.size() > kMaxNativeBytes)
        return std::unexpected(Error{"the file is larger than a native document may be (1 GiB)"});
    auto doc = read_whole<doc::Document>(text);
    if (doc) drop_dangling(*doc);
    return doc;
}

std::expected<Snapshot, Error> snapshot_from_json(std::unique_ptr<std::streambuf> in, StoryLists* stories) {
    std::string_view text;
    // Owns the bytes when they have to be copied; declared out here because text views it after
    // the try block ends.
    std::string read;
    try {
        // A buffer over memory is read in place, without a copy. Seeking by 0 only asks for the
        // position, so bytes the caller has already consumed are left out: after 16 of them the
        // text begins at byte 16. A failed seek (negative) means the start.
        if (const auto* mapped = dynamic_cast<const std::spanbuf*>(in.get())) {
            const auto at = in->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
            const std::span<char> all = mapped->span();
            const std::size_t from = at < 0 ? 0 : std::min(static_cast<std::size_t>(at), all.size());
            text = std::string_view(all.data() + from, all.size() - from);
        } else {
            char buf[8192];
            for (std::streamsize n; (n = in->sgetn(buf, sizeof buf)) > 0;)
                read.append(buf, static_cast<std::size_t>(n));
            text = read;
        }
    } catch (const std::system_error& e) {
        return std::unexpected(Error{e.what()});
    }
    auto snap = read_whole<Snapshot>(text, stories);
    // The text may lie in memory reached through the stream buffer, so the buffer is let go only
    // after parsing.
    in.reset();
    if (snap) mend_snapshot(snap->document);
    return snap;
}

}  // namespace quirewell::docjson
