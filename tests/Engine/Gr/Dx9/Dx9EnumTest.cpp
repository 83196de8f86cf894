// The Direct3D 9 binding and the adapter enumeration over the null back
// end, whose identity, capabilities and format answers the tests set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

// The high half fills the upper 32 bits, so comparing two packed versions compares the high halves
// first. Version(0x0004000D, 0x000104D8) gives 0x0004000D000104D8.
constexpr uint64_t Version(uint32_t high, uint32_t low) { return uint64_t{high} << 32 | low; }

// Each test edits m_settings and then calls Load, which hands the settings to the null back end
// and acquires the binding. m_acquired counts those acquisitions so that TearDown can give back
// exactly as many.
class Dx9Enum : public testing::Test {
protected:
    void SetUp() override {
        D3d9NullGetDefaultSettings(&m_settings);
        D3d9SelectBackEnd("null");
    }
    void TearDown() override {
        // The releases run while the null back end is still selected. With m_acquired at 2 the
        // loop releases twice; the last test of the counter wraps it, which does not matter
        // because gtest builds a new fixture object for each test.
        while (m_acquired--)
            DxBindRelease();
        // The selected back end and its settings outlive the fixture, so both are put back for the
        // tests that follow.
        D3d9SelectBackEnd("gl");
        D3d9NullGetDefaultSettings(&m_settings);
        D3d9NullSetSettings(m_settings);
    }

    // Loads the binding over a null adapter with these settings; the
    // adapter's record, and the load's calls in the log.
    DxAdapterDesc Load(uint32_t flags = 0) {
        // The settings must be in place before the acquire, because the load enumerates the
        // adapters and fills their records from them.
        D3d9NullSetSettings(m_settings);
        EXPECT_EQ(DxBindAcquire(flags), 1);
        // Counted even when the expectation above fails, since a failed load counts the device too
        // and needs its release.
        ++m_acquired;
        DxAdapterDesc desc{};
        // EXPECT rather than ASSERT, because ASSERT macros cannot be used in a function that
        // returns a value. The record starts zeroed, so a failed lookup hands back zeros.
        EXPECT_TRUE(DxEnumGetAdapter(0, &desc));
        return desc;
    }

    // Lets a test load again with changed settings. Without the decrement TearDown would release
    // once too often, and a release at count zero asserts.
    void Unload() {
        DxBindRelease();
        --m_acquired;
    }

    D3d9NullSettings m_settings;
    unsigned m_acquired = 0;
};

bool Logged(const std::vector<std::string>& lines, const char* text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

TEST(Dx9Compat, FamiliesFollowTheTableOrder) {
    struct Row {
        uint32_t vendor, device, family, subfamily;
    };
    // A known vendor with an unlisted device, such as 0x10DE:0x9999, keeps its family and gets
    // subfamily 0. An unknown vendor gets 0 for both.
    const Row rows[] = {
        {0x10DE, 0x0324, 6, 51}, {0x10DE, 0x031A, 6, 50}, {0x10DE, 0x0326, 6, 52}, {0x10DE, 0x9999, 6, 0},
        {0x12D2, 0x0018, 6, 42}, {0x1002, 0x5150, 3, 16}, {0x1002, 0x5157, 3, 15}, {0x1002, 0x5159, 3, 13},
        {0x1002, 0x5160, 3, 18}, {0x8086, 0x2E32, 4, 34}, {0x121A, 0x0001, 1, 0},  {0x1023, 0x0001, 9, 0},
        {0x0000, 0x0000, 0, 0},
    };
    for (const Row& row : rows) {
        const DxGpuFamily found = Dx9CompatFindFamily(row.vendor, row.device);
        EXPECT_EQ(found.family, row.family) << std::hex << row.vendor << ":" << row.device;
        EXPECT_EQ(found.subfamily, row.subfamily) << std::hex << row.vendor << ":" << row.device;
    }
}

TEST(Dx9Compat, RulesMatchFamilyOsAndDriverRanges) {
    struct Row {
        const char* what;
        uint32_t family, subfamily, os;
        uint64_t driver;
        uint32_t want;
    };
    // Flags from several rules are combined. Each family 6 row carries 0x100000, and 0x2000 joins
    // it only where the driver's top word is 4. The upper bound of a range is exclusive: low half
    // 0x000A1628 still gets 0x100 and 0x8, 0x000A1629 does not.
    const Row rows[] = {
        {"family 6 without a subfamily, the exact old driver", 6, 0, 0, Version(0x0004000D, 0x000104D8),
         0x80 | 0x2000 | 0x100000},
        {"one build later", 6, 0, 0, Version(0x0004000D, 0x000104D9), 0x2000 | 0x100000},
        {"driver 6.0", 6, 0, 0, Version(0x00060000, 0), 0x100000},
        {"the last build of the range is in it", 6, 50, 0, Version(0x0004000E, 0x000A1628),
         0x2000 | 0x100000 | 0x100 | 0x8},
        {"the bound is not", 6, 50, 0, Version(0x0004000E, 0x000A1629), 0x2000 | 0x100000},
        {"high words compare first", 6, 50, 0, Version(0x0006000E, 0x000A1620), 0x100000 | 0x100 | 0x8},
        {"subfamily 47", 6, 47, 0, Version(0x00070000, 0), 0x100000 | 0x80000 | 0x200 | 0x1},
        {"windows ids 2 and 7", 6, 0, 2, Version(0x00070000, 0), 0x100000 | 0x2},
        {"windows id 7", 6, 0, 7, Version(0x00070000, 0), 0x100000 | 0x800},
        {"intel subfamily 27", 4, 27, 0, 0, 0x40 | 0x400},
        {"ati subfamily 14", 3, 14, 0, 0, 0x10},
        {"an unlisted vendor", 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Dx9CompatFlags(row.family, row.subfamily, row.os, row.driver), row.want) << row.what;
    // The arguments read like the low word of GetVersion, with the major version in the low byte.
    // 0x0106 is 6.1 and gives 7, 0x0A04 is 4.10 and gives 2, and 0x0305 has no id and gives 0.
    EXPECT_EQ(Dx9CompatOsId(0x0106), 7u);
    EXPECT_EQ(Dx9CompatOsId(0x0A04), 2u);
    EXPECT_EQ(Dx9CompatOsId(0x0305), 0u);
    EXPECT_EQ(Dx9CompatGetOsId(), 0u);
}

TEST_F(Dx9Enum, NullAdapterRecordCarriesTheSharedProfile) {
    const DxAdapterDesc desc = Load();
    EXPECT_EQ(DxEnumGetAdapterCount(), 1u);
    EXPECT_EQ(desc.deviceType, 1u);
    EXPECT_EQ(desc.compatFlags, 0u);
    // Direct3D puts 0xFFFF above a pixel shader version and 0xFFFE above a vertex shader version;
    // 0x0300 below it is version 3.0.
    EXPECT_EQ(desc.pixelShaderVersion, 0xFFFF0300u);
    EXPECT_EQ(desc.vertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(desc.maxVertexConstants, 256u);
    EXPECT_EQ(desc.vs30InstructionSlots, 512u);
    EXPECT_EQ(desc.textureStages, 8u);
    EXPECT_EQ(desc.videoMemory, 512u << 20);
    const uint32_t want = GR_DEVCAP_PS30 | GR_DEVCAP_VS30 | GR_DEVCAP_INSTANCING | GR_DEVCAP_NONPOW2 | GR_DEVCAP_HAL |
                          GR_DEVCAP_DX9 | GR_DEVCAP_CUBE_MIPMAP | GR_DEVCAP_MIP_LINEAR | GR_DEVCAP_ANISO_4 |
                          GR_DEVCAP_ANISO_8 | GR_DEVCAP_ANISO_16 | GR_DEVCAP_MULTISAMPLE;
    // The comparison is exact, so a capability bit added to the default null adapter has to be
    // added to this list as well.
    EXPECT_EQ(desc.devCaps, want);
    EXPECT_FALSE(desc.devCaps & (0x8 | GR_DEVCAP_GAMMA | GR_DEVCAP_ALPHA_TO_COVERAGE | GR_DEVCAP_STEREO));
    DxAdapterDesc none;
    // Index 1 is already past the single adapter, so the call returns false and the record is not
    // read.
    EXPECT_FALSE(DxEnumGetAdapter(1, &none));
}

TEST_F(Dx9Enum, VideoMemoryIsClampedWithItsLine) {
    struct Row {
        uint64_t reported;
        uint32_t want;
        const char* line;
    };
    // The amount is held between 256 MiB and the largest 32-bit value. 4 GiB is 0x100000000, one
    // more than fits, and plain truncation would turn it into 0. The 1 GiB row passes through
    // unchanged.
    const Row rows[] = {
        {128ull << 20, 256u << 20, "Perf:Reported video memory is below the minimum supported bytes: 268435456"},
        {6ull << 30, 0xFFFFFFFFu, "Perf:Reported video memory exceeds the maximum supported bytes: 4294967295"},
        {4ull << 30, 0xFFFFFFFFu, "exceeds the maximum"},
        {0, 256u << 20, "below the minimum"},  // the query could not tell
        {1ull << 30, 1u << 30, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reported);
        // The capture has to exist before Load, because the clamp writes its line while the
        // adapters are enumerated.
        CLogCapture capture;
        m_settings.videoMemory = row.reported;
        const DxAdapterDesc desc = Load();
        // Unsigned all the way: the clamp of 4 GiB and more is no -1.
        EXPECT_EQ(desc.videoMemory, row.want);
        uint32_t memory = 0;
        // Null pointers stand for the answers this call does not want; only the memory size is
        // filled in.
        DxEnumGetAdapterInfo(0, nullptr, 0, nullptr, &memory);
        EXPECT_EQ(memory, row.want);
        if (row.line) {
            EXPECT_TRUE(Logged(CLogCapture::Take(), row.line));
        }
        // Dropping the only reference makes the next row load the binding afresh with its own
        // memory size.
        Unload();
    }
}

TEST_F(Dx9Enum, VendorRulesShapeTheCapabilityBits) {
    // A vs_2_0 adapter of vendor 0x1002: alpha to coverage without a format
    // check; instancing only through the "INST" check.
    m_settings.vendorId = 0x1002;
    // 0xFFFE0200 is vs_2_0. At this version the shader model alone no longer grants instancing,
    // and the vertex constant count is recorded as 0 instead of 256.
    m_settings.caps.vertexShaderVersion = 0xFFFE0200;
    DxAdapterDesc desc = Load();
    EXPECT_TRUE(desc.devCaps & GR_DEVCAP_ALPHA_TO_COVERAGE);
    EXPECT_FALSE(desc.devCaps & GR_DEVCAP_INSTANCING);
    EXPECT_EQ(desc.maxVertexConstants, 0u);
    Unload();
    // The null back end now accepts this format code in its format check, which is the only change
    // between the two loads.
    m_settings.addedFormats[0] = D3DFMT_INST;
    desc = Load();
    EXPECT_TRUE(desc.devCaps & GR_DEVCAP_INSTANCING);
    Unload();

    // NVIDIA: alpha to coverage needs the "ATOC" format.
    D3d9NullGetDefaultSettings(&m_settings);
    // The reset to defaults just before has dropped the vs_2_0 caps and the added format, so this
    // adapter is vs_3_0 again.
    m_settings.vendorId = 0x10DE;
    m_settings.deviceId = 0x9999;
    // Device 0x9999 has no subfamily, so this driver meets the same rules as the first row of the
    // rule test above and yields the same three flags.
    m_settings.driverVersion = Version(0x0004000D, 0x000104D8);
    desc = Load();
    EXPECT_EQ(desc.compatFlags, 0x80u | 0x2000u | 0x100000u);
    EXPECT_FALSE(desc.devCaps & GR_DEVCAP_ALPHA_TO_COVERAGE);
    EXPECT_EQ(desc.driverVersionHigh, 0x0004000Du);
    EXPECT_EQ(desc.driverVersionLow, 0x000104D8u);
    Unload();
    m_settings.addedFormats[0] = D3DFMT_ATOC;
    // A driver in the range that forbids multisampling, on a device without clip planes.
    m_settings.driverVersion = Version(0x0004000E, 0x000A1624);
    // In the rule table 0x1 comes only with subfamily 47, which this device does not have; here it
    // follows from the missing clip planes. Flag 0x100 comes from the driver range and takes the
    // multisample bit away.
    m_settings.caps.maxUserClipPlanes = 0;
    desc = Load();
    EXPECT_TRUE(desc.devCaps & GR_DEVCAP_ALPHA_TO_COVERAGE);
    EXPECT_TRUE(desc.compatFlags & 0x100);
    EXPECT_TRUE(desc.compatFlags & 0x1);
    EXPECT_FALSE(desc.devCaps & GR_DEVCAP_MULTISAMPLE);
    Unload();

    // Compatibility flag 0x10 (ATI subfamily 14) leaves the anisotropy bits clear.
    D3d9NullGetDefaultSettings(&m_settings);
    m_settings.vendorId = 0x1002;
    m_settings.deviceId = 0x5144;
    desc = Load();
    EXPECT_EQ(desc.compatFlags, 0x10u);
    EXPECT_FALSE(desc.devCaps & (GR_DEVCAP_ANISO_4 | GR_DEVCAP_ANISO_8 | GR_DEVCAP_ANISO_16));
}

TEST_F(Dx9Enum, Vs3AdapterAsksNoInstancingFormat) {
    m_settings.vendorId = 0x1002;
    DxAdapterDesc desc = Load();
    EXPECT_TRUE(desc.devCaps & GR_DEVCAP_INSTANCING);
    CD3d9NullControl* control = D3d9NullGetControl(IDxBindPeek());
    ASSERT_NE(control, nullptr);
    // The log is switched on after Load, so it holds only the calls of the second enumeration
    // below.
    control->LogEnable(true);
    DxEnumAdapters(IDxBindPeek());
    // A format code stores its first letter in the lowest byte: 0x49, 0x4E, 0x53, 0x54 spell INST,
    // and the number reads 0x54534e49.
    EXPECT_EQ(control->LogCountText("0x54534e49"), 0u);  // "INST"
    EXPECT_EQ(control->LogCountText("0x434f5441"), 0u);  // "ATOC"
    EXPECT_EQ(control->LogCount(D3D9_NULL_CheckDeviceMultiSampleType), 1u);
}

TEST_F(Dx9Enum, AdaptersWhoseRasterisationContradictsTheirTypeAreLeftOut) {
    // The adapter still reports itself as a hardware device but no longer claims hardware
    // rasterisation. Load is not used here because it expects a record for adapter 0; the acquire
    // itself still succeeds with an empty list.
    m_settings.caps.devCaps &= ~D3DDEVCAPS_HWRASTERIZATION;
    D3d9NullSetSettings(m_settings);
    ASSERT_EQ(DxBindAcquire(0), 1);
    ++m_acquired;
    EXPECT_EQ(DxEnumGetAdapterCount(), 0u);
}

TEST_F(Dx9Enum, QueryCommandsReportTextsAndModes) {
    StrCopy(m_settings.description, "Null \xC3\xA9 adapter", sizeof(m_settings.description));
    Load();
    char16_t text[8];
    uint32_t caps = 0;
    DxEnumGetAdapterInfo(0, text, 8, &caps, nullptr);
    EXPECT_EQ(std::u16string(text), u"Null  a");  // bytes of 0x80 and above dropped, cut to 7 characters
    EXPECT_TRUE(caps & GR_DEVCAP_DX9);
    uint32_t width = 0, height = 0, bits = 0, rate = 0;
    DxEnumGetDisplayMode(0, 2, &width, &height, &bits, &rate);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 768u);
    EXPECT_EQ(bits, 24u);
    EXPECT_EQ(rate, 60u);
    // The value 7 is a marker: neither a mode index nor an adapter index out of range may write to
    // the outputs.
    width = 7;
    DxEnumGetDisplayMode(0, 99, &width, &height, &bits, &rate);
    DxEnumGetDisplayMode(3, 0, &width, &height, &bits, &rate);
    EXPECT_EQ(width, 7u);
}

// Device open with the gl back end: the load fails, which the device open
// reports as result 5; the device is counted all the same.
TEST_F(Dx9Enum, MissingBackEndFailsTheLoadButCountsTheDevice) {
    CLogCapture capture;
    D3d9SelectBackEnd("gl");
    EXPECT_EQ(DxBindAcquire(0), 0);
    EXPECT_EQ(IDxBindPeek(), nullptr);
    EXPECT_EQ(DxBindGet(), nullptr);
    EXPECT_TRUE(Logged(CLogCapture::Take(), "the gl back end is not available"));
    // Balances the failed acquire. Left out, the count would stay one too high and the interface
    // would survive the last release below.
    DxBindRelease();
    D3d9SelectBackEnd("null");
    D3d9NullSetSettings(m_settings);
    EXPECT_EQ(DxBindAcquire(0), 1);
    // The second acquire only adds a reference, so after one release the same interface is still
    // there and the second release unloads it. These calls bypass m_acquired, hence the releases
    // in the test itself.
    EXPECT_EQ(DxBindAcquire(0), 1);
    IDirect3D9* first = IDxBindPeek();
    DxBindRelease();
    EXPECT_EQ(IDxBindPeek(), first);
    DxBindRelease();
    EXPECT_EQ(IDxBindPeek(), nullptr);
    EXPECT_EQ(DxEnumGetAdapterCount(), 0u);
}

// Without the vendor libraries there is no centre display and no stereo,
// with open flag 1 or without it.
TEST_F(Dx9Enum, VendorLibrariesTakeTheirFailurePaths) {
    for (uint32_t flags : {0u, DX_BIND_NO_VENDOR_LIBRARIES}) {
        Load(flags);
        EXPECT_FALSE(IDxBindNvApiIsLoaded());
        EXPECT_FALSE(DxBindAmdIsAvailable());
        // Filled with nonzero values so that the zeros checked below must have been written by the
        // failing call.
        float rect[4] = {1, 2, 3, 4};
        EXPECT_EQ(DxGetCentreDisplayRect(5760, 1080, rect), 0);
        EXPECT_EQ(rect[0] + rect[1] + rect[2] + rect[3], 0.0f);
        DxAdapterDesc desc;
        ASSERT_TRUE(DxEnumGetAdapter(0, &desc));
        EXPECT_FALSE(desc.devCaps & GR_DEVCAP_STEREO);
        Unload();
    }
    AmdSetDllPath(u"Bin/amd_ags_x86.dll");
}

class Dx9BindAssertions : public TestDataHome {};

// Releasing a device that never acquired the binding is the program's own
// fault, and a Direct3D call that must not fail reports its result.
TEST_F(Dx9BindAssertions, MisuseIsAnAssertion) {
    // Relies on the count being zero at this point, which holds as long as earlier tests released
    // what they acquired.
    EXPECT_ASSERTION(DxBindRelease(), "m_refCount");
    EXPECT_ASSERTION(Dx9CheckResult(D3DERR_INVALIDCALL, "Engine/Gr/Dx9/Dx9Enum.cpp", 12),
                     "!FAILED(result), result = 0x8876086c");
}
