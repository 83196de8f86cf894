/*
 * Runs one mixing buss: a device sub-mix with a volume fader and a list of effects whose
 * parameters can ramp over time. SetDsp and its siblings change no effect themselves; they turn
 * names into catalog numbers and post a command, and Advance drains the port, moves the ramps and
 * sends changed values to the device. Initialize must have created the sub-mix before Connect or
 * the adding of an effect can do anything. Release drops the device objects but keeps the effect
 * records, from which a later Initialize rebuilds the units.
 */
#include <cmath>
#include <cstring>
#include <utility>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Dsp/AuDspCatalog.h"

namespace {

constexpr unsigned BUSS_MAX_PARAMS = 32;

enum BussCommand : uint32_t {
    BUSS_CMD_ADD = 0,
    BUSS_CMD_SET_ALL = 1,
    BUSS_CMD_REMOVE = 2,
    BUSS_CMD_REMOVE_ALL = 3,
    BUSS_CMD_SET_ONE = 4,
};

// Travels through the message port as raw bytes, so it must stay free of pointers and of members
// that need a constructor.
struct BussCommandData {
    int32_t type;
    int32_t index;
    float seconds;
    // Keeps the number the caller gave: for 40 values Post copies 32 but leaves 40 here, and
    // ApplyCommands then drops the set.
    uint32_t count;
    float values[BUSS_MAX_PARAMS];
};

float BussClamp(float value, float low, float high) {
    if (!(value >= low))
        return low;  // NaN included
    return value <= high ? value : high;
}

}  // namespace

// A type is listed at most once. AddEffect does not look for an existing entry, so callers ask
// FindEffect first or start from an empty list.
struct CBuss::Effect {
    int type = 0;
    AuDspUnit* unit = nullptr;
    unsigned count = 0;
    AuFade fades[BUSS_MAX_PARAMS];
    // Last value given to the device. NaN differs from every number, so Advance sends each
    // parameter of a new unit once, even one resting at its default.
    float sent[BUSS_MAX_PARAMS];
};

// Neither getter checks its arguments: index must be below the length of the effect list and param
// below that effect's count.
int CBuss::GetEffectType(unsigned index) const { return m_effects[index]->type; }
float CBuss::GetEffectParam(unsigned index, unsigned param) const { return m_effects[index]->fades[param].current; }

CBuss::CBuss(const BussData* data) : m_data(data) { m_fader.SetValue(1.0f); }

CBuss::~CBuss() {
    ClearEffects();
    Release();
    if (m_commands)
        AuMessagePort::Free(m_commands);
}

void CBuss::Initialize() {
    // Again after a device reset: the effects the buss had (its own and those
    // added by command) come back on the new sub-mix where their ramps stood,
    // and the fader keeps its level (the snapshot is not applied again).
    TArray<Effect*> kept(std::move(m_effects));
    // FindEffect below must see just the effects built on the new sub-mix.
    m_effects = TArray<Effect*>();
    for (Effect* effect : kept)
        ReleaseUnit(effect);
    Release();
    char16_t name[16];
    Token64::ToString(name, 16, m_data->name);
    AuChannelGroup* group = nullptr;
    if (AudioDeviceGet()->CreateSubMix(name, &group))
        m_group = group;
    if (m_group) {
        // A fader at rest reports no change, so Advance would not pass this level to the new group
        // by itself.
        AudioDeviceGet()->SetVolume(m_group, m_fader.current);
        if (AudioContextAudioThread().GetBussDsp())
            AddOwnEffects();
    }
    // An own effect was just recreated with its data values, and the saved ramps replace those.
    // sent stays NaN, so the next Advance hands the restored values to the new unit.
    for (Effect* old : kept) {
        Effect* effect = FindEffect(old->type);
        if (!effect)
            effect = AddEffect(old->type);
        if (effect)
            for (unsigned i = 0; i < effect->count && i < old->count; ++i)
                effect->fades[i] = old->fades[i];
        MemDelete(old);
    }
}

// Bit 0 asks for the normalizer and bit 1 for the compressor, so flags of 3 give both. Position i
// sets fade i, so each array must follow the catalog's parameter order.
void CBuss::AddOwnEffects() {
    if (m_data->flags & 1) {
        if (Effect* normalize = AddEffect(AU_DSP_NORMALIZE)) {
            const float values[] = {m_data->normalizeFadeTime, m_data->normalizeThreshold, m_data->normalizeMaxAmp};
            for (unsigned i = 0; i < 3; ++i)
                normalize->fades[i].SetValue(values[i]);
        }
    }
    if (m_data->flags & 2) {
        if (Effect* compressor = AddEffect(AU_DSP_COMPRESSOR)) {
            const float values[] = {m_data->compressorThreshold, m_data->compressorAttack, m_data->compressorRelease,
                                    m_data->compressorGainMakeup};
            for (unsigned i = 0; i < 4; ++i)
                compressor->fades[i].SetValue(values[i]);
        }
    }
}

// Has to follow each Initialize, since the new group is attached nowhere else here. An output
// without a group sends the buss to the master sub-mix, so outputs need their Initialize first.
void CBuss::Connect(CBuss* output) {
    if (!m_group)
        return;
    IAudioDevice* device = AudioDeviceGet();
    AuChannelGroup* parent = output ? output->GetChannelGroup() : nullptr;
    if (!parent)
        device->GetMasterSubMix(&parent);
    if (parent)
        device->AddSubmix(parent, m_group);
}

void CBuss::SetVolumeTarget(float volume, float seconds) { m_fader.Start(volume, seconds); }

CBuss::Effect* CBuss::FindEffect(int type) {
    for (Effect* effect : m_effects)
        if (effect->type == type)
            return effect;
    return nullptr;
}

// Gives null without a sub-mix, for a type with no catalog parameters, or when the device refuses.
CBuss::Effect* CBuss::AddEffect(int type) {
    if (!m_group)
        return nullptr;
    const int count = AuDspCatalogParamCount(type);
    AuDspUnit* unit = nullptr;
    if (count <= 0 || !AudioDeviceGet()->CreateDSP(&unit, type, nullptr, AuDspCatalogTypeName(type), count))
        return nullptr;  // the device reports its own failure
    AudioDeviceGet()->AddDSP(m_group, unit);
    Effect* effect = MemNew<Effect>(MemCategoryGetAudio());
    effect->type = type;
    effect->unit = unit;
    effect->count = static_cast<unsigned>(count) < BUSS_MAX_PARAMS ? static_cast<unsigned>(count) : BUSS_MAX_PARAMS;
    for (unsigned i = 0; i < effect->count; ++i) {
        AuDspParamInfo info;
        AuDspCatalogParamInfo(type, static_cast<int>(i), &info);
        effect->fades[i].SetValue(info.defaultValue);
        effect->sent[i] = std::nanf("");
    }
    m_effects.Add(effect);
    return effect;
}

// Clearing the pointer lets Release and ClearEffects both visit an effect without releasing its
// unit twice.
void CBuss::ReleaseUnit(Effect* effect) {
    if (effect->unit)
        AudioDeviceGet()->Release(effect->unit);
    effect->unit = nullptr;
}

void CBuss::RemoveEffect(int type) {
    for (unsigned i = 0; i < m_effects.Count(); ++i)
        if (m_effects[i]->type == type) {
            ReleaseUnit(m_effects[i]);
            MemDelete(m_effects[i]);
            // The later entries shift down here, so the loop stops instead of going on with this
            // index.
            m_effects.RemoveAt(i);
            return;
        }
}

void CBuss::ClearEffects() {
    for (Effect* effect : m_effects) {
        ReleaseUnit(effect);
        MemDelete(effect);
    }
    m_effects.Clear();
}

void CBuss::Release() {
    // The effects stay listed without their units until Initialize.
    for (Effect* effect : m_effects)
        ReleaseUnit(effect);
    if (m_group)
        AudioDeviceGet()->Release(m_group);
    m_group = nullptr;
}

bool CBuss::Post(uint32_t kind, int type, int index, float seconds, const float* values, unsigned count) {
    BussCommandData command{};
    command.type = type;
    command.index = index;
    command.seconds = seconds;
    command.count = count;
    if (values && count)
        memcpy(command.values, values, sizeof(float) * (count < BUSS_MAX_PARAMS ? count : BUSS_MAX_PARAMS));
    if (!m_commands)
        m_commands = AuMessagePort::Create();
    return m_commands->PushBytes(kind, &command, sizeof(command));
}

// True means the command was queued, not that it will take effect: the number and ranges of the
// values are checked in ApplyCommands.
bool CBuss::SetDsp(const char16_t* dspName, const float* values, unsigned count, float seconds) {
    const int type = AuDspCatalogTypeFromName(dspName);
    return type != AU_DSP_CATALOG_UNKNOWN && Post(BUSS_CMD_SET_ALL, type, 0, seconds, values, count);
}

bool CBuss::RemoveDsp(const char16_t* dspName) {
    const int type = AuDspCatalogTypeFromName(dspName);
    return type != AU_DSP_CATALOG_UNKNOWN && Post(BUSS_CMD_REMOVE, type, 0, 0.0f, nullptr, 0);
}

bool CBuss::SetDspParam(const char16_t* dspName, const char16_t* paramName, float value, float seconds) {
    const int type = AuDspCatalogTypeFromName(dspName);
    const int index = type == AU_DSP_CATALOG_UNKNOWN ? -1 : AuDspCatalogParamIndex(type, paramName);
    return index >= 0 && Post(BUSS_CMD_SET_ONE, type, index, seconds, &value, 1);
}

bool CBuss::RemoveAllDsp() { return Post(BUSS_CMD_REMOVE_ALL, 0, 0, 0.0f, nullptr, 0); }

void CBuss::ApplyCommands() {
    if (!m_commands)
        return;
    uint32_t kind = 0;
    TArray<uint8_t> bytes;
    while (m_commands->Pop(&kind, nullptr, nullptr, &bytes)) {
        if (bytes.Count() < sizeof(BussCommandData))
            continue;
        BussCommandData c;
        memcpy(&c, bytes.Data(), sizeof(c));
        switch (kind) {
        case BUSS_CMD_ADD:
            if (!FindEffect(c.type))
                AddEffect(c.type);
            break;
        case BUSS_CMD_SET_ALL: {
            // A command whose values do not fit the effect is dropped whole
            // (reported once per buss) instead of ending the program.
            const unsigned count = static_cast<unsigned>(AuDspCatalogParamCount(c.type));
            // The whole set is checked before a value is applied, so no effect is left with half
            // of it. A negative catalog count turns into a huge unsigned number and fails the
            // limit, and NaN fails the range test. With ranges of 0 to 1, the set 0.5, 1.2 is
            // refused.
            bool valid = c.count == count && count <= BUSS_MAX_PARAMS;
            for (unsigned i = 0; valid && i < count; ++i) {
                AuDspParamInfo info;
                AuDspCatalogParamInfo(c.type, static_cast<int>(i), &info);
                valid = c.values[i] >= info.min && c.values[i] <= info.max;
            }
            if (!valid) {
                if (!m_reportedBadCommand)
                    AU_LOG("Buss %llx: an effect command with %u values for %s was dropped",
                           static_cast<unsigned long long>(m_data->name.Bits()), c.count,
                           AuDspCatalogTypeName(c.type));
                m_reportedBadCommand = true;
                break;
            }
            Effect* effect = FindEffect(c.type);
            // An effect created by this command goes straight to its values instead of ramping
            // there from the catalog defaults.
            const float seconds = effect ? c.seconds : 0.0f;
            if (!effect && !(effect = AddEffect(c.type)))
                break;
            for (unsigned i = 0; i < effect->count; ++i)
                effect->fades[i].Start(c.values[i], seconds);
            break;
        }
        case BUSS_CMD_REMOVE:
            RemoveEffect(c.type);
            break;
        case BUSS_CMD_REMOVE_ALL:
            ClearEffects();
            break;
        // A single value is clamped, not refused: in a range of 0 to 1, 1.5 becomes 1 and NaN
        // becomes 0. The effect is not created here, so the command does nothing when it is
        // absent.
        case BUSS_CMD_SET_ONE: {
            Effect* effect = FindEffect(c.type);
            AuDspParamInfo info;
            if (effect && c.index >= 0 && static_cast<unsigned>(c.index) < effect->count &&
                AuDspCatalogParamInfo(c.type, c.index, &info))
                effect->fades[c.index].Start(BussClamp(c.values[0], info.min, info.max), c.seconds);
            break;
        }
        default:
            break;
        }
    }
}

void CBuss::Advance() {
    // Commands come first so that a new ramp takes its first step in this same call.
    ApplyCommands();
    m_fader.AdvanceFrame();
    IAudioDevice* device = AudioDeviceGet();
    if (m_group && m_fader.HasChanged())
        device->SetVolume(m_group, m_fader.current);
    for (Effect* effect : m_effects)
        for (unsigned i = 0; i < effect->count; ++i) {
            AuFade& fade = effect->fades[i];
            fade.AdvanceFrame();
            // A ramp at rest costs no device call. After Release there is no unit, and the ramp
            // moves on unsent.
            if (effect->unit && fade.current != effect->sent[i]) {
                effect->sent[i] = fade.current;
                device->SetDspParameter(effect->unit, static_cast<int>(i), fade.current);
            }
        }
}
