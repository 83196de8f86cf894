#pragma once
// The audio engine as scripts need it, on the manual null sink: the context
// running, the sound cache, volume groups, one buss and one category
// ("steps") in a "normal" snapshot, the mixer and the metasound engine, with
// files served from memory. The test thread is the audio thread and moves
// the audio clock itself.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuMetaSound.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptValue.h"
#include "Engine/Audio/AuVolume.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Engine/Audio/AuTestSupport.h"

namespace AuTest {

class ScriptFixture : public MixFixture {
protected:
    void SetUp() override {
        MixFixture::SetUp();
        m_clock.Start();
        Audio::ContextGet().m_running.store(true, std::memory_order_release);
        AudioCacheStartup();
        VolumeGroupsInitialize();
        m_settings.AddBuss("master", nullptr);
        m_settings.AddCategory("steps", "effects", 16, 1).outputBussName = Token64("master");
        m_settings.AddSnapshot(
            {Token64("normal"), 0, 0.0f, 0.0f, {BussEntry("master", 1.0f)}, {CategoryEntry("steps", 1.0f)}});
        const AudioSettingsData* settings = m_settings.Build("normal");
        AuCategoriesCreate(settings);
        MixerInitialize(settings);
        Audio::MetaSoundEngine() = Audio::MetaSoundEngineState{};
    }
    void TearDown() override {
        Audio::AuScriptsShutdown();
        Audio::AuEmittersShutdown();
        AuScriptGlobalScopeReset();
        MixerShutdown();
        AuCategoriesDestroy();
        AudioCacheFlush();
        VolumeGroupsShutdown();
        Audio::ContextGet().m_running.store(false, std::memory_order_release);
        m_clock.Stop();
        MixFixture::TearDown();
    }
    float Peak() const {
        float peak = 0.0f;
        for (float v : m_last)
            peak = std::max(peak, std::fabs(v));
        return peak;
    }

    FrameClock m_clock;
    MemoryAssets m_assets;
    SettingsBuilder m_settings;
    std::vector<float> m_last;
};

}  // namespace AuTest
