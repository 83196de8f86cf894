#pragma once
// The whole audio engine on the manual null sink with its real modules and a
// small settings file (busses master, world and music; categories steps and
// song), data files served from memory, and the test's thread as the game's.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuModules.h"
#include "Engine/Audio/Mix/AuMixDevice.h"
#include "Vara/Audio/AuVaraContext.h"
#include "tests/Engine/Audio/AuFakes.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Support/TestPlatform.h"

namespace AuVaraTest {

// The mixer device, with the channel count of its last start.
class ChannelDevice final : public CAuMixDevice {
public:
    bool Initialize(const Guid& guid, int quality, bool profiler, int channels) override {
        lastChannels.store(channels);
        return CAuMixDevice::Initialize(guid, quality, profiler, channels);
    }
    std::atomic<int> lastChannels{-1};
};

class EngineFixture : public AuTest::EngineFixture {
protected:
    void SetUp() override {
        AuTest::EngineFixture::SetUp();
        m_assets = std::make_unique<AuTest::MemoryAssets>();
        AudioDeviceInstall(&m_device);
        AuTest::SettingsBuilder builder;
        builder.AddBuss("master", nullptr);
        builder.AddBuss("world", "master");
        builder.AddBuss("music", "master");
        builder.AddCategory("steps", "effects");
        builder.AddCategory("song", "tunes");
        builder.AddCategory("ambient", "effects");  // the generated data's lute plays in it
        builder.AddSnapshot({Token64("normal"), 0, 0.0f, 0.0f,
                             {AuTest::BussEntry("master", 1.0f), AuTest::BussEntry("world", 1.0f),
                              AuTest::BussEntry("music", 1.0f)},
                             {AuTest::CategoryEntry("steps", 1.0f), AuTest::CategoryEntry("song", 1.0f),
                              AuTest::CategoryEntry("ambient", 1.0f)}});
        // The game's snapshots, which leave the mix as it is.
        for (unsigned i = 0; i < Au::AU_SNAPSHOTS; ++i)
            builder.AddSnapshot({Au::AU_SNAPSHOT_NAMES[i], static_cast<uint8_t>(20 + i), 0.0f, 0.0f,
                                 {AuTest::BussEntry("master", 1.0f)},
                                 {AuTest::CategoryEntry("steps", 1.0f), AuTest::CategoryEntry("ambient", 1.0f)}});
        AudioSettingsData settings = *builder.Build("normal");
        AddToSettings(&settings);
        const std::vector<uint8_t> bytes = AuTest::WriteSettings(settings);
        TArray<uint8_t> copy;
        copy.Assign(bytes.data(), static_cast<unsigned>(bytes.size()));
        AuModulesInstall();
        AudioContext().SetSettingsBytes(copy);
        Start(nullptr, u"settings");
        ASSERT_TRUE(Until([] { return MixerFindBuss(Token64("world")) != nullptr; }));
    }
    void TearDown() override {
        AudioContext().ClearSettingsBytes();
        AuTest::EngineFixture::TearDown();
        AudioDeviceInstall(nullptr);
        m_assets.reset();
    }
    // A test's own records in the settings (its data put in m_assets).
    virtual void AddToSettings(AudioSettingsData* settings) { (void)settings; }
    // Runs engine frames (and the game side's update) until the condition holds.
    template <class F>
    bool Until(F condition) {
        return TestWaitUntil([&] {
            AuTest::FakeClockAdvance(25);
            AudioContext().Wake();
            AudioContext().Update();
            return condition();
        });
    }

    std::unique_ptr<AuTest::MemoryAssets> m_assets;
    ChannelDevice m_device;
};

}  // namespace AuVaraTest
