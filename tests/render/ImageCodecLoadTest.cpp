#include "platform/SharedLibrary.h"
#include "render/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A small PNG of the sample data, read as bytes without the file system's mounts.
std::vector<uint8_t> codecLoadSamplePng() {
    std::ifstream in(std::string(TARNWING_SOURCE_DIR) + "/data/assetsSrc/swfSprites/ground/tile.png", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each case runs in a fresh process of its own (the library, once opened,
// stays open): it prints what went wrong and ends with 1, or ends with 0.
[[noreturn]] void codecLoadFail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

// Only the data build decodes images, so no start pays for loading the image
// library: it is opened at the first decode, which then works.
TEST(ImageCodecLoadTest, TheLibraryIsOpenedAtTheFirstDecodeNotBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<uint8_t> png = codecLoadSamplePng();
    ASSERT_FALSE(png.empty());
    EXPECT_EXIT(
        {
            const char* library = imageCodec::libraryNameForTests();
            if (platform::sharedLibraryLoaded(library)) codecLoadFail("loaded before any image");
            RgbaImage image;
            std::string why;
            if (!imageCodec::decodePng(png.data(), png.size(), image, &why)) codecLoadFail("decode failed: " + why);
            if (image.width < 1 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
                codecLoadFail("decoded no pixels");
            if (!platform::sharedLibraryLoaded(library)) codecLoadFail("decoded without the library loaded");
            std::vector<uint8_t> again;
            if (!imageCodec::encodePng(image, again) || !imageCodec::scale(image, 3, 5)) codecLoadFail("not usable");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without the library the game still starts; each image operation fails, and a
// decode says which library is missing, every time it is asked.
TEST(ImageCodecLoadTest, AMissingLibraryFailsEveryImageWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<uint8_t> png = codecLoadSamplePng();
    ASSERT_FALSE(png.empty());
    EXPECT_EXIT(
        {
            imageCodec::setLibraryNameForTests("libTarnwingNoImageLibrary.so.1");
            RgbaImage image;
            for (int attempt = 0; attempt < 2; ++attempt) {
                std::string why;
                if (imageCodec::decodePng(png.data(), png.size(), image, &why)) codecLoadFail("decoded");
                std::fprintf(stderr, "%s\n", why.c_str());
            }
            image.width = image.height = 2;
            image.rgba.assign(16, 255);
            std::vector<uint8_t> out;
            if (imageCodec::encodePng(image, out)) codecLoadFail("encoded");
            if (imageCodec::scale(image, 4, 4)) codecLoadFail("scaled");
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "the image library libTarnwingNoImageLibrary.so.1 cannot be loaded \\(.*\n"
        "the image library libTarnwingNoImageLibrary.so.1 cannot be loaded");
}
