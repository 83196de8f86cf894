// The character model's animation service over the animation pack.

#include "Vara/Main/MainSkillAnimations.h"

#include <map>
#include <memory>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Vara/Animation/AnimManager.h"

namespace {

// Turns an animation pack's sequence record into the flat step, event, duration and charge tables
// the character model reads, and caches the result by the record's address. Once installed,
// FindInPack looks a sequence up by token and variant and passes it to MainSkillAbilityAnimation,
// which returns the cached entry or builds one. Each entry owns its tables, and data only points
// into them.
struct Converted {
    // What it was built from: a pack loaded anew may reuse the address.
    PackAnimSequenceDataV0 source{};
    std::vector<uint8_t> steps, events;
    std::vector<uint32_t> durations, chargeStages;
    CharClient::AbilityAnimationData data;
};

// The map holds pointers, so the address of an entry's data stays the same while other records are
// added.
std::map<const PackAnimSequenceDataV0*, std::unique_ptr<Converted>>& Cache() {
    static std::map<const PackAnimSequenceDataV0*, std::unique_ptr<Converted>> cache;
    return cache;
}

const CharClient::AbilityAnimationData* FindInPack(uint64_t token, uint64_t variant) {
    const CAnimManager* manager = AnimManagerGet();
    if (!manager || !token)
        return nullptr;
    return MainSkillAbilityAnimation(manager->FindSequenceData(Token64(token), Token64(variant)));
}

}  // namespace

const CharClient::AbilityAnimationData* MainSkillAbilityAnimation(const PackAnimSequenceDataV0* sequence) {
    using namespace CharClient;
    if (!sequence)
        return nullptr;
    std::unique_ptr<Converted>& entry = Cache()[sequence];
    // Compares the table addresses and counts with the copy taken at build time, not the contents
    // of the tables.
    const auto same = [&](const PackAnimSequenceDataV0& a) {
        return a.steps == sequence->steps && a.stepCount == sequence->stepCount && a.triggers == sequence->triggers &&
               a.triggerCount == sequence->triggerCount && a.chargeStages == sequence->chargeStages &&
               a.chargeStageCount == sequence->chargeStageCount;
    };
    if (entry && same(entry->source))
        return &entry->data;
    // This frees any earlier entry for the address, so a pointer returned for it before must not
    // be used after a rebuild.
    entry = std::make_unique<Converted>();
    Converted& c = *entry;
    c.source = *sequence;
    // A step names its duration by a 1-based index into the duration table:
    // the step's own entry, as the reference of its kind (0 the action's,
    // 1 the move's). A step without its record keeps no reference.
    const uint32_t steps = sequence->steps ? sequence->stepCount : 0;
    // The zero fill matters: bytes not written below stay 0, and a duration reference of 0 means
    // none, since real ones start at 1.
    c.steps.assign(size_t{steps} * ABILITY_STEP_BYTES, 0);
    for (uint32_t i = 0; i < steps; ++i) {
        const PackAnimSequenceStepV0& step = sequence->steps[i];
        uint8_t* out = &c.steps[size_t{i} * ABILITY_STEP_BYTES];
        out[0] = step.type;
        out[5] = static_cast<uint8_t>(step.flags);
        const uint32_t* ms = step.type == 0 && step.action ? &step.action->duration
                             : step.type == 1 && step.move ? &step.move->duration
                                                           : nullptr;
        if (!ms)
            continue;
        c.durations.push_back(*ms);
        // The size is read after the push, which makes the index 1-based. For steps of type 0, 2
        // and 1 with their records present, the first stores 1 at byte 9, the second nothing, the
        // third 2 at byte 13.
        BytesStoreLe32(out + (step.type == 0 ? 9 : 13), static_cast<uint32_t>(c.durations.size()));
    }
    const uint32_t triggers = sequence->triggers ? sequence->triggerCount : 0;
    c.events.assign(size_t{triggers} * ABILITY_EVENT_BYTES, 0);
    for (uint32_t i = 0; i < triggers; ++i) {
        uint8_t* out = &c.events[size_t{i} * ABILITY_EVENT_BYTES];
        out[0] = sequence->triggers[i].trigger;
        BytesStoreLe32(out + 1, sequence->triggers[i].time);
        BytesStoreLe32(out + 5, sequence->triggers[i].flags);
    }
    const uint32_t stages = sequence->chargeStages ? sequence->chargeStageCount : 0;
    for (uint32_t i = 0; i < stages; ++i)
        c.chargeStages.push_back(sequence->chargeStages[i].duration);
    // Taken last, because growing a vector can move its storage and leave these pointers dangling.
    c.data = AbilityAnimationData{c.steps.data(),     steps,
                                  c.events.data(),    triggers,
                                  c.durations.data(), static_cast<uint32_t>(c.durations.size()),
                                  c.chargeStages.data(), static_cast<uint32_t>(c.chargeStages.size())};
    return &c.data;
}

void MainSkillAnimationsInstall() { CharClient::CharCliSetAbilityAnimationFinder(FindInPack); }
