#include "Services/HwLighting/HwlAlienFX.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A lighting library of the test's own: 10 devices of 40 lights each, more
// than the table holds, and a log of the calls.
struct FakeLibrary {
    static inline std::vector<std::string> calls;
    static inline uint32_t initializeResult = 0;
    static inline uint32_t lastColor = 0;

    static uint32_t Call(const std::string& name, uint32_t result = 0) {
        calls.push_back(name);
        return result;
    }
    static uint32_t Initialize() { return Call("Initialize", initializeResult); }
    static uint32_t Release() { return Call("Release"); }
    static uint32_t Reset() { return Call("Reset"); }
    static uint32_t Update() { return Call("Update"); }
    static uint32_t UpdateDefault() { return Call("UpdateDefault"); }
    static uint32_t Light(uint32_t mask, uint32_t color) {
        lastColor = color;
        return Call("Light " + std::to_string(mask));
    }
    static uint32_t ActionColor(uint32_t mask, uint32_t action, uint32_t color) {
        lastColor = color;
        return Call("ActionColor " + std::to_string(mask) + " " + std::to_string(action));
    }
    static uint32_t NumDevices(uint32_t* count) {
        *count = 10;
        return 0;
    }
    static uint32_t DeviceDescription(uint32_t device, char* text, uint32_t size, uint8_t* type) {
        std::snprintf(text, size, "device %u with a very long description text", device);
        *type = static_cast<uint8_t>(device + 1);
        return 0;
    }
    static uint32_t NumLights(uint32_t, uint32_t* count) {
        *count = 40;
        return 0;
    }
    static uint32_t LightDescription(uint32_t device, uint32_t light, char* text, uint32_t size) {
        std::snprintf(text, size, "light %u.%u", device, light);
        return 0;
    }
    static uint32_t LightLocation(uint32_t, uint32_t light, uint8_t position[3]) {
        position[0] = static_cast<uint8_t>(light);
        position[1] = 2;
        position[2] = 3;
        return 0;
    }
    static uint32_t GetColor(uint32_t device, uint32_t light, uint32_t* color) {
        *color = 0x80000000u | device << 8 | light;  // red = light, green = device
        return 0;
    }
    static uint32_t SetColor(uint32_t, uint32_t, const uint32_t* color) {
        lastColor = *color;
        return Call("SetLightColor");
    }
    static bool Load(HwlFunctions* f) {
        *f = {Initialize, Release, Reset, Update, UpdateDefault, Light, ActionColor, NumDevices, DeviceDescription,
              NumLights, LightDescription, LightLocation, GetColor, SetColor};
        return true;
    }
};

class HwlAlienFX : public testing::Test {
protected:
    void SetUp() override {
        FakeLibrary::calls.clear();
        FakeLibrary::initializeResult = 0;
    }
    void TearDown() override {
        HwlDestroy();
        HwlSetLibraryLoader(nullptr);
    }
};

}  // namespace

TEST_F(HwlAlienFX, WithoutTheLibraryEverythingFailsQuietly) {
    EXPECT_FALSE(HwlLibraryPresent());
    EXPECT_FALSE(HwlCreate());
    EXPECT_FALSE(HwlIsInitialized());
    EXPECT_EQ(HwlSetAllLights({1, 2, 3, 4}), HWL_FAILURE);
    uint32_t count = 7;
    EXPECT_EQ(HwlGetNumDevices(&count), HWL_FAILURE);
    EXPECT_EQ(count, 0u);
    HwlDestroy();  // after a failed create: nothing
    HwlDeviceTable table;
    HwlFillTable(&table);
    EXPECT_EQ(table.deviceCount, 0u);
}

TEST_F(HwlAlienFX, AFailingInitializeLeavesNoBackend) {
    HwlSetLibraryLoader(FakeLibrary::Load);
    EXPECT_TRUE(HwlLibraryPresent());
    FakeLibrary::initializeResult = 5;
    EXPECT_FALSE(HwlCreate());
    EXPECT_FALSE(HwlIsInitialized());
    EXPECT_EQ(HwlUpdate(), HWL_FAILURE);
}

TEST_F(HwlAlienFX, DrivesTheLibraryAndFillsABoundedTable) {
    HwlSetLibraryLoader(FakeLibrary::Load);
    ASSERT_TRUE(HwlCreate());
    FakeLibrary::calls.clear();
    EXPECT_EQ(HwlSetAllLights({0x10, 0x20, 0x30, 0x40}), HWL_SUCCESS);
    EXPECT_EQ(FakeLibrary::calls, (std::vector<std::string>{"Reset", "Light 134217727", "Update"}));
    EXPECT_EQ(FakeLibrary::lastColor, 0x40102030u);  // red lowest, then green, blue, brightness

    HwlDeviceTable table;
    HwlFillTable(&table);
    ASSERT_EQ(table.deviceCount, HWL_DEVICES_MAX);
    EXPECT_EQ(table.devices[7].lightCount, HWL_LIGHTS_MAX);
    EXPECT_EQ(table.devices[2].type, 3u);
    EXPECT_EQ(std::string(table.devices[1].description), "device 1 with a very long descr");
    const HwlColor color = table.devices[3].lights[5].color;
    EXPECT_EQ(color.red, 5);
    EXPECT_EQ(color.green, 3);
    EXPECT_EQ(color.blue, 0);
    EXPECT_EQ(color.brightness, 0x80);

    HwlLight light;
    ASSERT_TRUE(HwlFindLight(table, nullptr, "light 4.9", &light));
    EXPECT_EQ(light.device, 4u);
    EXPECT_EQ(light.light, 9u);
    EXPECT_FALSE(HwlFindLight(table, "device 3 with a very long descr", "light 4.9", &light));
    EXPECT_FALSE(HwlFindLight(table, nullptr, "LIGHT 4.9", &light));
    EXPECT_FALSE(HwlFindLight(table, nullptr, "light 9.0", &light));  // beyond the table

    CHwlAlienFX backend;
    HwlPosition position{};
    EXPECT_EQ(backend.GetLightLocation(0, 1, &position), HWL_FAILURE);
    ASSERT_EQ(backend.Initialize(), HWL_SUCCESS);
    EXPECT_EQ(backend.GetLightLocation(0, 6, &position), HWL_SUCCESS);
    EXPECT_EQ(position.x, 6);
    EXPECT_EQ(position.z, 3);
    EXPECT_EQ(backend.PulseAllLights({1, 2, 3, 4}), HWL_SUCCESS);
    EXPECT_EQ(FakeLibrary::calls.at(FakeLibrary::calls.size() - 2), "ActionColor 134217727 2");
    EXPECT_EQ(backend.Release(), HWL_SUCCESS);
    // The service's backend still holds the library.
    EXPECT_EQ(HwlUpdate(), HWL_SUCCESS);
}
