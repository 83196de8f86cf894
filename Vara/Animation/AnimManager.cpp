/*
 * Loads an animation pack and answers lookups by model, sequence, content path and file id. Load
 * opens the pack and LoadFrom locks its chunks. In a client context, LoadFrom passes fallbacks and
 * IK data on and has BuildMachines create the machines and the model dictionary. The sequence and
 * machine chunks stay locked until Unload, because the answers and the machines point into them.
 * Content lookups go through a separate process-wide dictionary, which Load and LoadFrom fill even
 * when the pack is refused. Both sides of the model dictionary, keys and queries, pass through
 * AnimMachineNormalizeModelName.
 */
#include "Vara/Animation/AnimManager.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/File3/FileId.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"

namespace {

// Smallest power of two not below value: 0 and 1 give 1, 150 gives 256. The second test stops at
// the top bit, since one more shift would make power 0 and the loop endless.
uint32_t NextPowerOfTwo(uint32_t value) {
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// ---- The content dictionary (one per process) ------------------------------------------

const void* ContextNext(uint32_t* cursor) { return ContentContext()->GetNext(ANIM_CONTENT_TYPE, cursor); }
const char16_t* ContextName(const void* record) {
    return ContentArenaText(ContentLoadSlot<char16_t>(record, ANIM_CONTENT_NAME_OFFSET).Offset());
}
constexpr AnimContentSource CONTEXT_SOURCE = {ContextNext, ContextName};

using ContentDictionary = TDictionary<const char16_t*, const void*, THashKeyI<const char16_t*>>;

// Serialises fill and reset, and covers lookups made before the flag is seen as set.
CCriticalSection s_contentLock;
ContentDictionary* s_content = nullptr;  // written under the lock before the flag
uint32_t s_contentFilled = 0;            // the once flag: set by an exchange after the fill
const AnimContentSource* s_contentSource = &CONTEXT_SOURCE;

// Two paths to one answer: once the flag is seen, the dictionary is read without the lock. The
// acquire load pairs with the exchange in AnimContentDictionaryFill, so a reader that sees 1 also
// sees the finished dictionary.
const void* ContentLookup(const char16_t* name) {
    if (!name)
        return nullptr;
    if (AtomicLoadAcquire(&s_contentFilled)) {
        const void* const* found = s_content->Get(name);
        return found ? *found : nullptr;
    }
    // The flag was still 0, but another thread may finish the fill before this one gets the lock,
    // so s_content is tested again under it.
    CCriticalSectionScope scope(s_contentLock);
    if (!s_content)
        return nullptr;
    const void* const* found = s_content->Get(name);
    return found ? *found : nullptr;
}

// A table name as the dictionary keys it: the art root stripped, '\' separators.
const void* ContentLookupTableName(const char16_t* name) {
    if (!name)
        return nullptr;
    char16_t buffer[ART_ROOT_CHARS];
    buffer[0] = 0;
    ArtRootStripPath(name, ART_ROOT_CHARS, buffer);
    for (char16_t* c = buffer; *c; ++c)
        if (*c == u'/')
            *c = u'\\';
    return ContentLookup(buffer);
}

// ---- The model runtime hand-over -------------------------------------------------------

void HandFallbacks(const PackAnimFallbacksV0* fallbacks) {
    AnimFallbackClear();
    // One array serves every entry, so the pointer given to AnimFallbackSet holds that entry's
    // targets only until the next pass refills it.
    TArray<uint64_t> targets;
    for (unsigned i = 0; i < fallbacks->fallbackCount; ++i) {
        const PackAnimFallbackV0& fallback = fallbacks->fallbacks[i];
        targets.SetCount(fallback.targetAnimCount);
        for (unsigned k = 0; k < fallback.targetAnimCount; ++k)
            targets[k] = fallback.targetAnims[k].Bits();
        AnimFallbackSet(targets.Data(), targets.Count(), fallback.sourceAnim.Bits());
    }
}

void* CreateManager() { return MemNew<CAnimManager>(MemCategoryGetVaraAnimation()); }
// MemDelete runs the destructor, which unloads the pack and its machines.
void DestroyManager(void* manager) { MemDelete(static_cast<CAnimManager*>(manager)); }

}  // namespace

// Keeps the pointer, not a copy, so the source must outlive its use by a fill. A dictionary that
// is already filled keeps its records until AnimContentDictionaryReset.
void AnimContentSetSource(const AnimContentSource* source) { s_contentSource = source ? source : &CONTEXT_SOURCE; }

// Walks the source twice, first to count the records and then to add them, so that the dictionary
// can be sized up front. Calls after a completed fill return at once.
void AnimContentDictionaryFill() {
    CCriticalSectionScope scope(s_contentLock);
    // A relaxed load is enough here, because the lock already orders this thread after the one
    // that filled the dictionary.
    if (AtomicLoadRelaxed(&s_contentFilled))
        return;
    // A thread without a content context has nothing to fill from yet.
    if (s_contentSource == &CONTEXT_SOURCE && !ContentContext())
        return;
    uint32_t count = 0;
    uint32_t cursor = 0;
    while (s_contentSource->next(&cursor))
        ++count;
    // Room for half as many again as the records: 100 records give 150, rounded up to 256. An
    // empty source gives 1, which the minimum raises to 8.
    const uint32_t capacity = NextPowerOfTwo(count * 3 / 2);
    auto* dictionary = MemNew<ContentDictionary>(MemCategoryGetVaraAnimation(), capacity < 8 ? 8u : capacity);
    // The second walk must start from the first record again; the counting walk left the cursor at
    // the end.
    cursor = 0;
    while (const void* record = s_contentSource->next(&cursor)) {
        // A later record of the same name replaces the earlier.
        if (const char16_t* name = s_contentSource->name(record))
            dictionary->Add(name, record);
    }
    // The pointer is stored before the flag is raised. In the other order a lookup could see the
    // flag and read a null s_content without the lock.
    s_content = dictionary;
    AtomicExchange(&s_contentFilled, 1u);
}

// The lock does not hold back a lookup that has already seen the flag, which is why none may run
// during the reset.
void AnimContentDictionaryReset() {
    CCriticalSectionScope scope(s_contentLock);
    if (s_content)
        MemDelete(s_content);
    s_content = nullptr;
    AtomicExchange(&s_contentFilled, 0u);
}

const void* AnimContentFind(const char16_t* name) { return ContentLookup(name); }

// ---- Names -----------------------------------------------------------------------------

void AnimMachineNormalizeModelName(const char16_t* name, char16_t* out, unsigned chars) {
    ASSERTMSG(chars >= ANIM_MODEL_NAME_CHARS, "chars >= MAX_PATH");
    out[0] = 0;
    ArtRootStripPath(name, chars, out);
    bool wordStart = true;
    for (char16_t* c = out; *c; ++c) {
        if (*c == u'/') {
            *c = u'\\';
            wordStart = true;
            continue;
        }
        if (wordStart && *c >= u'a' && *c <= u'z')
            *c = static_cast<char16_t>(*c - (u'a' - u'A'));
        else if (!wordStart && *c >= u'A' && *c <= u'Z')
            *c = static_cast<char16_t>(*c + (u'a' - u'A'));
        // Whatever character opens a part uses up the capital, so a part that starts with a digit,
        // such as "2Bear", becomes "2bear".
        wordStart = false;
    }
}

// ---- The IK configuration --------------------------------------------------------------

unsigned AnimHandIkConfig(const PackAnimConfigV0* config) {
    AimIkDefinitionsClear();
    IkChainSetDefinitionsClear();
    TArray<uint64_t> tokens;
    TArray<float> angles;
    TArray<float> weights;
    TArray<uint64_t> targets;
    for (unsigned i = 0; i < config->aimIKConfigCount; ++i) {
        const PackAnimAimIKConfigV0& pack = config->aimIKConfigs[i];
        // The three arrays run in parallel: index k is the same bone in each. They are reused for
        // the next entry, so the definition's pointers describe this entry only until then.
        tokens.SetCount(pack.boneCount);
        angles.SetCount(pack.boneCount);
        weights.SetCount(pack.boneCount);
        for (unsigned k = 0; k < pack.boneCount; ++k) {
            tokens[k] = pack.bones[k].boneToken.Bits();
            angles[k] = pack.bones[k].clampAngle;
            weights[k] = pack.bones[k].weight;
        }
        targets.SetCount(pack.targetCount);
        for (unsigned k = 0; k < pack.targetCount; ++k)
            targets[k] = pack.targets[k].Bits();
        ModelAimIkDefinition definition;
        definition.forwardFrom = pack.boneEye.Bits();
        definition.forwardTo = pack.boneSight.Bits();
        definition.pivot = pack.endEffector.Bits();
        definition.flags = pack.flags & 7u;
        definition.chainBoneCount = pack.boneCount;
        definition.chainBones = tokens.Data();
        definition.maxAngles = angles.Data();
        definition.weights = weights.Data();
        definition.extraCount = pack.targetCount;
        definition.extraTokens = targets.Data();
        AimIkDefinitionAdd(pack.name.Bits(), definition);
    }
    unsigned refused = 0;
    TArray<ModelIkChainDefinition> chains;
    TArray<uint64_t> bones;
    for (unsigned g = 0; g < config->chainGroupCount; ++g) {
        const PackAnimIKChainGroupV0& group = config->chainGroups[g];
        // The first pass over the group checks its chains and adds up their bones. It goes on
        // after a bad chain, so each one is checked, yet the group counts as refused once.
        uint32_t boneTotal = 0;
        bool ok = true;
        for (unsigned c = 0; c < group.chainCount; ++c) {
            const PackAnimIKChainV0& chain = group.chains[c];
            boneTotal += chain.boneCount;
            if (!DATA_CHECK_OK(chain.targetMode != ANIM_IK_TARGET_RAYCAST || chain.targetRaycastInfo,
                               "animation pack: ray-cast chain %u of group %u has no ray-cast data", c, g))
                ok = false;
        }
        if (!ok) {
            ++refused;
            continue;
        }
        // Sized once for the whole group, because the chains keep pointers into this array and
        // growing it later could move them. With chains of 3 and 2 bones it holds 5: the first
        // chain starts at 0, the second at 3.
        bones.SetCount(boneTotal);
        chains.SetCount(group.chainCount);
        uint32_t at = 0;
        for (unsigned c = 0; c < group.chainCount; ++c) {
            const PackAnimIKChainV0& pack = group.chains[c];
            ModelIkChainDefinition& chain = chains[c];
            // The element may still hold a chain of the previous group. Without the reset, a chain
            // that is not ray-cast would inherit that chain's probe target, flags and direction.
            chain = ModelIkChainDefinition{};
            chain.name = pack.name.Bits();
            chain.stiffness = Coord3f{pack.smoothWeight[0], pack.smoothWeight[1], pack.smoothWeight[2]};
            chain.hyperExtensionStart = pack.hyperExtensionStart;
            chain.hyperExtensionScale = pack.hyperExtensionScale;
            chain.chainType = pack.chainType ? MODEL_IK_CHAIN_CCD : MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED;
            // Chains with another target mode keep the default target fields. The ray-cast pointer
            // can be read here because the first pass refused groups where it is null.
            if (pack.targetMode == ANIM_IK_TARGET_RAYCAST) {
                chain.targetKind = MODEL_IK_TARGET_PROBE;
                chain.flags = pack.targetRaycastInfo->flags & 1u;
                chain.direction = Coord3f{pack.targetRaycastInfo->direction[0], pack.targetRaycastInfo->direction[1],
                                          pack.targetRaycastInfo->direction[2]};
            }
            for (unsigned k = 0; k < pack.boneCount; ++k)
                bones[at + k] = pack.bones[k].Bits();
            chain.boneCount = pack.boneCount;
            chain.bones = bones.Data() + at;
            at += pack.boneCount;
        }
        ModelIkChainSetDefinition set;
        set.chainCount = chains.Count();
        set.chains = chains.Data();
        IkChainSetDefinitionAdd(group.name.Bits(), set);
    }
    return refused;
}

// ---- The manager -----------------------------------------------------------------------

CAnimManager* AnimManagerGet() {
    PropContext* context = PropContextGet();
    return context ? static_cast<CAnimManager*>(context->slots[PROP_SLOT_ANIM_MANAGER]) : nullptr;
}

void AnimManagerStartup() {
    PropRegisterCreator(PROP_SLOT_ANIM_MANAGER, CreateManager);
    PropRegisterDestroyer(PROP_SLOT_ANIM_MANAGER, DestroyManager);
}

// Picks the file by context, opens it and leaves the rest to LoadFrom. On failure nothing is kept,
// so a later call tries again.
bool CAnimManager::Load() {
    if (m_packFile)
        return true;
    const bool client = PropContextIsClient();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(client ? ANIM_PACK_FILE_CLIENT : ANIM_PACK_FILE_OTHER, 0, name);
    uint32_t type = 0;
    IPackFile* pack = PackFileLoad(name, PACKFILE_CREATE_READ_ONLY, &type, 1, MemCategoryGetVaraAnimation());
    if (!pack) {
        LogPrintfA(LOG_ERROR, "animation pack: file %u does not open; characters stand still",
                   client ? ANIM_PACK_FILE_CLIENT : ANIM_PACK_FILE_OTHER);
        // Content lookups do not depend on the pack, so they are made ready even without one.
        AnimContentDictionaryFill();
        return false;
    }
    const bool ok = LoadFrom(pack, client);
    // Drops only the reference from opening. LoadFrom took its own if it accepted the pack, and
    // that one keeps the pack alive until Unload.
    pack->Release();
    return ok;
}

// A missing chunk makes the result false but does not stop the load: the remaining chunks are
// still used. Outside a client context only the sequences are read.
bool CAnimManager::LoadFrom(IPackFile* pack, bool client) {
    if (m_packFile)
        return true;
    ASSERTMSG(!m_packSequences, "!m_packSequences");
    constexpr unsigned FILTERS = sizeof ANIM_PACK_FILTERS / sizeof ANIM_PACK_FILTERS[0];
    // Asked before the reference is taken or a member is set, so a refused pack leaves the manager
    // unloaded.
    if (!pack->CanFilter(FILTERS, ANIM_PACK_FILTERS)) {
        LogPrintfA(LOG_ERROR, "animation pack: a chunk is newer than this program; characters stand still");
        AnimContentDictionaryFill();
        return false;
    }
    pack->AddRef();
    m_packFile = pack;
    pack->Filter(FILTERS, ANIM_PACK_FILTERS, nullptr);
    uint32_t bytes = 0;
    m_packSequences = static_cast<const PackAnimSequencesV0*>(pack->LockChunk(ANIM_CHUNK_SEQUENCES, 0, &bytes));
    bool ok = m_packSequences != nullptr;
    if (client) {
        if (const auto* fallbacks =
                static_cast<const PackAnimFallbacksV0*>(pack->LockChunk(ANIM_CHUNK_FALLBACKS, 0, &bytes))) {
            HandFallbacks(fallbacks);
            pack->UnlockChunk(ANIM_CHUNK_FALLBACKS);
        } else {
            ok = false;
        }
        // Left locked, unlike the fallback and configuration chunks, because the machines built
        // from it point into its data.
        m_packMachines = static_cast<const PackAnimMachinesV0*>(pack->LockChunk(ANIM_CHUNK_MACHINES, 0, &bytes));
        if (m_packMachines) {
            if (BuildMachines(m_packMachines))
                ok = false;
        } else {
            ok = false;
        }
        if (const auto* config = static_cast<const PackAnimConfigV0*>(pack->LockChunk(ANIM_CHUNK_CONFIG, 0, &bytes))) {
            if (AnimHandIkConfig(config))
                ok = false;
            pack->UnlockChunk(ANIM_CHUNK_CONFIG);
        } else {
            ok = false;
        }
    }
    AnimContentDictionaryFill();
    return ok;
}

// Refused machines are null entries. The model dictionary points at the machines and into
// m_modelNames, so all three are emptied together.
void CAnimManager::DestroyMachines() {
    for (CAnimMachine* machine : m_machines)
        if (machine)
            MemDelete(machine);
    m_machines.Clear();
    m_models.Clear();
    m_modelNames.Clear();
}

// The machines go first, while the chunk they point into is still locked; then the chunks are
// unlocked, and the file is released last. Clearing the pointers makes a second call harmless and
// allows a new load.
void CAnimManager::Unload() {
    DestroyMachines();
    if (m_packFile) {
        if (m_packSequences)
            m_packFile->UnlockChunk(ANIM_CHUNK_SEQUENCES);
        if (m_packMachines)
            m_packFile->UnlockChunk(ANIM_CHUNK_MACHINES);
        m_packFile->Release();
    }
    m_packFile = nullptr;
    m_packSequences = nullptr;
    m_packMachines = nullptr;
}

// Replaces any machines built before. The result counts refused machines plus models whose machine
// index is out of range; a model that names a refused machine adds nothing.
unsigned CAnimManager::BuildMachines(const PackAnimMachinesV0* pack) {
    DestroyMachines();
    unsigned refused = 0;
    m_machines.SetAlloc(pack->machineCount);
    for (unsigned i = 0; i < pack->machineCount; ++i) {
        auto* machine = MemNew<CAnimMachine>(MemCategoryGetVaraAnimation());
        if (!machine->Build(&pack->machines[i])) {
            LogPrintfA(LOG_ERROR, "animation pack: machine %u refused; its models stand still", i);
            MemDelete(machine);
            machine = nullptr;
            ++refused;
        }
        // A refused machine still takes its place as null, so that positions match the pack's
        // indices. If machine 1 of 3 is refused, a model with index 2 still gets the third
        // machine.
        m_machines.Add(machine);
    }
    // The keys first, so that the dictionary's pointers into them stay put.
    TArray<uint32_t> starts;
    char16_t buffer[ANIM_MODEL_NAME_CHARS];
    char16_t raw[ANIM_MODEL_NAME_CHARS];
    for (unsigned i = 0; i < pack->modelCount; ++i) {
        const PackAnimModelV0& model = pack->models[i];
        PackTextCopy(model.modelFileId, raw, ANIM_MODEL_NAME_CHARS);
        const char16_t* key = FileNameTableRedirectPath(raw);
        AnimMachineNormalizeModelName(key ? key : raw, buffer, ANIM_MODEL_NAME_CHARS);
        // Offsets are noted instead of pointers, because adding characters can move the array.
        // Each key keeps its terminator: after the 12 characters of "Bear\Bear.m2" the next key
        // starts at 13.
        starts.Add(m_modelNames.Count());
        for (const char16_t* c = buffer;; ++c) {
            m_modelNames.Add(*c);
            if (!*c)
                break;
        }
    }
    m_models.Reserve(pack->modelCount);
    for (unsigned i = 0; i < pack->modelCount; ++i) {
        const PackAnimModelV0& model = pack->models[i];
        const CAnimMachine* machine = nullptr;
        // An index equal to the count is already out of range. The model is still added, with a
        // null machine; left out, it would count as unlisted and FindMachine would give it machine
        // 0.
        if (!DATA_CHECK_OK(model.machineIndex < pack->machineCount,
                           "animation pack: model %u names machine %u of %u; it stands still", i,
                           model.machineIndex, pack->machineCount))
            ++refused;
        else
            machine = m_machines[model.machineIndex];
        // A later model of the same key replaces the earlier.
        m_models.Add(m_modelNames.Data() + starts[i], machine);
    }
    return refused;
}

// A listed model gets its own entry, even a null one. A null name or an unlisted model gets
// machine 0, which is itself null if it was refused.
const CAnimMachine* CAnimManager::FindMachine(const char16_t* modelName) const {
    if (modelName) {
        char16_t buffer[ANIM_MODEL_NAME_CHARS];
        AnimMachineNormalizeModelName(modelName, buffer, ANIM_MODEL_NAME_CHARS);
        if (const CAnimMachine* const* found = m_models.Get(buffer))
            return *found;  // null: its machine was refused
    }
    return m_machines.Count() ? m_machines[0] : nullptr;
}

// Tries the path as given, then the name the file name table redirects it to. When out is given it
// receives the same result, null on a miss.
const void* CAnimManager::FindContentByPath(const void** out, const char16_t* path) const {
    const void* record = ContentLookup(path);
    if (!record && path && FileNameTableIsActive()) {
        const char16_t* redirected = FileNameTableRedirectPath(path);
        // A redirect to the same text is skipped; the pointer test comes first and saves the
        // string comparison.
        if (redirected && redirected != path && StrCmp(redirected, path) != 0)
            record = ContentLookupTableName(redirected);
    }
    if (out)
        *out = record;
    return record;
}

const void* CAnimManager::FindContentByFileId(const void** out, uint32_t fileId) const {
    const void* record = nullptr;
    // Id 0 means no file and finds nothing. Other ids are tried under the path made from the id,
    // then under their name in the table.
    if (fileId) {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(fileId, 0, name);
        record = ContentLookup(name);
        if (!record && FileNameTableIsActive())
            record = ContentLookupTableName(FileNameTableLookup(fileId));
    }
    if (out)
        *out = record;
    return record;
}

// Two binary searches, first for the sequence and then for the animation within it. Both arrays
// must be sorted by ascending token bits. The result points into the locked chunk and is valid
// until Unload.
const PackAnimSequenceDataV0* CAnimManager::FindSequenceData(uint32_t sequenceLow, uint32_t sequenceHigh,
                                                            uint32_t animationLow, uint32_t animationHigh) const {
    if (!m_packSequences)
        return nullptr;
    const uint64_t sequence = uint64_t{sequenceHigh} << 32 | sequenceLow;
    const uint64_t animation = uint64_t{animationHigh} << 32 | animationLow;
    unsigned low = 0;
    unsigned high = m_packSequences->sequenceCount;
    // Finds the first entry not below the wanted value. With 10, 20, 30 a search for 20 ends at
    // index 1; a search for 25 ends at index 2, where 30 differs and the answer is null.
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        if (m_packSequences->sequences[mid].sequence.Bits() < sequence)
            low = mid + 1;
        else
            high = mid;
    }
    // A value above every entry leaves low equal to the count, so the range is tested before the
    // entry is read. An empty array ends here too.
    if (low >= m_packSequences->sequenceCount || m_packSequences->sequences[low].sequence.Bits() != sequence)
        return nullptr;
    const PackAnimSequenceV0& entry = m_packSequences->sequences[low];
    low = 0;
    high = entry.animationDataCount;
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        if (entry.animationData[mid].token.Bits() < animation)
            low = mid + 1;
        else
            high = mid;
    }
    if (low >= entry.animationDataCount || entry.animationData[low].token.Bits() != animation)
        return nullptr;
    return &entry.animationData[low];
}
