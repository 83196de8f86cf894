#pragma once
// The floor changers of the current map: stairs, lifts and passages that
// join a point of a lower floor to a point of a higher one. The game server
// sends them once per map (message 769); the set keeps them by lower floor,
// shows each end as a map marker, finds the one nearest a point and the
// shortest sequence of them that leads from a point of one floor to a point
// of another.
//
// The set belongs to the map layout context (property slot 49), which
// empties it when the map goes; FloorChangerSet reaches it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Marker/MkrCliMarker.h"

namespace FloorChanger {

constexpr unsigned KINDS = 5;
constexpr unsigned MAX_PER_MAP = 200;
// An end nearer than this (150 units) is near.
constexpr float NEAR_SQUARED = 22500.0f;
constexpr uint32_t DEFAULT_COLOR = 0xFFEED893;  // bytes 0x93, 0xD8, 0xEE, 0xFF

struct Vec3 {
    float x, y, z;
};

struct Element {
    uint32_t lowerFloor;
    uint32_t upperFloor;
    Vec3 lowerEnd;
    Vec3 upperEnd;
    uint8_t kind;
};

class CFloorChanger {
public:
    CFloorChanger(uint32_t index, const Element& element) : m_index(index), m_element(element) {}
    uint32_t GetLowerFloor() const { return m_element.lowerFloor; }
    uint32_t GetIndex() const { return m_index; }
    uint32_t GetUpperFloor() const { return m_element.upperFloor; }
    const Vec3& GetLowerEnd() const { return m_element.lowerEnd; }
    const Vec3& GetUpperEnd() const { return m_element.upperEnd; }
    uint8_t GetKind() const { return m_element.kind; }
    void SetMarkerColor(uint32_t color);
    void ResetMarkerColor() { SetMarkerColor(DEFAULT_COLOR); }
    MarkerClient::CMarker* GetBottomMarker() const { return m_bottom; }
    MarkerClient::CMarker* GetTopMarker() const { return m_top; }
    void SetMarkers(MarkerClient::CMarker* bottom, MarkerClient::CMarker* top) {
        m_bottom = bottom;
        m_top = top;
    }

private:
    uint32_t m_index;
    Element m_element;
    MarkerClient::CMarker* m_bottom = nullptr;
    MarkerClient::CMarker* m_top = nullptr;
};

// The marker definitions of a kind's ends (bottom and top), by the
// configuration ids of the kind; null: markers without definition.
using DefFinder = const MarkerClient::MarkerDef* (*)(uint32_t configId);
void SetDefFinder(DefFinder finder);
// The configuration ids of a kind's bottom and top markers.
bool KindConfigIds(uint8_t kind, uint32_t* bottom, uint32_t* top);

class CSet {
public:
    CSet() = default;
    ~CSet() { Clear(); }
    CSet(const CSet&) = delete;
    CSet& operator=(const CSet&) = delete;

    // A map's floor changers; a second list for the same map replaces the
    // first (logged). Elements of an unknown kind are left out (logged).
    void Load(const Element* elements, unsigned count);
    // The map goes: every floor changer and its markers go.
    void Clear();
    unsigned GetCount() const { return m_count; }
    const CFloorChanger* FindFloorChanger(uint32_t index) const;
    // The one with an end nearest the position, when that end is nearer than 150 units.
    const CFloorChanger* FindNearestFloorChanger(const Vec3& position) const;
    // The floor changers to take from A to B, in order; false (the path
    // unchanged) without a way.
    bool FindPath(const Vec3& pointA, uint32_t floorA, const Vec3& pointB, uint32_t floorB,
                  TArray<const CFloorChanger*>* outPath);

private:
    struct Node {
        float priority;
        float cost;
        const CFloorChanger* changer;
        uint32_t generation;
        int previous;
    };
    bool Search(const Vec3& start, uint32_t startFloor, const Vec3& end, uint32_t endFloor,
                TArray<const CFloorChanger*>* out);
    struct Queued {
        float priority;
        int node;
    };
    void Push(int node);
    Queued Pop();

    TSortedArray<TArray<CFloorChanger*>> m_byFloor;
    unsigned m_count = 0;
    TArray<CFloorChanger*> m_byIndex;
    TArray<Node> m_nodes;
    TArray<Queued> m_heap;
    uint32_t m_generation = 0;
};

}  // namespace FloorChanger

// The calling thread's map layout context's set; null without one.
FloorChanger::CSet* FloorChangerSet();
