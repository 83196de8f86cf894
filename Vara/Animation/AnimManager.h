#pragma once
// The animation manager: the module object (property slot 14) that loads the
// animation pack once, hands its fallbacks and inverse-kinematics
// configuration to the model runtime, builds one machine per machine of the
// pack, and answers which machine drives a model, which sequence data
// belongs to a (sequence, animation) pair and which content record of type
// 242 belongs to a file name or file id.
//
// The pack comes from the archive: a pack that does not open, or a machine
// that holds an action without data or of an unknown kind, is refused with
// a log line, and the models it would drive get no machine (they stand
// still). A model entry whose machine index is out of range gets no machine
// either; a chain group with a ray-cast chain that lacks its ray-cast data
// is not handed to the model runtime.
//
// The manager is used on its context's thread. The content dictionary is
// one per process: filled once under a lock and published by an atomic flag,
// after which lookups read it without the lock.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Animation/AnimMachine.h"

class IPackFile;

constexpr unsigned PROP_SLOT_ANIM_MANAGER = 14;
constexpr uint32_t ANIM_CONTENT_TYPE = 242;
// Byte offset of the name text slot inside a content record of that type.
constexpr uint32_t ANIM_CONTENT_NAME_OFFSET = 32;
constexpr unsigned ANIM_MODEL_NAME_CHARS = 260;

class CAnimManager {
public:
    CAnimManager() = default;
    CAnimManager(const CAnimManager&) = delete;
    CAnimManager& operator=(const CAnimManager&) = delete;
    ~CAnimManager() { Unload(); }

    // Opens the pack from the archive (250370 in a client context, else
    // 250369) and builds everything; true at once when loaded. False when a
    // chunk is missing or the pack was refused.
    bool Load();
    // The same from a pack file the caller opened (a reference is taken).
    bool LoadFrom(IPackFile* pack, bool client);
    void Unload();
    bool IsLoaded() const { return m_packFile != nullptr; }

    // The machine of the model (its wide file name); machine 0 for a model
    // the pack does not list; null without machines or when the model's
    // machine was refused.
    const CAnimMachine* FindMachine(const char16_t* modelName) const;
    const void* FindContentByPath(const void** out, const char16_t* path) const;
    const void* FindContentByFileId(const void** out, uint32_t fileId) const;
    const PackAnimSequenceDataV0* FindSequenceData(uint32_t sequenceLow, uint32_t sequenceHigh,
                                                   uint32_t animationLow, uint32_t animationHigh) const;
    const PackAnimSequenceDataV0* FindSequenceData(Token64 sequence, Token64 animation) const {
        return FindSequenceData(sequence.Low(), sequence.High(), animation.Low(), animation.High());
    }

    // Builds the machines and the model dictionary from a "mach" chunk
    // (tests and the fuzz target call it directly). Returns the number of
    // machines refused.
    unsigned BuildMachines(const PackAnimMachinesV0* pack);
    unsigned MachineCount() const { return m_machines.Count(); }
    const CAnimMachine* Machine(unsigned index) const { return m_machines[index]; }

private:
    void DestroyMachines();

    TArray<CAnimMachine*> m_machines{64};  // null for a refused machine
    TDictionary<const char16_t*, const CAnimMachine*, AnimNameKey> m_models;
    TArray<char16_t> m_modelNames;  // the dictionary's keys, normalised
    const PackAnimMachinesV0* m_packMachines = nullptr;
    const PackAnimSequencesV0* m_packSequences = nullptr;
    IPackFile* m_packFile = nullptr;
};

// The calling thread's manager; null when the thread has no property context.
CAnimManager* AnimManagerGet();
// Registers the manager's creator and destroyer for slot 14.
void AnimManagerStartup();

// The model name as the dictionary keys it: the art root stripped, '/'
// turned into '\', the first letter of every path part upper case and the
// other ASCII letters lower case. chars must be at least 260.
void AnimMachineNormalizeModelName(const char16_t* name, char16_t* out, unsigned chars);

// Hands the configuration to the model runtime; returns the number of chain
// groups refused (a ray-cast chain without ray-cast data).
unsigned AnimHandIkConfig(const PackAnimConfigV0* config);

// The content records of type 242 come from the content context; tests give
// a source of their own. The source is asked for records in order (cursor
// from 0; null after the last) and their names.
struct AnimContentSource {
    const void* (*next)(uint32_t* cursor);
    const char16_t* (*name)(const void* record);
};
void AnimContentSetSource(const AnimContentSource* source);  // null: the content context
// Fills the dictionary once (every Load does this).
void AnimContentDictionaryFill();
// Forgets the dictionary and clears the once flag (tests; no lookups may run).
void AnimContentDictionaryReset();
const void* AnimContentFind(const char16_t* name);
