// The readers of native documents and recovery snapshots.

#include "docjson/docjson.hpp"
#include "docjson/docjson_internal.hpp"
#include "docjson/records.hpp"
#include "docjson/snapshot.hpp"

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
    try {
        Reader r(text);
        if (stories) {
            stories->next = 0;
            stories->next_styles = 0;
            r.match_story_lists(stories);
        }
        T value = detail::make_default<T>();
        detail::read_value(r, value);
        if (!r.at_end()) r.fail_at("trailing characters", r.pos() + 1);
        return value;
    } catch (const detail::Failure& f) {
        return std::unexpected(Error{f.message, f.line, f.column});
    }
}

}  // namespace

std::expected<doc::Document, Error> document_from_json(std::string_view text) {
    if (text.size() > kMaxNativeBytes)
        return std::unexpected(Error{"the file is larger than a native document may be (1 GiB)"});
    auto doc = read_whole<doc::Document>(text);
    if (doc) drop_dangling(*doc);
    return doc;
}

std::expected<Snapshot, Error> snapshot_from_json(std::string_view text, StoryLists* stories) {
    auto snap = read_whole<Snapshot>(text, stories);
    if (snap) mend_snapshot(snap->document);
    return snap;
}

}  // namespace quirewell::docjson
