/*
 * Writes and reads the reference to a story: the body as a bare name, a part as an object holding
 * its id. Reading accepts more than writing gives, since the body may also come as an object.
 */
#include "docjson/position_codec.hpp"

namespace quirewell::docjson::detail {
namespace {
// The order matters: reading takes index 0 for the body and index 1 for a part.
constexpr std::array<std::string_view, 2> kStoryNames{"body", "part"};
}

void Codec<doc::StoryRef>::write(Writer& w, const doc::StoryRef& s) {
    if (s.is_body()) {
        w.string("body");
        return;
    }
    w.begin_object();
    w.key("part");
    w.u64(s.id);
    w.end_object();
}

void Codec<doc::StoryRef>::read(Reader& r, doc::StoryRef& s) {
    int b = r.peek();
    if (b == '"') {
        // A part reference needs its id: the bare name is not enough.
        if (variant_index(r, r.string(), kStoryNames) == 1)
            r.fail("invalid type: unit variant, expected newtype variant");
        s = doc::StoryRef::Body();
        return;
    }
    read_variant_object(r, kStoryNames, [&](std::size_t i) {
        if (i == 0) {
            read_unit_payload(r);
            s = doc::StoryRef::Body();
        } else {
            std::uint32_t id = 0;
            read_value(r, id);
            s = doc::StoryRef::Part(id);
        }
    });
}

}  // namespace quirewell::docjson::detail
