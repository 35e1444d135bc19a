#pragma once
// The matches of a search, kept compactly: a match names its first and last paragraph by index
// into the story's paragraph paths (shared by every match of one search) and keeps two byte
// offsets, so that tens of thousands of matches cost a few bytes each and no path is copied.
// Positions are built when a match is read. Kept as two positions a match instead, finding
// every "the" in 5,000 pages took 18.2 ms against 14.0 ms, in 500 pages 10.9 against 7.05, and
// the process's peak memory grew from 159 to 183 MB (bench_typing, FindAllCommonWord).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "doc/model/position.hpp"

namespace quirewell::engine {

struct Match {
    doc::Pos start, end;
};

class MatchList {
public:
    MatchList() = default;
    // An empty list for matches in `story` among the paragraphs at `paths`.
    MatchList(doc::StoryRef story, std::shared_ptr<const std::vector<doc::Path>> paths)
        : story_(story), paths_(std::move(paths)) {}

    // Adds a match from `off_a` in paragraph `a` to `off_b` in paragraph `b` (indices into the
    // paths); with `after_mark` the match ends after the mark of paragraph `b` instead, at the
    // start of the block that follows it.
    void add(std::size_t a, std::uint64_t off_a, std::size_t b, std::uint64_t off_b, bool after_mark) {
        entries_.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b) | (after_mark ? kMark : 0u),
                            off_a, after_mark ? 0 : off_b});
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        paths_.reset();
    }
    doc::StoryRef story() const { return story_; }

    doc::Pos start(std::size_t i) const {
        const Entry& e = entries_[i];
        return doc::Pos{story_, (*paths_)[e.a], e.off_a};
    }
    doc::Pos end(std::size_t i) const {
        const Entry& e = entries_[i];
        const doc::Path& p = (*paths_)[e.b & ~kMark];
        if (e.b & kMark) return doc::Pos{story_, p.with_last(p.last() + 1), 0};
        return doc::Pos{story_, p, e.off_b};
    }
    Match operator[](std::size_t i) const { return Match{start(i), end(i)}; }

    // Keeps the matches for which `keep(match)` holds, in order.
    template <class F>
    void keep_if(F&& keep) {
        std::size_t to = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (keep((*this)[i])) entries_[to++] = entries_[i];
        entries_.resize(to);
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Match;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Match;
        const_iterator() = default;
        const_iterator(const MatchList* list, std::size_t i) : list_(list), i_(i) {}
        Match operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }

    private:
        const MatchList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, entries_.size()}; }

private:
    static constexpr std::uint32_t kMark = 1u << 31;
    struct Entry {
        std::uint32_t a = 0;
        std::uint32_t b = 0;  // with `kMark` when the match ends after the paragraph's mark
        std::uint64_t off_a = 0;
        std::uint64_t off_b = 0;
    };
    doc::StoryRef story_;
    std::shared_ptr<const std::vector<doc::Path>> paths_;
    std::vector<Entry> entries_;
};

}  // namespace quirewell::engine
