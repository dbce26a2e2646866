/*
 * Decodes images built in memory and checks size, opacity and packed pixels, then feeds in broken
 * bytes and expects an empty result with an error text.
 */
#include "engine/net/image_decoder.h"

#include <gtest/gtest.h>

#include "image_bytes.h"

namespace {

using engine::ImageDecoder;

TEST(ImageDecoderTest, PngKeepsItsTexelsPremultiplied) {
    auto opaque = ImageDecoder::Decode(nettest::MakePng(4, 3));
    ASSERT_TRUE(opaque.has_value());
    EXPECT_EQ(4, opaque->Width);
    EXPECT_EQ(3, opaque->Height);
    EXPECT_TRUE(opaque->Opaque);
    // Texel (2, 1) is rgba(32, 16, 128, 255), top row first.
    EXPECT_EQ(0xFF201080u, opaque->Pixels[1 * 4 + 2]);

    auto half = ImageDecoder::Decode(nettest::MakePng(4, 3, 128));
    ASSERT_TRUE(half.has_value());
    EXPECT_FALSE(half->Opaque);
    // Colours are scaled by 128/255: 32 becomes 16 (0x10), 16 becomes 8 (0x08) and 128 becomes 64
    // (0x40), packed as alpha, red, green, blue from the top byte down.
    EXPECT_EQ(0x80100840u, half->Pixels[1 * 4 + 2]);
}

TEST(ImageDecoderTest, JpegDecodesOpaque) {
    auto jpeg = ImageDecoder::Decode(nettest::MakeJpeg(16, 8, 200));
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(16, jpeg->Width);
    EXPECT_EQ(8, jpeg->Height);
    EXPECT_TRUE(jpeg->Opaque);
    const uint32_t p = jpeg->Pixels[5];
    EXPECT_EQ(0xFFu, p >> 24);
    // JPEG is lossy, so the grey may come back slightly off 200.
    EXPECT_NEAR(200, static_cast<int>(p & 0xFF), 2);
}

TEST(ImageDecoderTest, DamagedOrForeignBytesGiveNothing) {
    const std::string png = nettest::MakePng(8, 8);
    const std::string jpeg = nettest::MakeJpeg(32, 32);
    std::string bigPng = png;  // the header claims 100000 x 100000
    // In a PNG the width is the big-endian number at bytes 16 to 19 and the height the one at 20
    // to 23. 00 01 86 A0 is 100000.
    bigPng[16] = 0x00, bigPng[17] = 0x01, bigPng[18] = static_cast<char>(0x86),
    bigPng[19] = static_cast<char>(0xA0);
    bigPng[20] = 0x00, bigPng[21] = 0x01, bigPng[22] = static_cast<char>(0x86),
    bigPng[23] = static_cast<char>(0xA0);
    const std::string cases[] = {
        "",
        "not an image at all",
        png.substr(0, png.size() / 2),
        jpeg.substr(0, jpeg.size() / 2),
        jpeg.substr(0, jpeg.size() - 6),  // tables whole, picture data cut short
        png.substr(0, 8),
        bigPng,
    };
    for (const std::string& bytes : cases) {
        // Fresh for each case, so a text found afterwards was written by this very call.
        std::string error;
        EXPECT_FALSE(ImageDecoder::Decode(bytes, &error).has_value()) << bytes.size();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
