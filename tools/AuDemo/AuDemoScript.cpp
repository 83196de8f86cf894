// The script demo: an audio script file, written with the pack writer, plays
// a looping hum on an emitter that walks from left to right in front of the
// listener; halfway it passes behind a wall. The game side of this demo
// answers the occlusion scanner's rays against the wall (a box), and turns
// the occlusion into the script's low-pass and volume, so the hum goes dull
// and quiet behind the wall. The occlusion is printed each second.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusic.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuSettings.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuVolume.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Services/Packfile/Packfile.h"
#include "tools/AuDemo/AuDemo.h"

namespace {

// The wall: x from -6 to 6, y from 9 to 10, full height; area 7.
bool WallHit(const Audio::EmitterScanRequest& r, float* point) {
    const float lo[3] = {-6.0f, 9.0f, -50.0f};
    const float hi[3] = {6.0f, 10.0f, 50.0f};
    float enter = 0.0f;
    float leave = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = r.end[k] - r.start[k];
        if (std::fabs(d) < 1e-9f) {
            if (r.start[k] < lo[k] || r.start[k] > hi[k])
                return false;
            continue;
        }
        float t0 = (lo[k] - r.start[k]) / d;
        float t1 = (hi[k] - r.start[k]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    if (enter > leave)
        return false;
    for (int k = 0; k < 3; ++k)
        point[k] = r.start[k] + (r.end[k] - r.start[k]) * enter;
    return true;
}

void AnswerScans() {
    Audio::EmitterScanRequest request;
    while (Audio::EmitterScanPopRequest(&request)) {
        Audio::EmitterScanResult result{};
        result.serial = request.serial;
        result.hit = WallHit(request, result.point) ? 1 : 0;
        result.areaId = 7;
        Audio::EmitterScanPushResult(result);
    }
}

std::vector<uint8_t> ScriptFile() { return AuDemoLoopScriptFile(u"Sound\\hum.snd", "hum", "ambient"); }

}  // namespace

int AuDemoScriptRun(bool play, const char* outPath, double seconds) {
    IAudioDevice* device = AudioDeviceGet();
    AuSetAudioThread(ThreadGetCurrentId());
    AuDemoUseMemoryFiles();
    AuDemoPutFile(u"Sound\\hum.snd", AuDemoToneFile(2.0, {98.0, 196.0, 293.7, 392.0, 587.3, 784.0}));
    AuDemoPutFile(u"Script\\hum.amx", ScriptFile());
    if (!AuDemoStartEngine(play))
        return 1;
    Audio::ContextGet().m_running.store(true, std::memory_order_release);
    Audio::EmitterScanSetListenerAreaId(1);

    Audio::CEmitter* emitter = Audio::AudioCreateEmitter(nullptr, true);
    emitter->SetPosition(AuVec3{-20.0f, 20.0f, 0.0f});
    Audio::CScript* script = Audio::AudioPlayScript(u"Script\\hum.amx", emitter, 0);
    const unsigned frames = static_cast<unsigned>(seconds * 100.0);
    CAuDemoOutput output(play, device);
    for (unsigned f = 0; f < frames; ++f) {
        // Left to right at y = 20, behind the wall in the middle.
        const float x = -20.0f + 40.0f * static_cast<float>(f) / static_cast<float>(frames);
        emitter->SetPosition(AuVec3{x, 20.0f, 0.0f});
        AuTimeUpdate();
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        DuckerUpdate();
        MixerUpdate();
        Audio::AuEmittersUpdate();
        AnswerScans();
        const float occlusion = emitter->GetSubEmitterCount() ? emitter->GetSubEmitter(0)->GetOcclusion() : 0.0f;
        script->SetScriptLowPass(occlusion, 0.0f);
        script->SetScriptVolume(1.0f - 0.7f * occlusion, 0.0f);
        Audio::AuScriptsUpdate();
        AudioCacheSetReserved(0.0f, 0.0f);
        AudioCacheUpdate();
        if (f % 100 == 0)
            std::printf("AuDemo: %.1f s, emitter at x %.1f, occlusion %.2f\n", f / 100.0, x, occlusion);
        output.EndFrame();
    }
    const int result = output.Write(outPath, seconds);
    script->Release();
    emitter->Release();
    Audio::AuScriptsShutdown();
    Audio::AuEmittersShutdown();
    AudioSettingsUnload();
    AuTimeSetSource(nullptr);
    MusicSetFactory(nullptr);
    AudioCacheFlush();
    VolumeGroupsShutdown();
    Audio::ContextGet().m_running.store(false, std::memory_order_release);
    device->ShutDown();
    AudioDeviceSetUpdateActive(false);
    return result;
}
