// PNG: header and decoding within the limits through libpng; encoding of our own, filtered
// and deflated in parallel bands.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "base/thread_entry.hpp"
#include "picture/decoders.hpp"

namespace quirewell::picture::detail {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct PngRead {
    Bytes data;
    std::size_t pos = 0;
};

void read_mem(png_structp png, png_bytep out, png_size_t len) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (r->data.size() - r->pos < len) png_error(png, "truncated");
    std::memcpy(out, r->data.data() + r->pos, len);
    r->pos += len;
}

void quiet(png_structp, png_const_charp) {}
[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

std::optional<Info> png_info(Bytes b) {
    if (b.size() < 33 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    Info i{Format::png, be32(&b[16]), be32(&b[20]), false};
    const std::uint8_t type = b[25];
    i.alpha = type == 4 || type == 6;
    // A transparent colour sits in a tRNS chunk before the first IDAT.
    for (std::size_t pos = 8; !i.alpha && pos + 8 <= b.size();) {
        const std::uint32_t len = be32(&b[pos]);
        if (std::memcmp(&b[pos + 4], "tRNS", 4) == 0) i.alpha = true;
        if (std::memcmp(&b[pos + 4], "IDAT", 4) == 0) break;
        if (len > b.size() - pos - 8) break;
        pos += 12 + std::size_t(len);
    }
    if (i.width == 0 || i.height == 0) return std::nullopt;
    return i;
}

namespace {

// Whether every chunk before the image data fits in the bytes that follow it. libpng allocates
// a chunk's stated length before reading it, so a text chunk claiming gigabytes in a file of a
// few hundred bytes would be allocated only to fail a moment later.
bool chunks_fit(Bytes b) {
    for (std::size_t pos = 8; pos + 8 <= b.size();) {
        const std::uint32_t len = be32(&b[pos]);
        if (std::memcmp(&b[pos + 4], "IDAT", 4) == 0) return true;
        if (len > b.size() - pos - 8 || b.size() - pos - 8 - len < 4) return false;
        pos += 12 + std::size_t(len);
    }
    return true;
}

}  // namespace

namespace {

// Reads the picture as 8-bit RGBA or, with `own_format`, in its bit depth and colour type
// (palettes, low bit depths and a transparent colour expanded to 8-bit samples and an alpha
// channel).
std::optional<Raster> read_png(Bytes data, const Limits& lim, bool own_format) {
    if (!chunks_fit(data)) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    PngRead src{data};
    Raster out;
    std::vector<png_bytep> rows;
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_user_limits(png, lim.max_side, lim.max_side);
        png_set_chunk_malloc_max(png, 64u << 20);
        png_set_chunk_cache_max(png, 1000);
        png_set_read_fn(png, &src, read_mem);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        png_set_expand(png);
        if (own_format) {
            png_set_swap(png);  // 16-bit samples in the machine's order (a no-op on big-endian machines)
        } else {
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        }
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const unsigned channels = png_get_channels(png, info), depth = png_get_bit_depth(png, info);
        const std::uint64_t sample_bytes = depth / 8;
        const bool shape_ok = channels >= 1 && channels <= 4 && (depth == 8 || depth == 16) &&
                              (own_format || (channels == 4 && depth == 8));
        if (shape_ok && w > 0 && h > 0 && w <= lim.max_side && h <= lim.max_side &&
            std::uint64_t(w) * h * std::max<std::uint64_t>(channels * sample_bytes, 4) <= lim.max_bytes &&
            png_get_rowbytes(png, info) == std::size_t(w) * channels * sample_bytes) {
            out.w = w;
            out.h = h;
            out.channels = static_cast<Channels>(channels);
            const std::size_t stride = std::size_t(w) * channels * sample_bytes;
            std::uint8_t* base = nullptr;
            if (depth == 8) {
                base = out.samples.emplace<0>(std::size_t(w) * h * channels).data();
            } else {
                base = reinterpret_cast<std::uint8_t*>(out.samples.emplace<1>(std::size_t(w) * h * channels).data());
            }
            rows.resize(h);
            for (png_uint_32 y = 0; y < h; ++y) rows[y] = base + std::size_t(y) * stride;
            png_read_image(png, rows.data());
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Image> png_decode(Bytes data, const Limits& lim) {
    auto r = read_png(data, lim, false);
    if (!r) return std::nullopt;
    return to_rgba8(std::move(*r));
}

std::optional<Raster> png_decode_raster(Bytes data, const Limits& lim) { return read_png(data, lim, true); }

std::optional<bool> png_decode_rows(Bytes data, const Limits& lim,
                                    const std::function<bool(std::uint32_t, std::uint32_t)>& size,
                                    const std::function<bool(const std::uint8_t*)>& row) {
    if (!chunks_fit(data)) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngRead src{data};
    // Everything the jump may skip lives outside the setjmp frame's locals.
    std::vector<std::uint8_t> line;
    volatile bool ok = false, interlaced = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_user_limits(png, lim.max_side, lim.max_side);
        png_set_chunk_malloc_max(png, 64u << 20);
        png_set_chunk_cache_max(png, 1000);
        png_set_read_fn(png, &src, read_mem);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        // The full-size picture must be one the whole decoding would take, though it is never held.
        if (!interlaced && png_get_channels(png, info) == 4 && png_get_bit_depth(png, info) == 8 && w > 0 && h > 0 &&
            w <= lim.max_side && h <= lim.max_side && std::uint64_t(w) * h * 4 <= lim.max_bytes &&
            png_get_rowbytes(png, info) == std::size_t(w) * 4 && size(w, h)) {
            line.resize(std::size_t(w) * 4);
            png_uint_32 y = 0;
            try {
                for (; y < h; ++y) {
                    png_read_row(png, line.data(), nullptr);
                    if (!row(line.data())) break;
                }
            } catch (...) {
                png_destroy_read_struct(&png, &info, nullptr);
                throw;
            }
            ok = y == h;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (interlaced) return std::nullopt;
    return ok;
}

std::optional<Image> png_decode_reduced(Bytes data, std::uint32_t divisor, const Limits& lim) {
    std::optional<Reducer> reducer;
    const auto streamed = png_decode_rows(
        data, lim,
        [&](std::uint32_t w, std::uint32_t h) {
            reducer.emplace(w, h, divisor);
            return true;
        },
        [&](const std::uint8_t* row) {
            reducer->row(row);
            return true;
        });
    if (streamed) return *streamed ? std::optional(reducer->take()) : std::nullopt;
    // The rows of an interlaced picture come in seven passes over the whole image.
    auto whole = png_decode(data, lim);
    if (!whole) return std::nullopt;
    Reducer r(whole->w, whole->h, divisor);
    for (std::uint32_t y = 0; y < whole->h; ++y) r.row(whole->px.data() + std::size_t(y) * whole->w * 4);
    return r.take();
}

}  // namespace quirewell::picture::detail

namespace quirewell::picture {
namespace {

// Rows are filtered and compressed in bands on several threads: each band is a raw deflate
// stream ended on a byte boundary (all but the last with a sync flush), so their concatenation
// is one valid zlib stream whose checksum is the bands' checksums combined.
constexpr std::uint32_t kBandRows = 64;
constexpr unsigned kMaxBands = 8;
constexpr std::size_t kChunkBytes = 1u << 20;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The magnitudes of bytes read as signed differences, summed.
std::uint64_t magnitude_sum(const std::uint8_t* p, std::size_t n) {
    std::uint64_t total = 0;
    for (std::size_t at = 0; at < n;) {
        // Blocks small enough for a 32-bit sum, which vectorises.
        const std::size_t end = std::min(n, at + (std::size_t(1) << 20));
        std::uint32_t part = 0;
        for (; at < end; ++at) part += std::min<std::uint8_t>(p[at], static_cast<std::uint8_t>(0 - p[at]));
        total += part;
    }
    return total;
}

// The filtered row: its filter byte, then the bytes. Of None, Sub and Up the filter with the
// smallest sum of magnitudes is taken, the usual estimate of what deflates best.
void filter_row(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, unsigned bpp, std::uint8_t* out,
                std::vector<std::uint8_t>& sub, std::vector<std::uint8_t>& up) {
    for (std::size_t i = 0; i < bpp; ++i) sub[i] = row[i];
    for (std::size_t i = bpp; i < n; ++i) sub[i] = static_cast<std::uint8_t>(row[i] - row[i - bpp]);
    if (above)
        for (std::size_t i = 0; i < n; ++i) up[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    else
        std::memcpy(up.data(), row, n);
    const std::uint64_t none_sum = magnitude_sum(row, n), sub_sum = magnitude_sum(sub.data(), n),
                        up_sum = magnitude_sum(up.data(), n);
    const std::uint8_t* chosen = row;
    out[0] = 0;
    if (up_sum <= sub_sum && up_sum <= none_sum) {
        out[0] = 2;
        chosen = up.data();
    } else if (sub_sum <= none_sum) {
        out[0] = 1;
        chosen = sub.data();
    }
    std::memcpy(out + 1, chosen, n);
}

// How the picture's rows become the bytes of PNG rows: 8-bit samples as they are, 16-bit ones
// big-endian, and an alpha channel that carries nothing left out.
struct Rows {
    const std::uint8_t* px8 = nullptr;
    const std::uint16_t* px16 = nullptr;
    std::uint32_t w = 0;
    unsigned channels = 4;
    bool drop_alpha = false;

    unsigned out_channels() const { return channels - (drop_alpha ? 1 : 0); }
    unsigned bpp() const { return out_channels() * (px16 ? 2 : 1); }
    std::size_t bytes() const { return std::size_t(w) * bpp(); }
    bool packs() const { return px16 || drop_alpha; }
    // Row y: the samples themselves when they need no packing, else packed into `buf`.
    const std::uint8_t* row(std::uint32_t y, std::vector<std::uint8_t>& buf) const {
        const std::size_t in = std::size_t(w) * channels * y;
        if (!packs()) return px8 + in;
        const unsigned keep = out_channels();
        std::uint8_t* out = buf.data();
        if (px16) {
            for (std::uint32_t x = 0; x < w; ++x)
                for (unsigned c = 0; c < keep; ++c) {
                    const std::uint16_t v = px16[in + std::size_t(x) * channels + c];
                    *out++ = static_cast<std::uint8_t>(v >> 8);
                    *out++ = static_cast<std::uint8_t>(v);
                }
        } else {
            for (std::uint32_t x = 0; x < w; ++x)
                for (unsigned c = 0; c < keep; ++c) *out++ = px8[in + std::size_t(x) * channels + c];
        }
        return buf.data();
    }
};

struct Band {
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;
    std::size_t raw = 0;
    bool ok = false;
};

// Rows [first, last) of the picture, filtered and deflated.
void compress_band(const Rows& rows, std::uint32_t first, std::uint32_t last, bool final_band, Band& band) {
    const std::size_t n = rows.bytes();
    const unsigned bpp = rows.bpp();
    const bool packs = rows.packs();
    std::vector<std::uint8_t> sub(n), up(n), cur(packs ? n : 0), prev(packs ? n : 0);
    std::vector<std::uint8_t> filtered((n + 1) * (last - first));
    const std::uint8_t* above = first ? rows.row(first - 1, prev) : nullptr;
    for (std::uint32_t y = first; y < last; ++y) {
        const std::uint8_t* row = rows.row(y, cur);
        filter_row(row, above, n, bpp, filtered.data() + std::size_t(y - first) * (n + 1), sub, up);
        if (packs) {
            std::swap(cur, prev);
            above = prev.data();
        } else {
            above = row;
        }
    }
    band.raw = filtered.size();
    band.adler = adler32_z(1, filtered.data(), filtered.size());
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    band.deflated.resize(deflateBound(&z, static_cast<uLong>(filtered.size())) + 16);
    // zlib counts in 32 bits: feed and drain at most 1 GiB a call.
    constexpr std::size_t kStep = std::size_t(1) << 30;
    std::size_t in_at = 0;
    int result = Z_OK;
    for (;;) {
        const std::size_t in_n = std::min(kStep, filtered.size() - in_at);
        const bool last_in = in_at + in_n == filtered.size();
        z.next_in = filtered.data() + in_at;
        z.avail_in = static_cast<uInt>(in_n);
        const int flush = !last_in ? Z_NO_FLUSH : final_band ? Z_FINISH : Z_SYNC_FLUSH;
        do {
            if (z.total_out + 64 > band.deflated.size()) band.deflated.resize(band.deflated.size() * 2);
            z.next_out = band.deflated.data() + z.total_out;
            z.avail_out = static_cast<uInt>(std::min(kStep, band.deflated.size() - z.total_out));
            result = deflate(&z, flush);
        } while (result == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
        in_at += in_n;
        if (last_in || (result != Z_OK && result != Z_BUF_ERROR)) break;
    }
    band.ok = final_band ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
    band.deflated.resize(z.total_out);
    deflateEnd(&z);
}

// Whether every pixel's alpha is the largest value; the samples hold `channels` a pixel, alpha
// last.
template <class T>
bool all_opaque(const T* px, std::size_t count, unsigned channels, T max) {
    T all = max;
    for (std::size_t i = 0; i < count; ++i) all &= px[i * channels + channels - 1];
    return all == max;
}

// The file's bytes as the encoder makes them, handed to the sink a piece at a time; the first
// refusal of the sink ends the writing with its error.
struct Out {
    const ByteSink& sink;
    std::string error;
    bool put(std::span<const std::uint8_t> run) {
        if (!error.empty()) return false;
        if (run.empty()) return true;
        auto taken = sink(run);
        if (!taken) {
            error = std::move(taken.error());
            return false;
        }
        if (*taken != run.size()) {
            error = "short write";
            return false;
        }
        return true;
    }
};

void put_chunk(Out& out, const char* type, const std::uint8_t* data, std::size_t n) {
    std::vector<std::uint8_t> head;
    put32(head, static_cast<std::uint32_t>(n));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    if (n) crc = crc32_z(crc, data, n);
    std::uint8_t tail[4];
    for (int k = 0; k < 4; ++k) tail[k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    if (out.put(head) && out.put(std::span<const std::uint8_t>(data, n))) out.put(tail);
}

std::string encode_rows(std::uint32_t w, std::uint32_t h, Rows rows, std::uint8_t colour_type, const ByteSink& sink) {
    if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || rows.bytes() + 1 > 0x7FFFFFFFu) return "picture too large";
    const std::uint32_t wanted = (h + kBandRows - 1) / kBandRows;
    const unsigned bands_n =
        std::max(1u, std::min({wanted, kMaxBands, std::max(1u, std::thread::hardware_concurrency())}));
    const std::uint32_t rows_per = (h + bands_n - 1) / bands_n;
    std::vector<Band> bands(bands_n);
    base::HelperFailure failure;
    {
        std::vector<std::jthread> threads;
        for (unsigned b = 0; b < bands_n; ++b) {
            const std::uint32_t first = std::min(h, b * rows_per), last = std::min(h, first + rows_per);
            auto job = [=, &bands] { compress_band(rows, first, last, b + 1 == bands_n, bands[b]); };
            if (b + 1 == bands_n) {
                job();
            } else {
                try {
                    threads.emplace_back([&failure, job] { failure.run(job); });
                } catch (const std::system_error&) {
                    job();
                }
            }
        }
    }
    failure.rethrow();
    for (const Band& b : bands)
        if (!b.ok) return "compression failed";
    Out out{sink, {}};
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.put(kSignature);
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(rows.px16 ? 16 : 8), colour_type, 0, 0, 0});
    put_chunk(out, "IHDR", ihdr.data(), ihdr.size());
    // The zlib stream (its header, the bands, the combined checksum) cut into chunks of
    // kChunkBytes, each written as soon as it is full; a band is let go once it is in one.
    std::vector<std::uint8_t> chunk{0x78, 0x01};
    chunk.reserve(kChunkBytes);
    auto feed = [&](const std::uint8_t* p, std::size_t n) {
        while (n > 0 && out.error.empty()) {
            const std::size_t take = std::min(n, kChunkBytes - chunk.size());
            chunk.insert(chunk.end(), p, p + take);
            p += take;
            n -= take;
            if (chunk.size() == kChunkBytes) {
                put_chunk(out, "IDAT", chunk.data(), chunk.size());
                chunk.clear();
            }
        }
    };
    uLong adler = 1;
    for (Band& b : bands) {
        feed(b.deflated.data(), b.deflated.size());
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.raw));
        std::vector<std::uint8_t>().swap(b.deflated);
    }
    std::vector<std::uint8_t> check;
    put32(check, static_cast<std::uint32_t>(adler));
    feed(check.data(), check.size());
    if (!chunk.empty()) put_chunk(out, "IDAT", chunk.data(), chunk.size());
    put_chunk(out, "IEND", nullptr, 0);
    return out.error;
}

// A sink that keeps everything it is given.
PngResult into_bytes(const std::function<std::string(const ByteSink&)>& encode) {
    PngResult r;
    const ByteSink keep = [&r](std::span<const std::uint8_t> run) -> std::expected<std::size_t, std::string> {
        r.bytes.insert(r.bytes.end(), run.begin(), run.end());
        return run.size();
    };
    r.error = encode(keep);
    if (!r.error.empty()) r.bytes.clear();
    return r;
}

// The PNG colour type of samples with `channels` channels: grey 0, RGB 2, grey and alpha 4,
// RGBA 6.
std::uint8_t colour_type(unsigned channels) {
    static constexpr std::uint8_t kTypes[] = {0, 0, 4, 2, 6};
    return kTypes[channels];
}

}  // namespace

PngResult encode_png(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba, bool keep_alpha) {
    if (w == 0 || h == 0 || rgba.size() < std::size_t(w) * h * 4) return PngResult{{}, "no pixels"};
    // An opaque picture is written without its alpha channel unless the caller keeps it.
    const bool opaque = !keep_alpha && all_opaque<std::uint8_t>(rgba.data(), std::size_t(w) * h, 4, 255);
    return into_bytes([&](const ByteSink& sink) {
        return encode_rows(w, h, Rows{rgba.data(), nullptr, w, 4, opaque}, opaque ? 2 : 6, sink);
    });
}

namespace {

// The rows of a raster with its samples, none when it holds fewer than its size says.
std::optional<Rows> rows_of(const Raster& r, bool drop_opaque_alpha) {
    const std::size_t count = std::size_t(r.w) * r.h, n = count * r.channel_count();
    Rows rows{nullptr, nullptr, r.w, r.channel_count(), false};
    if (const auto* s8 = std::get_if<0>(&r.samples)) {
        if (s8->size() < n) return std::nullopt;
        rows.px8 = s8->data();
        rows.drop_alpha =
            drop_opaque_alpha && r.has_alpha() && all_opaque<std::uint8_t>(s8->data(), count, rows.channels, 0xFF);
    } else {
        const auto& s16 = std::get<1>(r.samples);
        if (s16.size() < n) return std::nullopt;
        rows.px16 = s16.data();
        rows.drop_alpha =
            drop_opaque_alpha && r.has_alpha() && all_opaque<std::uint16_t>(s16.data(), count, rows.channels, 0xFFFF);
    }
    if (r.w == 0 || r.h == 0) return std::nullopt;
    return rows;
}

}  // namespace

PngResult encode_png(const Raster& r) {
    const auto rows = rows_of(r, true);
    if (!rows) return PngResult{{}, "no pixels"};
    return into_bytes(
        [&](const ByteSink& sink) { return encode_rows(r.w, r.h, *rows, colour_type(rows->out_channels()), sink); });
}

std::string encode_png_into(const Raster& r, const ByteSink& sink) {
    const auto rows = rows_of(r, false);
    if (!rows) return "no pixels";
    return encode_rows(r.w, r.h, *rows, colour_type(rows->out_channels()), sink);
}

}  // namespace quirewell::picture
