#pragma once
// The UI context under test: a fresh context whose dirty marks, interface
// size and server flag are recorded or set by the test, and a listener that
// records what it heard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/UiContext.h"
#include "tests/Support/TestPlatform.h"

struct UiDirtyMark {
    EPrefLocation location;
    unsigned delay;
    bool operator==(const UiDirtyMark&) const = default;
};

inline std::vector<UiDirtyMark> g_uiDirty;
inline std::vector<int32_t> g_uiInterfaceSizes;
inline bool g_uiConfigFlag31 = false;

// Records each call as a short name, with the flag and value of flag changes.
class CUiRecorder : public IUiManagerNotify {
public:
    std::vector<std::string> heard;
    void OnLocalImported() override { heard.push_back("local"); }
    void OnUiFlagChanged(unsigned flag, bool value) override {
        heard.push_back("flag " + std::to_string(flag) + "=" + std::to_string(value));
    }
    void OnClockModeChanged() override { heard.push_back("clock"); }
    void OnTeamColorChanged() override { heard.push_back("team"); }
    void OnWorldMapFilterChanged() override { heard.push_back("map"); }
    void OnUiScaleSet() override { heard.push_back("scale"); }
    void OnTeamScaleChanged() override { heard.push_back("teamScale"); }
    void OnLanguageTextChanged() override { heard.push_back("text"); }
    void OnInventoryBagStateChanged() override { heard.push_back("bags"); }
};

// Over the platform alone, or over a fixture that also starts the frame
// system and a device (the root frame's tests).
template <class Base>
class TUiContextFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        Fresh();
    }
    // A new context with the recording hooks and the recorder listening.
    void Fresh() {
        if (ui)
            ui->RemoveNotify(&recorder);
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation location, unsigned delay) { g_uiDirty.push_back({location, delay}); };
        hooks.setInterfaceSize = [](int32_t size) { g_uiInterfaceSizes.push_back(size); };
        hooks.accountConfigFlag31 = [] { return g_uiConfigFlag31; };
        Ui::UiSetHooks(hooks);
        g_uiDirty.clear();
        g_uiInterfaceSizes.clear();
        g_uiConfigFlag31 = false;
        ui = UiContextGet();
        ui->AddNotify(&recorder);
        recorder.heard.clear();
    }
    void TearDown() override {
        ui->RemoveNotify(&recorder);
        UiReset();
        Base::TearDown();
    }
    void Forget() {
        g_uiDirty.clear();
        recorder.heard.clear();
    }

    Ui::CContext* ui = nullptr;
    CUiRecorder recorder;
};
using UiContextFixture = TUiContextFixture<TestPlatformFixture>;
