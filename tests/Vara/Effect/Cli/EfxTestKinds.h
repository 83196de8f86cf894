#pragma once
// A recording effect kind and a host for the effect tests: the kind writes
// its hook calls to a shared log and stops (or finishes stopping) when told.

#include <functional>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EfxTest {

using namespace EffectClient;

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Type data of the recording kind: how many frames it runs and stops.
struct RecordingData {
    int runFrames = 1000;
    int stopFrames = 0;
    std::function<void()> onUpdate;  // run in each update
};

class CRecordingEffect final : public CEffect {
public:
    explicit CRecordingEffect(const EffectCreate& create) : CEffect(create) {
        if (const RecordingData* data = m_def->Data<RecordingData>())
            m_data = *data;
    }
    ~CRecordingEffect() override { Log().push_back(std::string("dtor ") + Name()); }
    int activations = 0;
    int attaches = 0;
    uint32_t lastAttachFlags = 0;

protected:
    void OnUpdate(float, const Coord3f&) override {
        Log().push_back(std::string("update ") + Name());
        if (m_data.onUpdate)
            m_data.onUpdate();
        if (--m_data.runFrames <= 0)
            Stop();
    }
    bool OnUpdateStopping(float, const Coord3f&) override {
        Log().push_back(std::string("stopping ") + Name());
        return m_data.stopFrames-- <= 0;
    }
    void OnActivate() override { ++activations; }
    void OnStop() override { Log().push_back(std::string("stop ") + Name()); }
    void OnDestroy() override { Log().push_back(std::string("destroy ") + Name()); }
    void OnDetach() override { Log().push_back(std::string("detach ") + Name()); }
    bool OnAttach(const EffectAttach&, uint32_t flags) override {
        ++attaches;
        lastAttachFlags = flags;
        return true;
    }

private:
    std::string Name() const {
        std::string name;
        for (const char16_t* c = m_def->name; *c; ++c)
            name += static_cast<char>(*c);
        return name;
    }
    RecordingData m_data;
};

inline CEffect* MakeRecording(const EffectCreate& create) {
    return MemNew<CRecordingEffect>(MemCategoryGetEffects(), create);
}

// Registers the recording kind for the types given (the program's kinds
// for the others stay).
inline void UseRecordingKind(uint32_t type) {
    EffectKind kind;
    kind.name = "recording";
    kind.make = &MakeRecording;
    EffectKindSet(type, kind);
}

// The recording kind for a type while the scope lasts.
class CKindScope {
public:
    explicit CKindScope(uint32_t type) : m_type(type), m_saved((EffectKindsRegister(), EffectKindGet(type))) {
        UseRecordingKind(type);
    }
    ~CKindScope() { EffectKindSet(m_type, m_saved); }

private:
    uint32_t m_type;
    EffectKind m_saved;
};

class CTestHost final : public IEffectHost {
public:
    ~CTestHost() { list.NotifyDestroyed(); }
    void AddEffectNotify(IEffectHostNotify* notify) override { list.Add(notify); }
    void RemoveEffectNotify(IEffectHostNotify* notify) override { list.Remove(notify); }
    CEffectHostList list;
};

}  // namespace EfxTest
