/*
 * Shares a small number of scene objects among many requesters. A caller takes record data with
 * Acquire, writes its values in place and later hands the same pointer to Release; neither calls
 * into the scene. Update does the rest: it fits the slot count to the quality level, moves each
 * slot through its states with Step, passes record values on with Send, and fills free slots
 * through Rank and Assign. A record's assigned flag and a slot's record pointer describe the same
 * pairing, so they must change together.
 */
#pragma once
// The pool shared by effect lights and effect winds: 30 records handed to
// models, and one slot per real scene object (as many as the graphics
// quality allows). Each update gives free slots to the waiting records that
// score highest for the camera and sends a slot's scene object only the
// values that changed. A traits class says what differs: the record data,
// the slot counts, the fades, the weight in the priority and how values
// reach the scene object.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelEffect.h"

// Assign moves a slot from unused to starting, Step to active, Release to stopping, and Step back
// to unused. Unused is 0, so a slot built as Slot{} is free at once.
enum : uint32_t {
    EFFECT_SLOT_UNUSED = 0,
    EFFECT_SLOT_ACTIVE = 1,
    EFFECT_SLOT_STARTING = 2,
    EFFECT_SLOT_STOPPING = 3,
};

// Slot counts by quality level: below 2, 2, 3 or more.
inline uint32_t EffectPoolSlotCount(uint32_t level, const uint32_t (&counts)[3]) {
    return counts[level < 2 ? 0 : (level == 2 ? 1 : 2)];
}

// The priority of a record for the camera: facing, nearness, weight and reach.
inline float EffectPoolPriority(const Coord3f& position, float nearDistance, float farDistance, float weight,
                                const Coord3f& viewDirection, const Coord3f& eye) {
    const Coord3f d{position.x - eye.x, position.y - eye.y, position.z - eye.z};
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // An effect exactly at the eye keeps a zero direction, which avoids a division by zero and
    // makes its facing term 0.
    Coord3f u{0.0f, 0.0f, 0.0f};
    if (dist > 0.0f)
        u = {d.x / dist, d.y / dist, d.z / dist};
    const float halfRange = (farDistance - nearDistance) * 0.5f;
    const float t = std::clamp((dist - halfRange) / 12000.0f, 0.0f, 1.0f);
    const float facing = viewDirection.x * u.x + viewDirection.y * u.y + viewDirection.z * u.z;
    // With near 0, far 4000 and weight 1, an effect 8000 straight ahead along a unit view
    // direction has halfRange 2000 and t 0.5, so it scores 5 + 4 + 3 + 0.75 = 12.75.
    return 5.0f * facing + 8.0f * (1.0f - t) + 3.0f * std::min(weight, 1.0f) +
           3.0f * std::min(halfRange * 0.000125f, 1.0f);
}

template <class Traits>
class TEffectPool {
public:
    using Data = typename Traits::Data;
    using Object = typename Traits::Object;
    using Sent = typename Traits::Sent;
    static constexpr uint32_t RECORDS = Traits::RECORDS;

    struct Record {
        uint32_t inUse;
        uint32_t assigned;
        float priority;
        uint32_t index;
        Data data;
    };
    // A stopping slot has no record any more but keeps its object and last sent values, which
    // FadeOut works from. An unused slot may keep its object too, disabled, for the next Assign.
    struct Slot {
        Record* record;
        Object* object;
        uint32_t state;
        float fade;
        float fadeTime;  // seconds
        bool sentValid;  // false: the next send sends everything
        Sent sent;
    };

    TEffectPool() {
        for (uint32_t i = 0; i < RECORDS; ++i)
            m_records[i] = Record{0, 0, 0.0f, i, Data{}};
    }
    ~TEffectPool() {
        IModelEffectPort* port = ModelEffectPort();
        for (Slot& slot : m_slots)
            if (slot.object && port)
                Traits::Release(port, slot.object);
    }

    Data* Acquire() {
        if (m_inUse >= RECORDS)
            return nullptr;
        for (Record& record : m_records)
            if (!record.inUse) {
                // The data still holds what the last holder wrote, so the caller must set every
                // field.
                record.inUse = 1;
                ++m_inUse;
                return &record.data;
            }
        return nullptr;
    }

    void Release(Data* data) {
        if (!data)
            return;
        // Located by address: a foreign pointer is never read through.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(&m_records[0].data);
        // A pointer below the array wraps to a huge offset, so one upper bound covers both ends.
        // The division rounds down, so the second assert is needed to reject a pointer into the
        // middle of a record.
        const uintptr_t index = offset / sizeof(Record);
        ASSERTMSG(index < RECORDS, Traits::INDEX_ASSERT);
        Record* record = &m_records[index];
        ASSERTMSG(&record->data == data, Traits::RECORD_ASSERT);
        for (Slot& slot : m_slots)
            if (slot.record == record) {
                ASSERTMSG(slot.state != EFFECT_SLOT_UNUSED, Traits::STATE_ASSERT);
                // fadeTime counts up while starting. A slot released 0.2 s into its fade-in keeps
                // that 0.2 and counts down from there, instead of jumping to the full fade-out
                // time.
                if (Traits::FADES && slot.state != EFFECT_SLOT_STARTING)
                    slot.fadeTime = Traits::FADE_OUT_SECONDS;
                slot.state = EFFECT_SLOT_STOPPING;
                slot.record = nullptr;
            }
        record->inUse = 0;
        record->assigned = 0;
        --m_inUse;
    }

    void Update(const Coord3f& viewDirection, const Coord3f& eye, float dt) {
        IModelEffectPort* port = ModelEffectPort();
        if (!port)
            return;  // no device: no scene object to hand out
        IModelScenePort* scene = ModelScenePort();
        const uint32_t quality = scene ? scene->DeviceMetric(MODEL_DEVICE_METRIC_QUALITY) : 0;
        ResizeSlots(port, EffectPoolSlotCount(quality, Traits::SLOTS));
        bool ranked = false;
        for (Slot& slot : m_slots) {
            // Step runs first, so a slot that finishes stopping can take a waiting record in the
            // same update. A slot filled below gets its first values on the next update, since its
            // turn to send has passed.
            Step(port, &slot, dt);
            if ((slot.state == EFFECT_SLOT_ACTIVE || slot.state == EFFECT_SLOT_STARTING) && slot.record)
                Send(port, &slot);
            if (slot.state != EFFECT_SLOT_UNUSED || !m_inUse)
                continue;
            // The ranking is made at most once an update, and only when a slot is free. It stays
            // good for later slots, because Assign skips records already taken.
            if (!ranked) {
                Rank(viewDirection, eye);
                ranked = true;
            }
            Assign(port, &slot);
        }
    }

    uint32_t InUse() const { return m_inUse; }
    const TArray<Slot>& Slots() const { return m_slots; }
    const Record& RecordAt(uint32_t index) const { return m_records[index]; }

private:
    void ResizeSlots(IModelEffectPort* port, uint32_t wanted) {
        for (uint32_t i = m_slots.Count(); i-- > wanted;) {
            Slot& slot = m_slots[i];
            if (slot.object)
                Traits::Release(port, slot.object);
            // A record that loses its slot waits again and can win another free one.
            if (slot.record)
                slot.record->assigned = 0;
        }
        if (m_slots.Count() > wanted)
            m_slots.SetCount(wanted);
        while (m_slots.Count() < wanted)
            m_slots.Add(Slot{});
    }

    void Step(IModelEffectPort* port, Slot* slot, float dt) {
        if (slot->state == EFFECT_SLOT_STARTING) {
            if (!Traits::FADES) {
                slot->state = EFFECT_SLOT_ACTIVE;
                slot->fade = 1.0f;
                return;
            }
            slot->fadeTime += dt;
            slot->fade = slot->fadeTime / Traits::FADE_IN_SECONDS;
            if (slot->fade >= 1.0f) {
                slot->state = EFFECT_SLOT_ACTIVE;
                slot->fade = 1.0f;
            }
        } else if (slot->state == EFFECT_SLOT_STOPPING) {
            if (Traits::FADES) {
                slot->fadeTime -= dt;
                slot->fade = slot->fadeTime / Traits::FADE_OUT_SECONDS;
                if (slot->fade > 0.0f) {
                    Traits::FadeOut(port, slot->object, slot->sent, slot->fade);
                    return;
                }
            }
            slot->state = EFFECT_SLOT_UNUSED;
            Traits::Enable(port, slot->object, false);
        }
    }

    void Send(IModelEffectPort* port, Slot* slot) {
        Traits::Send(port, slot->object, slot->record->data, slot->fade, slot->sentValid, &slot->sent);
        slot->sentValid = true;
    }

    void Rank(const Coord3f& viewDirection, const Coord3f& eye) {
        for (Record& record : m_records)
            if (record.inUse && !record.assigned)
                record.priority = Traits::Priority(record.data, viewDirection, eye);
        // Records that are free or already assigned are sorted along with old priorities, which
        // does not matter since Assign passes over them. The stable sort leaves equal priorities
        // in record order.
        for (uint32_t i = 0; i < RECORDS; ++i)
            m_order[i] = i;
        std::stable_sort(m_order, m_order + RECORDS,
                         [this](uint32_t a, uint32_t b) { return m_records[a].priority > m_records[b].priority; });
    }

    void Assign(IModelEffectPort* port, Slot* slot) {
        for (uint32_t i = 0; i < RECORDS; ++i) {
            Record& record = m_records[m_order[i]];
            if (!record.inUse || record.assigned)
                continue;
            record.assigned = 1;
            if (slot->object)
                Traits::Enable(port, slot->object, true);
            else
                slot->object = Traits::Create(port);
            slot->record = &record;
            slot->state = EFFECT_SLOT_STARTING;
            slot->fade = 0.0f;
            slot->fadeTime = 0.0f;
            // A reused object may still carry the former record's values, so the next Send must
            // send everything.
            slot->sentValid = false;
            slot->sent = Sent{};
            return;
        }
    }

    TArray<Slot> m_slots{5};
    Record m_records[RECORDS];
    uint32_t m_order[RECORDS] = {};
    uint32_t m_inUse = 0;
};
