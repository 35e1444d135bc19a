// Images: JPEG files passed through as DCT streams; RGBA pixels written as Flate streams, grey
// when every pixel is grey, with a soft mask when any pixel is not opaque.
#include <algorithm>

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

}  // namespace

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

void write_image(DocState& s, const Image& image, int ref) {
    const ImageData& d = image.data();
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
    std::vector<uint8_t> colour(n * (grey ? 1 : 3));
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t* p = &d.rgba[i * 4];
        if (grey)
            colour[i] = p[0];
        else
            std::copy(p, p + 3, &colour[i * 3]);
    }
    std::string mask;
    if (!opaque) {
        int m = s.alloc();
        std::vector<uint8_t> alpha(n);
        for (std::size_t i = 0; i < n; ++i) alpha[i] = d.rgba[i * 4 + 3];
        std::string data = syntax::deflate(alpha);
        s.set(m, "<< /Type /XObject /Subtype /Image " + size +
                     " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                     std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
        mask = " /SMask " + std::to_string(m) + " 0 R";
    }
    std::string data = syntax::deflate(colour);
    s.set(ref, "<< /Type /XObject /Subtype /Image " + size + " /ColorSpace " + (grey ? "/DeviceGray" : "/DeviceRGB") +
                   " /BitsPerComponent 8 /Interpolate true" + mask + " /Filter /FlateDecode /Length " +
                   std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
}

}  // namespace quirewell::pdf::writer
