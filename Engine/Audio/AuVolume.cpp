/*
 * Keeps named groups of volume controls and boils each group down to one number.
 * VolumeControlCreate links a control into a group, VolumeControlSet retargets its fade, and
 * VolumeGroupsUpdate advances the fades and multiplies them, so a new value reaches the group's
 * volume at the next update. One lock guards the group table, the control lists and the links
 * between them. Controls and groups point at each other without owning, so Release and
 * VolumeGroupsShutdown must both cut that link.
 */
#include "Engine/Audio/AuVolume.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuThreads.h"

struct VolumeGroup {
    Token64 name;
    TArray<VolumeControl*> controls;
    float volume = 1.0f;
};

namespace {

struct VolumeState {
    CCriticalSection lock;
    TDictionary<uint64_t, VolumeGroup*> groups{8};
    VolumeGroup* master = nullptr;
};

VolumeState& VolumeStateGet() {
    static VolumeState s_state;
    return s_state;
}

float VolumeClamp01(float value) {
    // The negated test also catches NaN, which compares false with everything and so ends at 0.
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

// The caller holds the lock, as this may grow the table. The master sits outside the table and is
// null before VolumeGroupsInitialize.
VolumeGroup* FindLocked(bool create, Token64 name) {
    VolumeState& s = VolumeStateGet();
    if (name == TOKEN64_INVALID || name == AU_VOLUME_MASTER)
        return s.master;
    if (VolumeGroup** found = s.groups.Get(name.Bits()))
        return *found;
    if (!create)
        return nullptr;
    VolumeGroup* group = MemNew<VolumeGroup>(MemCategoryGetAudio());
    group->name = name;
    s.groups.Add(name.Bits(), group);
    return group;
}

}  // namespace

struct VolumeAccess {
    static VolumeControl* Create() { return MemNew<VolumeControl>(MemCategoryGetAudio()); }
    static void Delete(VolumeControl* control) { MemDelete(control); }
    static AuFade& Fade(VolumeControl* control) { return control->m_fade; }
    static VolumeGroup*& Group(VolumeControl* control) { return control->m_group; }
};

void VolumeControl::Release() {
    if (!m_refCount.Release())
        return;
    {
        CCriticalSectionScope scope(VolumeStateGet().lock);
        // The link is null for a control made without a master or left over from a shutdown.
        // Unlinking comes before the delete, or VolumeGroupsUpdate would walk into a freed
        // control.
        if (m_group)
            for (unsigned i = 0; i < m_group->controls.Count(); ++i)
                if (m_group->controls[i] == this) {
                    m_group->controls.RemoveAt(i);
                    break;
                }
    }
    VolumeAccess::Delete(this);
}

void VolumeControl::SetValues(float level, float scale) { VolumeControlSet(this, level * scale, 0.0f); }

void VolumeGroupsInitialize() {
    VolumeState& s = VolumeStateGet();
    CCriticalSectionScope scope(s.lock);
    if (!s.master) {
        s.master = MemNew<VolumeGroup>(MemCategoryGetAudio());
        s.master->name = AU_VOLUME_MASTER;
    }
}

void VolumeGroupsShutdown() {
    VolumeState& s = VolumeStateGet();
    CCriticalSectionScope scope(s.lock);
    auto drop = [](VolumeGroup* group) {
        // Controls outlive their group when someone still holds them: they
        // keep their value and stop being counted anywhere.
        for (VolumeControl* control : group->controls)
            VolumeAccess::Group(control) = nullptr;
        group->controls.Clear();
        MemDelete(group);
    };
    for (auto& entry : s.groups)
        drop(entry.value);
    s.groups.Clear();
    if (s.master)
        drop(s.master);
    // With no master, VolumeGroupsUpdate does nothing and new controls join no group until the
    // next VolumeGroupsInitialize.
    s.master = nullptr;
}

VolumeGroup* VolumeGroupFind(bool create, Token64 name) {
    CCriticalSectionScope scope(VolumeStateGet().lock);
    return FindLocked(create, name);
}

VolumeControl* VolumeControlCreate(Token64 groupName) {
    VolumeControl* control = VolumeAccess::Create();
    // Nobody else holds the control yet, so its fade can be set before the lock is taken.
    VolumeAccess::Fade(control).SetValue(1.0f);
    CCriticalSectionScope scope(VolumeStateGet().lock);
    // A control made before the master exists is still returned, but a later
    // VolumeGroupsInitialize does not adopt it.
    if (VolumeStateGet().master) {
        VolumeGroup* group = FindLocked(true, groupName);
        ASSERTMSG(group, "volumeGroup");
        group->controls.Add(control);
        VolumeAccess::Group(control) = group;
    }
    return control;
}

void VolumeControlSet(VolumeControl* control, float value, float seconds) {
    if (!control)
        return;
    CCriticalSectionScope scope(VolumeStateGet().lock);
    VolumeAccess::Fade(control).Start(VolumeClamp01(value), seconds > 0.0f ? seconds : 0.0f);
}

void VolumeGroupsUpdate() {
    VolumeState& s = VolumeStateGet();
    CCriticalSectionScope scope(s.lock);
    if (!s.master)
        return;
    const float dt = AuTimeGetDelta();
    auto update = [dt](VolumeGroup* group, float base) {
        group->volume = base;
        for (VolumeControl* control : group->controls) {
            AuFade& fade = VolumeAccess::Fade(control);
            fade.Advance(dt);
            group->volume *= fade.current;
        }
    };
    // The master goes first because its product is the base of the others. With the master at 0.5
    // and a group holding 0.5 and 0.8, the group ends at 0.5 × 0.5 × 0.8 = 0.2; a group without
    // controls equals the master.
    update(s.master, 1.0f);
    for (auto& entry : s.groups)
        update(entry.value, s.master->volume);
}

float VolumeGroupGetVolume(const VolumeGroup* group) {
    VolumeState& s = VolumeStateGet();
    // The audio thread writes the volumes under the lock: another thread
    // reads them under it too.
    CCriticalSectionScopeIf scope(AuIsAudioThread() ? nullptr : &s.lock);
    if (group)
        return group->volume;
    return s.master ? s.master->volume : 1.0f;
}
