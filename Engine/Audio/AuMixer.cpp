/*
 * Keeps the process-wide list of busses and the ordered list of snapshot requests, and turns the
 * winning request into volume targets. MixerInitialize builds the busses from the settings and
 * applies the default snapshot, so it has to run before requests are inserted or updates have an
 * effect. Inserting or removing a tracker only edits the list; the next MixerUpdate compares the
 * head's name with the current one and blends if they differ. Busses and snapshots refer to each
 * other by token, looked up by linear search at each use.
 */
#include "Engine/Audio/AuMixer.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"

namespace {

// The busses are owned here and deleted in MixerShutdown. The settings and the trackers are
// borrowed, so both must stay alive while this state points to them.
struct MixerState {
    const AudioSettingsData* settings = nullptr;
    TArray<CBuss*> busses;  // in file order
    TArray<MixerSnapshotTracker*> requests;
    Token64 current;
};

MixerState& MixerStateGet() {
    static MixerState s_mixer;
    return s_mixer;
}

const SnapshotData* MixerFindSnapshot(Token64 name) {
    const AudioSettingsData* settings = MixerStateGet().settings;
    return settings ? AuSettingsFind(settings->snapshot, name) : nullptr;
}

// The current name changes only once the wanted snapshot is found. An unknown name leaves the old
// levels standing, and MixerUpdate tries it again on each update.
void MixerApply(Token64 wanted, Token64 previous) {
    MixerState& m = MixerStateGet();
    const SnapshotData* next = MixerFindSnapshot(wanted);
    if (!next)
        return;
    const SnapshotData* old = MixerFindSnapshot(previous);
    float blend = 0.0f;
    // The shorter time wins: blending in over 2 s from a snapshot that blends out over 0.5 s takes
    // 0.5 s. Without a previous snapshot the blend stays 0.
    if (old)
        blend = next->blendInTime < old->blendOutTime ? next->blendInTime : old->blendOutTime;
    const SnapshotData* fallback = MixerFindSnapshot(m.settings->defaultSnapshot);

    for (CBuss* buss : m.busses) {
        // A buss the snapshot doesn't list keeps the target it already has.
        const BussDynamicData* entry = AuSettingsFind(next->buss, buss->GetData()->name);
        if (!entry)
            continue;
        // An entry with bit 0 clear takes its level from the default snapshot, but still over the
        // blend time worked out above.
        if (!(entry->flags & 1)) {
            entry = fallback ? AuSettingsFind(fallback->buss, buss->GetData()->name) : nullptr;
            if (!entry)
                continue;
        }
        buss->SetVolumeTarget(entry->volume, blend);
    }
    for (const CategoryData& category : m.settings->category) {
        const CategoryDynamicData* entry = AuSettingsFind(next->category, category.name);
        if (!entry)
            continue;
        if (!(entry->flags & 1)) {
            entry = fallback ? AuSettingsFind(fallback->category, category.name) : nullptr;
            if (!entry)
                continue;
        }
        AuCategoryApplySnapshot(*entry, category.name, blend);
    }
    m.current = wanted;
    AuTraceText("Mixer snapshot %llx applied over %f s", static_cast<unsigned long long>(wanted.Bits()), blend);
}

}  // namespace

// Runs as a second pass once the busses exist, because a buss may name an output that comes later
// in file order.
static void MixerConnectBusses() {
    MixerState& m = MixerStateGet();
    for (CBuss* buss : m.busses)
        if (buss->GetData()->output != TOKEN64_INVALID)
            buss->Connect(MixerFindBuss(buss->GetData()->output));
}

void MixerInitialize(const AudioSettingsData* settings) {
    AU_ASSERT_AUDIO_THREAD();
    MixerState& m = MixerStateGet();
    m.current = TOKEN64_INVALID;
    m.settings = settings;
    if (!settings || settings->buss.Count() == 0)
        return;
    m.requests.Clear();
    for (const BussData& data : settings->buss) {
        if (MixerFindBuss(data.name))
            continue;  // a repeated name keeps its first record
        CBuss* buss = MemNew<CBuss>(MemCategoryGetAudio(), &data);
        buss->Initialize();
        m.busses.Add(buss);
    }
    MixerConnectBusses();
    MixerApply(settings->defaultSnapshot, TOKEN64_INVALID);
}

void MixerShutdown() {
    AU_ASSERT_AUDIO_THREAD();
    MixerState& m = MixerStateGet();
    for (CBuss* buss : m.busses)
        MemDelete(buss);
    m.busses.Clear();
    // Clearing the flag lets the owner insert the same tracker again after a new MixerInitialize,
    // since an active tracker is refused.
    for (MixerSnapshotTracker* tracker : m.requests)
        tracker->active = false;
    m.requests.Clear();
    m.settings = nullptr;
    m.current = TOKEN64_INVALID;
    AuDspPresetShutdown();
}

void MixerUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    MixerState& m = MixerStateGet();
    if (!m.settings)
        return;
    const Token64 wanted = m.requests.Count() ? m.requests[0]->name : m.settings->defaultSnapshot;
    // Applied before the busses advance, so the new targets already count in this update.
    if (wanted != m.current)
        MixerApply(wanted, m.current);
    for (CBuss* buss : m.busses)
        buss->Advance();
    AuDspPresetUpdate();
}

void MixerInsertTracker(MixerSnapshotTracker* tracker) {
    AU_ASSERT_AUDIO_THREAD();
    ASSERTMSG(tracker, "tracker");
    MixerState& m = MixerStateGet();
    const SnapshotData* snapshot = MixerFindSnapshot(tracker->name);
    if (!snapshot || tracker->active)
        return;
    unsigned at = m.requests.Count();
    for (unsigned i = 0; i < m.requests.Count(); ++i) {
        const SnapshotData* other = MixerFindSnapshot(m.requests[i]->name);
        // The strict comparison puts a newcomer behind its equals: with priorities 1, 3, 3, 5
        // queued, a new 3 goes in at index 3, before the 5.
        if (other && other->priority > snapshot->priority) {
            at = i;
            break;
        }
    }
    m.requests.InsertAt(at) = tracker;
    tracker->active = true;
}

// Must be called before an inserted tracker is destroyed, as the list holds its raw pointer. The
// blend away still works afterwards, because the current snapshot is remembered by name.
void MixerRemoveTracker(MixerSnapshotTracker* tracker) {
    AU_ASSERT_AUDIO_THREAD();
    ASSERTMSG(tracker, "tracker");
    MixerState& m = MixerStateGet();
    for (unsigned i = 0; i < m.requests.Count(); ++i)
        if (m.requests[i] == tracker) {
            m.requests.RemoveAt(i);
            break;
        }
    tracker->active = false;
}

Token64 MixerGetCurrentSnapshot() { return MixerStateGet().current; }

// Appends in file order and leaves what the array already holds.
void MixerGetBussNames(TArray<Token64>* out) {
    ASSERTMSG(out, "bussNames");
    for (CBuss* buss : MixerStateGet().busses)
        out->Add(buss->GetData()->name);
}

CBuss* MixerFindBuss(Token64 name) {
    for (CBuss* buss : MixerStateGet().busses)
        if (buss->GetData()->name == name)
            return buss;
    return nullptr;
}

AuChannelGroup* MixerGetBussChannelGroup(Token64 name) {
    CBuss* buss = MixerFindBuss(name);
    return buss ? buss->GetChannelGroup() : nullptr;
}

// Pairs with MixerReleaseBusses around a device change. Each sub-mix is created before any is
// routed, since an output may come later in the list.
void MixerResetBusses() {
    AU_ASSERT_AUDIO_THREAD();
    for (CBuss* buss : MixerStateGet().busses)
        buss->Initialize();
    MixerConnectBusses();
}

void MixerReleaseBusses() {
    AU_ASSERT_AUDIO_THREAD();
    for (CBuss* buss : MixerStateGet().busses)
        buss->Release();
}

// The fade time comes before the values here but last in SetDsp.
int MixerBussEnableDsp(Token64 buss, const char16_t* dspName, float seconds, const float* values, unsigned count) {
    CBuss* found = MixerFindBuss(buss);
    return found && found->SetDsp(dspName, values, count, seconds) ? 1 : 0;
}

int MixerBussDisableDsp(Token64 buss, const char16_t* dspName) {
    CBuss* found = MixerFindBuss(buss);
    return found && found->RemoveDsp(dspName) ? 1 : 0;
}

int MixerBussSetDspParam(Token64 buss, const char16_t* dspName, const char16_t* paramName, float value, float seconds) {
    CBuss* found = MixerFindBuss(buss);
    return found && found->SetDspParam(dspName, paramName, value, seconds) ? 1 : 0;
}
