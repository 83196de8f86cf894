// Choosing the graphics back end: "-gfx null|gl", gl by default, and a back
// end that is not there answers null with a reason instead of falling back.

#include <gtest/gtest.h>

#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "tests/Support/LogCapture.h"

namespace {

// The back end choice outlives a test, so TearDown puts gl back after every case; without it a
// case that ends on null or on a refused name would pass its choice to the next.
class Factory : public testing::Test {
protected:
    void TearDown() override { D3d9SelectBackEnd("gl"); }
};

// Matches a part of a line, so the text need not be the whole message; no lines at all gives
// false.
bool Logged(const std::vector<std::string>& lines, const char* text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(Factory, CommandLineChoosesTheBackEnd) {
    struct Row {
        std::vector<const char*> args;
        bool ok;
        D3d9BackEnd want;
    };
    // "-gfxcard" shares the option's first letters and must be passed over, so that row still ends
    // on null. An unknown or absent value returns false and leaves D3D9_BACKENDS, which names no
    // back end.
    const Row rows[] = {
        {{"Vl2"}, true, D3D9_BACKEND_GL},
        {{"Vl2", "-gfx", "null"}, true, D3D9_BACKEND_NULL},
        {{"Vl2", "-gfx=NULL"}, true, D3D9_BACKEND_NULL},
        {{"Vl2", "/gfx:gl", "-windowed"}, true, D3D9_BACKEND_GL},
        {{"Vl2", "-gfxcard", "x", "-gfx", "null"}, true, D3D9_BACKEND_NULL},
        {{"Vl2", "-gfx", "vulkan"}, false, D3D9_BACKENDS},
        {{"Vl2", "-gfx"}, false, D3D9_BACKENDS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.size() > 1 ? row.args[1] : "(none)");
        // Starting each row from gl shows that a refused value replaces the earlier choice instead
        // of keeping it.
        D3d9SelectBackEnd("gl");
        EXPECT_EQ(D3d9SelectBackEndFromArgs(static_cast<int>(row.args.size()), row.args.data()), row.ok);
        EXPECT_EQ(D3d9GetBackEnd(), row.want);
    }
}

TEST_F(Factory, GlIsNotAvailableYetAndNothingFallsBack) {
    CLogCapture capture;
    ASSERT_TRUE(D3d9SelectBackEnd("gl"));
    EXPECT_EQ(D3d9Create(D3D_SDK_VERSION), nullptr);
    EXPECT_TRUE(Logged(CLogCapture::Take(), "the gl back end is not available"));
    EXPECT_FALSE(D3d9SelectBackEnd("metal"));
    EXPECT_EQ(D3d9Create(D3D_SDK_VERSION), nullptr);
    EXPECT_TRUE(Logged(CLogCapture::Take(), "no usable graphics back end"));
}

TEST_F(Factory, NullBackEndCreatesANullObject) {
    ASSERT_TRUE(D3d9SelectBackEnd("null"));
    EXPECT_EQ(D3d9Create(31), nullptr);  // another SDK version
    IDirect3D9* d3d = D3d9Create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_NE(D3d9NullGetControl(d3d), nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    // A count of 0 shows that D3d9Create handed over the sole reference and that asking for the
    // control added none.
    EXPECT_EQ(d3d->Release(), 0u);
}
