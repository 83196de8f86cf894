// Scene files made by the writer and mutated, loaded through the cinema
// context and played for a few dozen frames on a fake clock: contents of
// every kind, cameras and cuts, triggers, the screen's bars, and update
// scripts whose bytecode calls the context's script functions with whatever
// the file holds. No assertion, no read outside what the file gave.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Script/ScriptContext.h"
#include "fuzz/FuzzSeeds.h"

namespace {

FileTime s_now = TIME_FILETIME_2001;
FileTime Now() { return s_now; }

bool Measure(uint32_t* width, uint32_t* height) {
    *width = 1280;
    *height = 720;
    return true;
}

void Token(std::vector<uint8_t>* code, uint64_t value) {
    code->insert(code->end(), {SOP_PUSH8, SCRIPT_TYPE_TOKEN});
    for (int i = 0; i < 8; ++i)
        code->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Number(std::vector<uint8_t>* code, float value) {
    uint32_t bits;
    __builtin_memcpy(&bits, &value, 4);
    code->insert(code->end(), {SOP_PUSH4, SCRIPT_TYPE_FLOAT});
    for (int i = 0; i < 4; ++i)
        code->push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void Call(std::vector<uint8_t>* code, unsigned function) {
    code->insert(code->end(), {SOP_CALL, static_cast<uint8_t>(function), 0});
}

void Seeds(CFuzzSeeds& seeds) {
    CinCurveKeyData x[2] = {{0, -100, 0, 0}, {2, 100, 10, 5}};
    CinCurveKeyData fov[1] = {{0, 70, 0, 0}};
    CinTriggerKeyData cuts[2] = {{0, 0, 0, 0, 0, 0xC1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0xC2, 0, 0, 0, 0, 0}};
    CinTriggerKeyData marks[2] = {{0.5f, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1.5f, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    CinTrackData camera[2] = {{1, 2, x, 0, nullptr, 0, nullptr, 24}, {2, 1, fov, 0, nullptr, 0, nullptr, 13}};
    CinTrackData cut[1] = {{3, 0, nullptr, 0, nullptr, 2, cuts, 6}};
    CinTrackData control[1] = {{4, 0, nullptr, 0, nullptr, 2, marks, 34}};
    CinPropertyData framing[1] = {{1, nullptr, 20}};
    CinTrackGroupData groups[6] = {
        {0xC1, 0, 0, nullptr, 2, camera, 2},      {0xC2, 2, 0, nullptr, 0, nullptr, 4},
        {0xC3, 0, 0, nullptr, 1, cut, 3},         {0xC4, 0, 0, nullptr, 1, control, 11},
        {0xC5, 0, 1, framing, 0, nullptr, 7},     {0xC6, 1, 0, nullptr, 0, nullptr, 13}};
    CinSequenceData sequences[2] = {{0x101, 0, 0x901, nullptr, nullptr, nullptr, 2.0f, 0, 6, groups},
                                    {0x102, 0, 0, nullptr, nullptr, nullptr, 3.0f, 0, 2, groups}};
    // The update script plays the other sequence, fades, sets a variable
    // and calls itself through CallScript.
    std::vector<uint8_t> code;
    Number(&code, 0);
    Number(&code, 2);
    Token(&code, 0x102);
    Call(&code, Cinema::SCRIPT_PLAY_SEQUENCE);
    Number(&code, 0.5f);
    Token(&code, 0x77);
    Call(&code, Cinema::SCRIPT_SET_VARIABLE);
    Number(&code, 1);
    Number(&code, 0.25f);
    Token(&code, 0xC6);
    Call(&code, Cinema::SCRIPT_FADE_CONTENTS_AFTER);
    Token(&code, 0x901);
    Token(&code, 0x102);
    Call(&code, Cinema::SCRIPT_CALL_SCRIPT);
    code.push_back(SOP_END);
    CinScriptData scripts[1] = {{0x901, static_cast<uint32_t>(code.size()), code.data()}};
    CinSceneData scene = {0x101, 2, sequences, {0, nullptr, 0, nullptr, 1, scripts, 0, nullptr, 0, nullptr}, nullptr};
    for (unsigned version : {0u, 17u, 36u}) {
        TArray<uint8_t> bytes;
        if (CinSceneWrite(scene, version, &bytes))
            seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(Seeds);
    PackfileStartup();
    TimeSetOverride(nullptr, &Now);
    Cinema::ScreenSetMeasureProc(&Measure);
    Cinema::CinemaContextGet()->Init();
    // The context must be shut down before it is destroyed at exit.
    std::atexit([] { Cinema::CinemaContextGet()->Shutdown(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    Cinema::CContext* context = Cinema::CinemaContextGet();
    Cinema::CScene* scene = context->LoadSceneFromImage(data, static_cast<uint32_t>(size), nullptr);
    for (unsigned frame = 0; frame < 40; ++frame) {
        if (frame == 1)
            scene->Play(0);
        if (frame == 20)
            scene->SkipToNextMarker();
        s_now += 1000000;  // 100 ms
        context->Update(0.1f);
        for (unsigned pass = 0; pass < 3; ++pass)
            context->Render(pass);
        context->FadeFrame(0.5f);
        (void)context->SetupCamera(1.0f, 1000.0f);
    }
    scene->Stop();
    scene->Release();
    context->Update(0);
    // A scene that never finished stays in the list: start afresh.
    context->Shutdown();
    context->Init();
    return 0;
}
