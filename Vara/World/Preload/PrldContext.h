#pragma once
// The preload context keeps character composites (the composited
// character textures with their model) loaded while anyone still wants
// them, so that a character shown again soon need not rebuild them. Users
// count their interest; at zero the composite is released two seconds
// later unless someone asks for it again in between. The character
// context's characters are its users; the view clears it when the game is
// left.
//
// Keys are three 64-bit name tokens (the third may be 0). The timers run on
// the agent world's clock; client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Agent/AgTimer.h"

namespace Preload {

constexpr uint32_t PRELOAD_RELEASE_DELAY_MS = 2000;
// Composite creation flag: the lower-detail form.
constexpr uint32_t COMPOSITE_FLAG_REDUCED = 8;

// The composite service as the preloads use it.
class IComposites {
public:
    // Creates the composite of the ids (in the service's order: id2, id3,
    // id1) and the three arguments; false when it cannot.
    virtual bool Create(uint64_t id2, uint64_t id3, uint64_t id1, const uint32_t args[3], uint32_t flags,
                        void** composite, void** model) = 0;
    virtual void Release(void* composite, void* model) = 0;
    // The graphics settings' answer that keeps full-detail composites.
    virtual bool FullDetail() { return true; }

protected:
    ~IComposites() = default;
};

// Null: composites are not made (every load stays empty).
void PreloadSetComposites(IComposites* composites);

class CPreload : public CAgentTimer {
public:
    ~CPreload() override;
    uint32_t GetCount() const { return m_count; }
    void AddRef();
    // Count down; at zero the release waits its delay.
    void Release();
    // Unloads when counted or waiting; the count goes to 0.
    void Clear();

protected:
    CPreload() = default;
    virtual void Load() = 0;
    virtual void Unload() = 0;

private:
    void Fire() final;
    uint32_t m_count = 0;
};

class CPreloadComposite final : public CPreload {
public:
    CPreloadComposite(uint64_t id1, uint64_t id2, uint64_t id3, const uint32_t args[3]);
    ~CPreloadComposite() override;
    bool Matches(uint64_t id1, uint64_t id2, uint64_t id3) const { return m_id1 == id1 && m_id2 == id2 && m_id3 == id3; }
    bool IsLoaded() const { return m_composite != nullptr; }

private:
    void Load() override;
    void Unload() override;

    uint64_t m_id1, m_id2, m_id3;
    uint32_t m_args[3];
    void* m_composite = nullptr;
    void* m_model = nullptr;
};

class CContext {
public:
    CContext() = default;
    ~CContext() { Clear(); }
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void Clear();
    // Counts an interest in the composite (the first arguments of a key
    // stay); answers the new count when the key was counted before, else 0.
    uint32_t AddComposite(uint64_t id1, uint64_t id2, uint64_t id3, const uint32_t args[3]);
    void RemoveComposite(uint64_t id1, uint64_t id2, uint64_t id3);

    // For tests and tools.
    const CPreloadComposite* Find(uint64_t id1, uint64_t id2, uint64_t id3) const;
    unsigned GetCount() const { return m_entries.Count(); }

private:
    TArray<CPreloadComposite*> m_entries;
};

}  // namespace Preload

Preload::CContext* PreloadContextGet();
inline void PreloadClear() { PreloadContextGet()->Clear(); }
inline uint32_t PreloadCompositeAdd(uint64_t id1, uint64_t id2, uint64_t id3, const uint32_t args[3]) {
    return PreloadContextGet()->AddComposite(id1, id2, id3, args);
}
inline void PreloadCompositeRemove(uint64_t id1, uint64_t id2, uint64_t id3) {
    PreloadContextGet()->RemoveComposite(id1, id2, id3);
}
