// The whole engine on its own thread with the settings, cache, banks,
// categories, mixer and music modules plugged in: a settings file given as
// bytes configures them, and the game side sees the result.

#include <gtest/gtest.h>

#include "Engine/Audio/AuModules.h"
#include "tests/Engine/Audio/AuFakes.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Support/TestPlatform.h"

namespace {

class AuModulesTest : public AuTest::EngineFixture {
protected:
    void TearDown() override {
        AudioContext().ClearSettingsBytes();  // the context is the process's: later tests read paths
        EngineFixture::TearDown();
    }
};

TEST_F(AuModulesTest, SettingsBytesReachTheModulesThroughTheAudioThread) {
    AuTest::MemoryAssets assets;
    std::vector<std::vector<std::u16string>> rows(6, std::vector<std::u16string>{u"Audio\\a.bnk"});
    rows[4].clear();  // language 4 has no banks
    assets.Put(u"Audio\\Banks.idx", AuTest::WriteBankIndex(rows));

    AuTest::SettingsBuilder builder;
    builder.AddBuss("master", nullptr);
    static AttenuationData attenuation{};
    builder.AddCategory("steps", "effects").attenuation = &attenuation;
    builder.AddCategory("song", "tunes");
    builder.AddSnapshot({Token64("normal"), 0, 0.0f, 0.0f, {AuTest::BussEntry("master", 1.0f)}, {}});
    AudioSettingsData settings = *builder.Build("normal");
    settings.bankIndexFileName = u"Audio\\Banks.idx";
    const std::vector<uint8_t> bytes = AuTest::WriteSettings(settings);

    AuModulesInstall();
    TArray<uint8_t> copy;
    copy.Assign(bytes.data(), static_cast<unsigned>(bytes.size()));
    AudioContext().SetSettingsBytes(copy);
    Start(nullptr, u"settings");  // the bytes win over the name
    EXPECT_EQ(AudioContext().GetLanguageMask(), 0x2Fu);
    TestWaitUntil([] {
        AudioContext().Update();
        return AudioContext().GetCategoryDistance(Token64("steps")) != 0.0f;
    });
    EXPECT_FLOAT_EQ(AudioContext().GetCategoryDistance(Token64("steps")), 100000.0f);
    EXPECT_FLOAT_EQ(AudioContext().GetDistanceScale(), 0.0254f);
    AudioContext().Shutdown();
    m_started = false;
}

}  // namespace
