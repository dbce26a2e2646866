/*
 * Checks how tagged game text becomes markup and how styled text becomes an image, judging the
 * image by its pixels rather than against a stored picture. The drawing tests share one rasterizer
 * instance, and with it the chosen font family, so a test that changes the family has to change it
 * back. They need an installed CJK font and stop early with a message when none is found.
 */
#include "engine/render/text_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/console.h"

namespace engine {
namespace {

// With the second argument true, known tags are translated and the rest is escaped; with false
// even a valid tag comes out as literal text. Output stays well nested: an open tag is closed at
// the end and a close without its opener is dropped. The last two digits of an eight-digit colour
// become a 16-bit alpha, FF giving 65535, and a size is multiplied by 1024, 40 giving 40960.
TEST(TextMarkup, TurnsTheGameTagsIntoMarkup) {
    struct Case {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"<color=#FF1D62FF>3</color>/5", "<span foreground=\"#FF1D62\" alpha=\"65535\">3</span>/5"},
        {"<color=#3EFF03>ok</color>", "<span foreground=\"#3EFF03\">ok</span>"},
        {"<color=yellow>Init</color> --", "<span foreground=\"#FFFF00\">Init</span> --"},
        {"<b>bold</b> <i>it</i>", "<b>bold</b> <i>it</i>"},
        {"<size=40>big</size>", "<span size=\"40960\">big</span>"},
        {"unclosed <color=red>red", "unclosed <span foreground=\"#FF0000\">red</span>"},
        {"stray </color> end", "stray  end"},
        {"<color=#XYZ>bad</color>", "&lt;color=#XYZ&gt;bad"},
        {"<unknown>tag", "&lt;unknown&gt;tag"},
        {"<b><color=red>x</b></color>",
         "<b><span foreground=\"#FF0000\">x</span></b>"},  // misnested close dropped
    };
    for (const auto& c : cases) EXPECT_EQ(TextRasterizer::ToMarkup(c.In, true), c.Out) << c.In;
    EXPECT_EQ(TextRasterizer::ToMarkup("<b>x</b>", false), "&lt;b&gt;x&lt;/b&gt;");
}

// Counts the columns holding at least one pixel with alpha above 64. The break ends a column at
// its first hit, so tall strokes count no more than dots. The caller must have checked that Tex is
// not null.
int InkColumns(const TextImage& img) {
    int cols = 0;
    for (int x = 0; x < img.Tex->Width; ++x)
        for (int y = 0; y < img.Tex->Height; ++y)
            if ((img.Tex->At(x, y) >> 24) > 64) {
                ++cols;
                break;
            }
    return cols;
}

TEST(TextRasterizer, DrawsCjkAndLatinInTheStyleAsked) {
    auto& tr = TextRasterizer::Instance();
    ASSERT_TRUE(tr.FontFound()) << "the CJK sans (fonts-noto-cjk) is not installed";
    TextStyle st;
    st.Size = 32;
    st.R = 1;
    st.G = 0;
    st.B = 0;
    TextImage regular = tr.Render("第 12 关 Level", st);
    ASSERT_TRUE(regular.Tex);
    EXPECT_FALSE(regular.Fallback);
    EXPECT_GT(regular.Height, 30);
    EXPECT_GT(InkColumns(regular), regular.Width / 2);
    // Opaque ink is red.
    auto px = std::find_if(regular.Tex->Pixels.begin(), regular.Tex->Pixels.end(),
                           [](uint32_t p) { return (p >> 24) == 255; });
    ASSERT_NE(px, regular.Tex->Pixels.end());
    // Red is in bits 16 to 23, so pure red reads 0x00FF0000 once alpha is masked off. An opaque
    // pixel is used because a partly covered edge may hold a weaker colour.
    EXPECT_EQ(*px & 0x00FFFFFFu, 0x00FF0000u);

    st.Bold = true;
    TextImage bold = tr.Render("第 12 关 Level", st);
    EXPECT_GE(bold.Width, regular.Width);
    // Wrapping at a width keeps the image that wide and makes it taller.
    st.WrapWidth = 120;
    TextImage wrapped = tr.Render("第 12 关 Level", st);
    EXPECT_EQ(wrapped.Width, 120);
    // Bold is still set in st, so the fair comparison is with the bold image, which differs only
    // in having no wrap width.
    EXPECT_GT(wrapped.Height, bold.Height);
    // Broken UTF-8 still draws (with replacement marks).
    TextImage broken = tr.Render("ok \xFF\xFE ok", TextStyle{});
    ASSERT_TRUE(broken.Tex);
    EXPECT_GT(InkColumns(broken), 0);
    // Identical requests share one image.
    EXPECT_EQ(tr.Render("第 12 关 Level", st).Tex, wrapped.Tex);
}

TEST(TextRasterizer, GradientRunsFromTopToBottom) {
    TextStyle st;
    st.Size = 48;
    st.Bold = true;
    st.Gradient = true;
    st.TopR = 1, st.TopG = 0, st.TopB = 0;
    st.BottomR = 0, st.BottomG = 0, st.BottomB = 1;
    TextImage img = TextRasterizer::Instance().Render("HIT", st);
    ASSERT_TRUE(img.Tex);
    // Mean red and blue of the opaque ink in the upper and the lower third.
    auto mean = [&](int y0, int y1, int shift) {
        // A band without opaque pixels gives 0 instead of dividing by zero.
        long sum = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.Tex->Width; ++x)
                if ((img.Tex->At(x, y) >> 24) == 255) {
                    sum += (img.Tex->At(x, y) >> shift) & 255;
                    ++n;
                }
        return n ? sum / n : 0;
    };
    int h = img.Tex->Height;
    // Shift 16 picks red and shift 0 picks blue. Going down, red must fall and blue must rise; the
    // middle third is left out.
    EXPECT_GT(mean(0, h / 3, 16), mean(2 * h / 3, h, 16));
    EXPECT_LT(mean(0, h / 3, 0), mean(2 * h / 3, h, 0));
}

TEST(TextRasterizer, MissingFontIsReportedAndTextStillShows) {
    auto& tr = TextRasterizer::Instance();
    // The capture has to exist before the family changes, or the error reported by that change
    // would be missed.
    ConsoleCapture capture;
    tr.SetFontFamily("No Such Font Family 42");
    EXPECT_FALSE(tr.FontFound());
    EXPECT_TRUE(capture.Contains(ConsoleLevel::Error, "No Such Font Family 42"));
    TextImage img = tr.Render("Score 100", TextStyle{});
    ASSERT_TRUE(img.Tex);
    EXPECT_GT(InkColumns(img), 0);
    tr.SetFontFamily("");
    EXPECT_TRUE(tr.FontFound());
}

}  // namespace
}  // namespace engine
