#pragma once
// The document model's error.
#include <cstdint>
#include <string>

#include "doc/model/position.hpp"

namespace quirewell::doc {

class DocError {
public:
    enum class Kind : std::uint8_t { badOffset, noParagraph, noStory, message };

    static DocError bad_offset(std::uint64_t offset);
    static DocError no_paragraph(const Path& path);
    static DocError no_story(StoryRef story);
    static DocError msg(std::string text);

    Kind kind() const { return kind_; }
    std::uint64_t offset() const { return offset_; }
    // The user-visible text.
    std::string message() const;

    friend bool operator==(const DocError&, const DocError&) = default;

private:
    Kind kind_ = Kind::message;
    std::uint64_t offset_ = 0;
    std::string text_;  // the path text, or the carried message
    StoryRef story_;
};

}  // namespace quirewell::doc
