#pragma once
// The dynamic prop client context: the props the game server places into
// the current map (573) and takes out again (574). Props that arrive before
// the map is loaded wait, in prop-id order, and enter the world when the
// map loader reports the map complete; a reset of the game contexts takes
// every prop out. The view advances it once a frame (the props' views and
// highlights); selection code asks which props lie near a point and
// highlights them. With account flag 56 set it does nothing at all. One per
// client context thread, in property slot 31.
//
//   DynamicPropClientContext()->SetPropStateBits(id, 1 | 4);   // marked
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/DynamicProp/DpRecord.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Frame/WldMsg.h"

namespace DynamicProp {

// The props that may wait for a map: the server's own limit on a map's
// props is far below it; past it new props are refused (logged).
constexpr unsigned DEFERRED_MAX = 4096;
// The account flag that switches dynamic props off.
constexpr uint32_t ACCOUNT_FLAG_NO_DYNAMIC_PROPS = 56;

class CContext {
public:
    CContext() : m_props(8), m_deferred(64) {}
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The frame: each prop's model follows the camera, then its highlight.
    void Advance(uint32_t elapsedMs);
    void Reset();
    void OnMapLoaded();
    void SetPropStateBits(uint32_t propId, uint8_t bits);
    void ClearPropStateBits(uint32_t propId, uint8_t bits);
    // The ids of the props whose colliders touch the cube of half-side r
    // around the point (appended to out); false with flag 56 set.
    bool FindPropsInRadius(const Coord3f& position, float radius, TArray<uint32_t>* out);

    // The handlers' operations. Entries whose id is 0xFFFFFFFF, or whose
    // scale or position is not finite, are refused (logged).
    void AddProps(const PropDesc* props, unsigned count);
    void RemoveProps(const uint32_t* ids, unsigned count);

    bool IsLoaded() const { return m_loaded; }
    CRecord* FindProp(uint32_t propId) const;
    CRecord* FindDeferred(uint32_t propId) const;
    unsigned PropCount() const { return m_props.Count(); }
    unsigned DeferredCount() const { return m_deferred.Count(); }
    unsigned PageCount() const { return m_pool.PageCount(); }
    // The world the props enter (the program's; null: none).
    static void SetWorld(IWorld* world);

private:
    void AddProp(CRecord* prop);
    unsigned DeferredPlace(uint32_t propId) const;

    bool m_loaded = false;
    TDictionary<uint32_t, CRecord*> m_props;
    // In prop-id order, a repeated id after the ones before it.
    TArray<CRecord*> m_deferred;
    CPool m_pool;
};

}  // namespace DynamicProp

constexpr unsigned PROP_SLOT_DYNAMIC_PROP_CLIENT = 31;
using CDynamicPropSlot = TWorldContextSlot<DynamicProp::CContext, PROP_SLOT_DYNAMIC_PROP_CLIENT>;
inline DynamicProp::CContext* DynamicPropClientContext() { return CDynamicPropSlot::Get(); }

// Module 16 on the game channel, from the server: 573 props {at most 23 of
// {prop id, model file id, animation file id, collision flags (varints),
// scale (float), permutation (8 bytes), animation (8 bytes), position and
// rotation (three floats each)}}; 574 ids to remove {at most 350 varints,
// u16 count}.
constexpr uint32_t DYNAMIC_PROP_MSG_MODULE = 16;
constexpr unsigned DYNAMIC_PROP_ADD_MAX = 23;
constexpr unsigned DYNAMIC_PROP_REMOVE_MAX = 350;

#pragma pack(push, 1)
struct DynamicPropMsgEntry {
    uint32_t propId;
    uint32_t modelFileId;
    uint32_t animationFileId;
    uint32_t collisionFlags;
    uint32_t scale;
    uint64_t permutation;
    uint64_t animation;
    uint32_t position[3];
    uint32_t rotation[3];
};
struct DynamicPropMsg573 {
    uint16_t msgId;
    uint8_t count;
    const DynamicPropMsgEntry* entries;
};
struct DynamicPropMsgId {
    uint32_t id;
};
struct DynamicPropMsg574 {
    uint16_t msgId;
    uint16_t count;
    const DynamicPropMsgId* ids;
};
#pragma pack(pop)
static_assert(sizeof(DynamicPropMsgEntry) == 60 && sizeof(DynamicPropMsg573) == 11 && sizeof(DynamicPropMsg574) == 12);

// Each message as it is received, as a line; null stops it.
using DynamicPropReceivedSink = void (*)(const char* line);
void DynamicPropSetReceivedSink(DynamicPropReceivedSink sink);

void DynamicPropCliContextStartup();
void DynamicPropCliMsgStartup();
