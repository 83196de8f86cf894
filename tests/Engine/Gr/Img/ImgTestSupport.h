#pragma once
// Shared pieces of the image library's tests: start-up, a fixture whose
// assertions can be checked, and small image makers.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatformStartup.h"

class ImgTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        ImgStartup();
    }
};

// A deterministic pseudo-random stream.
inline uint32_t ImgTestRandom(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8 ^ *state << 7;
}

// Owns one image block.
struct ImgTestImage {
    ImgBits bits = nullptr;
    ImgTestImage() = default;
    ImgTestImage(uint32_t format, Coord2u dims, unsigned levels, bool zero = true)
        : bits(ImgMemAllocEx(format, dims, levels, 0, 1, zero)) {}
    ~ImgTestImage() { ImgMemFree(bits); }
    ImgTestImage(const ImgTestImage&) = delete;
    ImgTestImage& operator=(const ImgTestImage&) = delete;
    ImgTestImage(ImgTestImage&& other) noexcept : bits(other.bits) { other.bits = nullptr; }
};
