/*
 * Recognises PNG and JPEG data by its first bytes and decodes it into premultiplied 0xAARRGGBB
 * pixels. Decode picks the format with Sniff and passes the bytes to the matching decoder, which
 * checks the size from the header before it allocates pixels. Failures come back as an empty
 * optional with a text in error, which stays untouched on success.
 */
#include "engine/net/image_decoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {

namespace {

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

bool SizeAllowed(int64_t width, int64_t height) {
    // The product is taken in 64 bits, so large header values cannot wrap around to a small count.
    // 8192 by 2048 is exactly the limit and still passes.
    return width > 0 && height > 0 && width * height <= ImageDecoder::kMaxTexels;
}

// Scales each colour by alpha / 255, rounded to nearest by the added 127. For 0x80FF4000 alpha is
// 128, red 255 becomes 128 and green 64 becomes 32, giving 0x80802000.
uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 0xFF) return argb;
    if (a == 0) return 0;
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    const uint32_t r = scale((argb >> 16) & 0xFF);
    const uint32_t g = scale((argb >> 8) & 0xFF);
    const uint32_t b = scale(argb & 0xFF);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::optional<DecodedImage> DecodePng(std::string_view bytes, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // Reads only the header; the pixels follow in png_image_finish_read, after the size check and
    // the choice of format.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        SetError(error, std::string("PNG: ") + png.message);
        return std::nullopt;
    }
    if (!SizeAllowed(png.width, png.height)) {
        // Needed because the read stops halfway, with libpng's state still allocated.
        png_image_free(&png);
        SetError(error, "PNG: size out of range");
        return std::nullopt;
    }
    // B, G, R, A in memory is 0xAARRGGBB read as a little-endian word.
    png.format = PNG_FORMAT_BGRA;
    DecodedImage image;
    image.Width = static_cast<int>(png.width);
    image.Height = static_cast<int>(png.height);
    image.Pixels.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height));
    // No background is given, so alpha is kept. The row stride of 0 means tightly packed rows,
    // which matches the vector.
    if (!png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr)) {
        SetError(error, std::string("PNG: ") + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    bool opaque = true;
    for (uint32_t& p : image.Pixels) {
        // One texel below full alpha clears the flag for the whole picture.
        opaque = opaque && (p >> 24) == 0xFF;
        p = Premultiply(p);
    }
    image.Opaque = opaque;
    return image;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the decode. Everything the jump passes over lives in this heap context, so nothing with
// a destructor is skipped and no local changes between setjmp and longjmp.
struct JpegContext {
    jpeg_decompress_struct Info{};
    jpeg_error_mgr Errors{};
    std::jmp_buf Jump{};
    // Also the failure flag of the decode: RunJpeg succeeds only when it is still empty at the
    // end.
    char Message[JMSG_LENGTH_MAX] = {};
    DecodedImage Image;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* ctx = static_cast<JpegContext*>(info->client_data);
    (*info->err->format_message)(info, ctx->Message);
    std::longjmp(ctx->Jump, 1);
}

// A warning (level -1) means damaged data, such as a file cut short that the library would
// fill up with grey: refused, so a half picture is never shown or kept.
void OnJpegMessage(j_common_ptr info, int level) {
    auto* ctx = static_cast<JpegContext*>(info->client_data);
    // Keeps the first warning, which is usually closest to the cause. Decoding goes on, and
    // RunJpeg refuses the picture at its end. Trace messages, with level 0 and above, are ignored.
    if (level < 0 && ctx->Message[0] == '\0') (*info->err->format_message)(info, ctx->Message);
}

bool RunJpeg(JpegContext* ctx, std::string_view bytes) {
    // Returns 0 when set, and again with 1 when OnJpegError jumps here. The jump is valid only
    // while this function is running, so the library calls that read the data stay inside it.
    if (setjmp(ctx->Jump) != 0) return false;
    jpeg_mem_src(&ctx->Info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&ctx->Info, TRUE) != JPEG_HEADER_OK) return false;
    if (!SizeAllowed(ctx->Info.image_width, ctx->Info.image_height)) {
        std::snprintf(ctx->Message, sizeof ctx->Message, "size out of range");
        return false;
    }
    // Must be set between reading the header and starting to decompress. The library fills alpha
    // with 0xFF, so the pixels need no premultiplying and the picture is opaque.
    ctx->Info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&ctx->Info);
    const auto width = static_cast<size_t>(ctx->Info.output_width);
    const auto height = static_cast<size_t>(ctx->Info.output_height);
    ctx->Image.Width = static_cast<int>(width);
    ctx->Image.Height = static_cast<int>(height);
    ctx->Image.Pixels.assign(width * height, 0);
    while (ctx->Info.output_scanline < ctx->Info.output_height) {
        auto* row = reinterpret_cast<JSAMPROW>(ctx->Image.Pixels.data() + ctx->Info.output_scanline * width);
        // Each call advances output_scanline, which both ends the loop and places the next row.
        jpeg_read_scanlines(&ctx->Info, &row, 1);
    }
    jpeg_finish_decompress(&ctx->Info);
    ctx->Image.Opaque = true;
    return ctx->Message[0] == '\0';
}

std::optional<DecodedImage> DecodeJpeg(std::string_view bytes, std::string* error) {
    auto ctx = std::make_unique<JpegContext>();
    // The standard handlers are filled in first and two of them replaced after, as the other order
    // would overwrite the replacements.
    ctx->Info.err = jpeg_std_error(&ctx->Errors);
    ctx->Errors.error_exit = &OnJpegError;
    ctx->Errors.emit_message = &OnJpegMessage;
    ctx->Info.client_data = ctx.get();
    jpeg_create_decompress(&ctx->Info);
    const bool ok = RunJpeg(ctx.get(), bytes);
    // Runs after success and failure alike, and frees what the library still holds after a jump.
    jpeg_destroy_decompress(&ctx->Info);
    if (!ok) {
        SetError(error, std::string("JPEG: ") + (ctx->Message[0] != '\0' ? ctx->Message : "damaged data"));
        return std::nullopt;
    }
    return std::move(ctx->Image);
}

}  // namespace

ImageFormat ImageDecoder::Sniff(std::string_view bytes) {
    static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
    // Input shorter than the signature gives a shorter piece, which compares unequal.
    if (bytes.substr(0, kPng.size()) == kPng) return ImageFormat::Png;
    // The casts matter where char is signed: there the byte 0xFF reads as -1 and would never equal
    // 0xFF.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF) {
        return ImageFormat::Jpeg;
    }
    return ImageFormat::Unknown;
}

std::optional<DecodedImage> ImageDecoder::Decode(std::string_view bytes, std::string* error) {
    switch (Sniff(bytes)) {
        case ImageFormat::Png:
            return DecodePng(bytes, error);
        case ImageFormat::Jpeg:
            return DecodeJpeg(bytes, error);
        case ImageFormat::Unknown:
            break;
    }
    SetError(error, "neither PNG nor JPEG");
    return std::nullopt;
}

}  // namespace engine
