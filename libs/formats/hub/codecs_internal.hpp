#pragma once
// Picture and date steps the lightweight formats' readers and writers share beside the value
// codecs: picture signatures, crops, metafile pictures, natural sizes, pictures re-encoded for a
// format that cannot carry them, and calendar dates.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/hub/codecs.hpp"

namespace quirewell::formats::model {

// "png", "jpeg", "gif", "webp" or "bmp" by the bytes' signature; empty for any other bytes.
std::string_view picture_format(const std::vector<std::uint8_t>& bytes);
// A picture's crop (fractions cut at left, top, right and bottom) as a writer may keep it: a side
// that is not a number from 0 up to below 1 counts as uncut, and so do both sides of a pair that
// would leave less than a hundredth of the picture.
std::array<float, 4> kept_crop(const std::array<float, 4>& crop);

// A picture of PNG, JPEG, GIF, WebP or BMP bytes as `make_img` makes it, and also of an enhanced
// or Windows metafile that the metafile reader can read, sized by its header where no size is
// given ("emf" or "wmf").
std::optional<Img> make_picture(std::vector<std::uint8_t> bytes, std::optional<float> width,
                                std::optional<float> height, std::string_view alt);

// The size in points a raster picture has of itself: its pixels at the density its header gives
// (a PNG's pHYs chunk, a JPEG's JFIF density, a BMP's pixels a metre), else at 96 a inch; none
// for bytes whose pixel size cannot be read. OpenDocument measures a picture's clip against it.
std::optional<std::pair<float, float>> natural_size(const std::vector<std::uint8_t>& bytes);

// A picture as the readers here (and web browsers) take it back: PNG, JPEG, GIF, WebP, BMP and
// metafiles as they are; a picture in another form that can be decoded (TIFF) as a PNG of its
// pixels; one that cannot be decoded as it is.
Img readable_picture(const Img& img);

// A cropped raster picture as a PNG of the pixels its crop leaves, uncropped, for a format that
// cannot crop; a picture without a crop, or one that cannot be decoded, as it is.
Img crop_applied(const Img& img);

// Days since 1970-01-01 as a proleptic Gregorian year, month (1 to 12) and day (1 to 31).
void civil_from_days(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d);
// Seconds since 1970-01-01 00:00:00 UTC as 2026-03-07T09:05:02Z (a time before 1970 as 1970).
std::string iso_utc(std::int64_t seconds);

}  // namespace quirewell::formats::model
