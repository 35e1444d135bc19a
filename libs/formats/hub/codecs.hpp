#pragma once
// Small value codecs the lightweight formats share: CSS-like colours, base64, percent escapes,
// data URIs, picture MIME types, bounded picture decoding and interchange pictures.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/hub/model.hpp"

namespace quirewell::formats::model {

std::optional<Rgb> parse_color(std::string_view text);
std::string base64_encode(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);
std::vector<std::uint8_t> percent_decode(std::string_view text);
std::optional<std::vector<std::uint8_t>> data_uri(std::string_view text);
std::string_view mime_of(std::string_view word);

struct Pixels {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
};
// Decoded within a 512 MiB allocation limit; none for unknown or malformed bytes.
std::optional<Pixels> decode_bounded(const std::vector<std::uint8_t>& bytes);
// A picture of PNG, JPEG, GIF, WebP or BMP bytes sized in points; none for other bytes.
std::optional<Img> make_img(SharedBytes bytes, std::optional<float> width, std::optional<float> height,
                            std::string_view alt);
std::optional<Img> make_img(std::vector<std::uint8_t> bytes, std::optional<float> width, std::optional<float> height,
                            std::string_view alt);

}  // namespace quirewell::formats::model
