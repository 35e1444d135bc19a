// The writers of the native document, of recovery snapshots and of the style key text.
#include <cmath>

#include "docjson/docjson.hpp"
#include "docjson/layout_style_internal.hpp"
#include "docjson/records.hpp"

namespace quirewell::docjson {

namespace {

struct SnapshotRecord {
    std::uint32_t version;
    const RecoveryInfo* info;
    std::uint64_t generation;
    const doc::Document* document;
};

void write_snapshot_object(Writer& w, const SnapshotRecord& s) {
    const bool open = w.open_record(4);
    w.key("version");
    w.u64(s.version);
    w.key("info");
    const bool info = w.open_record(3);
    w.key("id");
    w.string(s.info->id);
    w.key("name");
    w.string(s.info->name);
    w.key("savedAt");
    w.string(s.info->savedAt);
    w.close_record(info);
    w.key("generation");
    w.u64(s.generation);
    w.key("document");
    detail::write_value(w, *s.document);
    w.close_record(open);
}

}  // namespace

std::expected<std::string, Error> write_native(const doc::Document& doc) {
    // Refused beyond 1 GiB, the most a native file is read back: a larger text would be saved as
    // if all were well, and the file could never be opened again.
    Writer w(Form::pretty, kMaxNativeBytes, "the document is larger than a native file may be (1 GiB)");
    try {
        detail::write_value(w, doc);
    } catch (const detail::Failure& f) {
        return std::unexpected(Error{f.message});
    }
    return std::move(w.buffer());
}

std::expected<void, Error> write_snapshot(Limited& out, std::uint32_t version, const RecoveryInfo& info,
                                          std::uint64_t generation, const doc::Document& doc, StoryLists* stories) {
    Writer w(Form::compact, static_cast<std::uint64_t>(-1), std::string(kOverBudget));
    w.gather_story_lists(stories);
    w.write_to(&out);
    try {
        write_snapshot_object(w, {version, &info, generation, &doc});
    } catch (const detail::Failure& f) {
        return std::unexpected(Error{f.message});
    }
    return {};
}

namespace detail {

// The snapshot into memory, for the tests and the fuzzing and timing harnesses.
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc) {
    Writer w(Form::compact, budget, std::string(kOverBudget));
    try {
        write_snapshot_object(w, {version, &info, generation, &doc});
    } catch (const detail::Failure& f) {
        return std::unexpected(Error{f.message});
    }
    return std::move(w.buffer());
}

}  // namespace detail

std::expected<std::string, Error> style_key_text(const doc::Document& doc) {
    Writer w(Form::compact, kMaxNativeBytes, "the style sheet is larger than a native file may be (1 GiB)");
    w.buffer().reserve(128);
    try {
        w.begin_array();
        w.element();
        detail::write_value(w, doc.styles);
        w.element();
        detail::write_value(w, doc.settings.themeColors);
        w.end_array();
    } catch (const detail::Failure& f) {
        return std::unexpected(Error{f.message});
    }
    return std::move(w.buffer());
}

std::string layout_style_text(const doc::Document& doc) {
    Writer w(Form::compact, kMaxNativeBytes, "the style sheet is larger than a native file may be (1 GiB)");
    w.buffer().reserve(128);
    try {
        w.begin_array();
        w.element();
        detail::write_value(w, doc.styles);
        w.element();
        detail::write_value(w, doc.numbering);
        w.element();
        if (std::isfinite(doc.settings.defaultTab))
            w.f32(doc.settings.defaultTab);
        else
            w.null();
        w.element();
        detail::write_value(w, doc.settings.footnoteFormat);
        w.end_array();
    } catch (const detail::Failure&) {
        return {};
    }
    return std::move(w.buffer());
}

std::string props_key_text(const doc::props::ParaProps& para, const doc::props::CharProps& chr) {
    Writer w(Form::compact, kMaxNativeBytes, "the properties are larger than a native file may be (1 GiB)");
    w.buffer().reserve(64);
    try {
        w.begin_array();
        w.element();
        detail::write_value(w, para);
        w.element();
        detail::write_value(w, chr);
        w.end_array();
    } catch (const detail::Failure&) {
        return {};
    }
    return std::move(w.buffer());
}

}  // namespace quirewell::docjson
