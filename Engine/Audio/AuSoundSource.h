#pragma once
// A sound source: one device source (made from sound data or streamed from a
// file) as a cached object of kind 'csrc'. It tracks the device status and
// remembers the device's memory figure once the source is ready.

#include <cstdint>

#include "Engine/Audio/AuCache.h"

struct AuSource;
struct MemAccess;

namespace Audio {

class CSoundSource final : public CCachedAudioObject {
public:
    static CSoundSource* Create();
    // flags bit 0: the custom roll-off is applied; a device source given here
    // counts as an uncached stream until SetCounted(false).
    void Init(const char16_t* name, Token64 pool, Token64 owner, uint32_t discriminator, uint32_t flags,
              AuSource* source);
    AuSource* GetSource() const { return m_source; }
    // A source that reads the bytes in place keeps the data they belong to
    // (a counted reference, dropped after the device source). One that only
    // decodes them whole lets go once its load has ended (untilLoaded).
    void HoldData(CCachedAudioObject* data, bool untilLoaded = false);
    int GetStatus();
    void SetCounted(bool counted);
    void ApplyCustomRolloff();
    uint32_t GetMemorySize() const override { return m_memory; }
    bool IsReleasable() override;
    void GetName(char16_t* out, unsigned chars) const override;
    // Streams that no cache entry accounts for.
    static unsigned GetCountedStreams();

protected:
    void Destroy() override;

private:
    friend struct ::MemAccess;
    CSoundSource() = default;
    ~CSoundSource() override;
    // Lets a hold taken until the load ended go, once it has.
    void EndLoadHold(int status);

    uint32_t m_memory = 0;
    uint32_t m_flags = 0;
    AuSource* m_source = nullptr;
    CCachedAudioObject* m_data = nullptr;
};

}  // namespace Audio
