// Images: JPEG files passed through as DCT streams; RGBA pixels written as Flate streams, grey
// when every pixel is grey, with a soft mask when any pixel is not opaque. Pixel rows go through
// PNG's row filters before compression (the reader undoes them: /Predictor 15), which shrinks
// photographs and gradients to about what a PNG file of them takes.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "pdf/writer/image_embed.hpp"
#include "pdf/writer/syntax.hpp"

namespace quirewell::pdf::writer {

namespace {

struct JpegHeader {
    uint32_t w = 0, h = 0;
    int components = 0;
    int precision = 0;
};

// The first start-of-frame segment of a JPEG file.
std::optional<JpegHeader> jpeg_header(std::span<const uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t p = 2;
    while (p + 4 <= b.size()) {
        if (b[p] != 0xFF) return std::nullopt;
        uint8_t m = b[p + 1];
        if (m == 0xFF) {
            ++p;
            continue;
        }
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            p += 2;
            continue;
        }
        std::size_t len = std::size_t(b[p + 2]) << 8 | b[p + 3];
        if (len < 2 || p + 2 + len > b.size()) return std::nullopt;
        bool sof = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (len < 8) return std::nullopt;
            // Baseline and progressive Huffman frames only (no lossless, no arithmetic coding).
            if (m != 0xC0 && m != 0xC1 && m != 0xC2) return std::nullopt;
            JpegHeader hd;
            hd.precision = b[p + 4];
            hd.h = uint32_t(b[p + 5]) << 8 | b[p + 6];
            hd.w = uint32_t(b[p + 7]) << 8 | b[p + 8];
            hd.components = b[p + 9];
            return hd;
        }
        if (m == 0xD9 || m == 0xDA) return std::nullopt;
        p += 2 + len;
    }
    return std::nullopt;
}

// The five PNG filters of one row of `n` bytes with `bpp` bytes a pixel, against the row above
// (zeros for the first row); the filter whose output has the smallest sum of magnitudes (bytes
// read as signed) is written after its type byte.
void filter_row(const uint8_t* row, const uint8_t* up, std::size_t n, std::size_t bpp, std::vector<uint8_t>& best,
                std::vector<uint8_t>& trial) {
    auto paeth = [](int a, int b, int c) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    uint64_t best_cost = UINT64_MAX;
    trial.resize(n + 1);
    for (uint8_t type = 0; type <= 4; ++type) {
        trial[0] = type;
        uint64_t cost = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
            int pred = 0;
            switch (type) {
            case 1:
                pred = a;
                break;
            case 2:
                pred = b;
                break;
            case 3:
                pred = (a + b) / 2;
                break;
            case 4:
                pred = paeth(a, b, c);
                break;
            default:
                break;
            }
            const uint8_t v = uint8_t(row[i] - pred);
            trial[i + 1] = v;
            cost += uint64_t(std::abs(int(int8_t(v))));
        }
        if (cost < best_cost) {
            best_cost = cost;
            best.swap(trial);
            trial.resize(n + 1);
        }
    }
}

}  // namespace

std::string predicted_stream(const uint8_t* rgba, uint32_t w, uint32_t h, Plane plane) {
    const std::size_t bpp = plane == Plane::rgb ? 3 : 1, n = std::size_t(w) * bpp;
    std::vector<uint8_t> row(n), up(n, 0), best, trial;
    z_stream z{};
    if (deflateInit(&z, 3) != Z_OK) return {};
    std::string out;
    char buf[1 << 15];
    auto pump = [&](const uint8_t* data, std::size_t size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(size);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            ::deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
    };
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* px = rgba + std::size_t(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x, px += 4) {
            switch (plane) {
            case Plane::rgb:
                std::copy(px, px + 3, &row[x * 3]);
                break;
            case Plane::grey:
                row[x] = px[0];
                break;
            case Plane::alpha:
                row[x] = px[3];
                break;
            }
        }
        filter_row(row.data(), up.data(), n, bpp, best, trial);
        pump(best.data(), best.size(), Z_NO_FLUSH);
        row.swap(up);
    }
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}

std::string predictor_parms(uint32_t w, Plane plane) {
    return "/DecodeParms << /Predictor 15 /Colors " + std::to_string(plane == Plane::rgb ? 3 : 1) +
           " /BitsPerComponent 8 /Columns " + std::to_string(w) + " >>";
}

Image::Image(std::unique_ptr<ImageData> d) : d_(std::move(d)) {}
Image::~Image() = default;
uint32_t Image::width() const { return d_->w; }
uint32_t Image::height() const { return d_->h; }

std::shared_ptr<Image> Image::from_jpeg(base::Shared<std::vector<uint8_t>> bytes, bool interpolate) {
    auto hd = jpeg_header(*bytes);
    if (!hd || hd->precision != 8 || (hd->components != 1 && hd->components != 3) || hd->w == 0 || hd->h == 0)
        return nullptr;
    auto d = std::make_unique<ImageData>();
    d->w = hd->w;
    d->h = hd->h;
    d->jpeg = true;
    d->interpolate = interpolate;
    d->components = hd->components;
    d->jpeg_bytes = std::move(bytes);
    return std::shared_ptr<Image>(new Image(std::move(d)));
}

std::shared_ptr<Image> Image::from_rgba(uint32_t w, uint32_t h, std::vector<uint8_t> rgba) {
    if (w == 0 || h == 0 || rgba.size() != std::size_t(w) * h * 4) return nullptr;
    auto d = std::make_unique<ImageData>();
    d->w = w;
    d->h = h;
    d->rgba = std::move(rgba);
    return std::shared_ptr<Image>(new Image(std::move(d)));
}

void write_image(DocState& s, const std::shared_ptr<Image>& image, int ref) {
    const ImageData& d = image->data();
    std::string size = "/Width " + std::to_string(d.w) + " /Height " + std::to_string(d.h);
    if (d.jpeg) {
        const auto& b = *d.jpeg_bytes;
        std::string dict = "/Type /XObject /Subtype /Image " + size + " /ColorSpace " +
                           (d.components == 1 ? "/DeviceGray" : "/DeviceRGB") +
                           " /BitsPerComponent 8 /Filter /DCTDecode" + (d.interpolate ? " /Interpolate true" : "");
        s.set(ref, "<< " + dict + " /Length " + std::to_string(b.size()) + " >>\nstream\n" +
                       std::string(reinterpret_cast<const char*>(b.data()), b.size()) + "\nendstream");
        return;
    }
    std::size_t n = std::size_t(d.w) * d.h;
    bool grey = true, opaque = true;
    for (std::size_t i = 0; i < n && (grey || opaque); ++i) {
        const uint8_t* p = &d.rgba[i * 4];
        grey = grey && p[0] == p[1] && p[1] == p[2];
        opaque = opaque && p[3] == 255;
    }
    // The planes are filtered and compressed on worker threads, a big one begun at once.
    constexpr std::size_t kBigPlane = 64 * 1024;  // pixels
    auto plane_stream = [image, size](Plane plane, std::string entries) {
        return [image, size, plane, entries = std::move(entries)] {
            const ImageData& d = image->data();
            std::string data = predicted_stream(d.rgba.data(), d.w, d.h, plane);
            return "<< /Type /XObject /Subtype /Image " + size + entries + " /Filter /FlateDecode " +
                   predictor_parms(d.w, plane) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                   "\nendstream";
        };
    };
    std::string mask;
    if (!opaque) {
        int m = s.alloc();
        s.later.add(m, plane_stream(Plane::alpha, " /ColorSpace /DeviceGray /BitsPerComponent 8"), n >= kBigPlane);
        mask = " /SMask " + std::to_string(m) + " 0 R";
    }
    const Plane plane = grey ? Plane::grey : Plane::rgb;
    s.later.add(ref,
                plane_stream(plane, std::string(" /ColorSpace ") + (grey ? "/DeviceGray" : "/DeviceRGB") +
                                        " /BitsPerComponent 8 /Interpolate true" + mask),
                n >= kBigPlane);
}

}  // namespace quirewell::pdf::writer
