#pragma once
// A redirect's preparation under test: it records its name, its listener,
// the priority it was raised to and its release, and reports when the test
// says so (or at once, when made ready).

#include <memory>
#include <string>
#include <vector>

#include "Vara/World/Mission/MsCliJoin.h"

class CMsManifestFake final : public IMsManifestHelper {
public:
    explicit CMsManifestFake(std::u16string manifestName) : name(std::move(manifestName)) {}

    void Release() override { ++releases; }
    bool IsPrepared() override { return prepared; }
    void AddListener(IMsManifestListener* added) override {
        listener = added;
        if (readyAtOnce)
            added->OnManifestReady(this);
    }
    void RemoveListener(IMsManifestListener* removed) override {
        if (listener == removed)
            listener = nullptr;
    }
    void RaisePriority(unsigned value) override { priority = static_cast<int>(value); }

    void Report() {
        if (listener)
            listener->OnManifestReady(this);
    }
    void Progress(uint32_t done, uint32_t total) {
        if (listener)
            listener->OnManifestProgress(this, done, total);
    }

    std::u16string name;
    IMsManifestListener* listener = nullptr;
    bool prepared = false;
    bool readyAtOnce = false;
    int priority = -1;
    int releases = 0;
};
