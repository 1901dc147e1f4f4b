// The picture of a run, read back by libpng.
#include "mesh_formats/png_preview.h"

#include "mesh_formats/palette.h"
#include "triangle_session.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::TriangleSession;

// Decoded pixels, top row first, three bytes per pixel and width x 3 bytes per row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    // The row number is widened to size_t before the multiply.
    const unsigned char* at(int x, int y) const { return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
    bool isBackground(int x, int y) const {
        // The background is the grey of linear intensity 0.5, which is byte 188 in each channel.
        const unsigned char grey = srgbByte(0.5f);
        return at(x, y)[0] == grey && at(x, y)[1] == grey && at(x, y)[2] == grey;
    }
};

// Reads with libpng's simplified API. If the header can't be read, the test gets a failure and a 0
// x 0 picture, so later loops do nothing.
Picture decode(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        ADD_FAILURE() << image.message;
        return picture;
    }
    // Asking for RGB has libpng convert whatever was stored into 8-bit, three-channel pixels;
    // PNG_IMAGE_SIZE then sizes the buffer for that format.
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 makes libpng use width x 3, the layout that at() assumes.
    EXPECT_NE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr), 0) << image.message;
    return picture;
}

// Returns the raw PNG bytes; the picture size goes into runSettings before the output is opened.
std::string drawn(int width, int height, void (*draw)()) {
    TriangleSession session("picture.png");
    runSettings.pictureWidth = width;
    runSettings.pictureHeight = height;
    session.open();
    draw();
    session.close();
    return session.contents();
}

struct Extent {
    // Left and top start at 2^30 and right and bottom at -1, so the first drawn pixel sets all
    // four; with nothing drawn they keep these values and drawn stays 0.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    long drawn = 0;
};

Extent extentOf(const Picture& picture) {
    Extent extent;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!picture.isBackground(x, y)) {
                extent.left = std::min(extent.left, x);
                extent.right = std::max(extent.right, x);
                extent.top = std::min(extent.top, y);
                extent.bottom = std::max(extent.bottom, y);
                ++extent.drawn;
            }
        }
    }
    return extent;
}

// ---- writes correctly ----

TEST(PngPreview, TheStructureFillsThePictureWithAMarginAllRound) {
    const std::string bytes = drawn(120, 90, [] {
        drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
        drawBlock({0, 0, 10}, {6, 0, 14}, {0, 0, 1}, 4);
    });
    const Picture picture = decode(bytes);
    ASSERT_EQ(picture.width, 120);
    ASSERT_EQ(picture.height, 90);
    const Extent extent = extentOf(picture);
    // Inside the frame on all four sides, and reaching near it on some.
    EXPECT_GT(extent.left, 0);
    EXPECT_GT(extent.top, 0);
    EXPECT_LT(extent.right, picture.width - 1);
    EXPECT_LT(extent.bottom, picture.height - 1);
    // For height 90, top must be below 11 and bottom above 78, which keeps the margin near a tenth
    // at the edges the structure reaches.
    EXPECT_LT(extent.top, picture.height / 10 + 2);
    EXPECT_GT(extent.bottom, picture.height * 9 / 10 - 3);
    // More than 120 x 90 / 50 = 216 pixels, i.e. over 2% of the picture, must be drawn.
    EXPECT_GT(extent.drawn, 120L * 90L / 50);
}

TEST(PngPreview, TheSameMeshesGiveTheSameBytes) {
    const std::string first = drawn(64, 64, testing::drawTestStructure);
    const std::string second = drawn(64, 64, testing::drawTestStructure);
    EXPECT_TRUE(first.starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(first, second);
}

TEST(PngPreview, TheGroundPlaneIsDrawnButNotFramed) {
    const auto blockOnly = [] { drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2); };
    const auto blockOnGround = [] {
        drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
        addGroundPlane();
    };
    const Picture block = decode(drawn(80, 80, blockOnly));
    const Picture ground = decode(drawn(80, 80, blockOnGround));
    // The camera looks a little down: the plane fills the bottom of the picture, and the
    // block stands where it stood.
    EXPECT_TRUE(block.isBackground(40, 79));
    EXPECT_FALSE(ground.isBackground(40, 79));
    EXPECT_TRUE(ground.isBackground(40, 0));
    const Extent extent = extentOf(block);
    const int middle = (extent.top + extent.bottom) / 2;
    const int across = (extent.left + extent.right) / 2;
    // The pixel at the centre of the block's extent is the same in both pictures, so the ground
    // plane did not change the framing.
    EXPECT_EQ(std::vector<unsigned char>(block.at(across, middle), block.at(across, middle) + 3),
              std::vector<unsigned char>(ground.at(across, middle), ground.at(across, middle) + 3));
}

TEST(PngPreview, NothingDrawnIsTheBackground) {
    const Picture picture = decode(drawn(32, 16, [] {}));
    EXPECT_EQ(picture.width, 32);
    EXPECT_EQ(picture.height, 16);
    EXPECT_EQ(extentOf(picture).drawn, 0);
}

TEST(PngPreview, TallPicturesAreDrawnInBandsAlike) {
    // 600 x 8000 samples take more than one band of rows; a band's edge must leave no seam.
    const Picture picture = decode(drawn(200, 2700, [] { drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2); }));
    const Extent extent = extentOf(picture);
    // Rows within two of the extent's top and bottom are skipped; each row between them must have
    // a drawn pixel, since an empty row would be a seam between bands.
    for (int y = extent.top + 2; y < extent.bottom - 2; ++y) {
        bool rowDrawn = false;
        for (int x = 0; x < picture.width && !rowDrawn; ++x) {
            rowDrawn = !picture.isBackground(x, y);
        }
        ASSERT_TRUE(rowDrawn) << "row " << y << " of the block is empty";
    }
}

}  // namespace
}  // namespace arborist
