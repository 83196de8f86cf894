/*
 * Opens a packed scene of any known version, brings it to the current layout and finds records in
 * it by name. Two tables describe the upgrades: FILTERS holds the complete steps, OPEN_FILTERS
 * only those that move fields. CinSceneOpen checks the file against the first, converts with the
 * second, then renumbers types in one pass from the stored version. The scene lies in a locked
 * chunk of the pack, so it may be used only until CinSceneClose is called.
 */
#include "Engine/Cinema/CinSceneFormat.h"

#include <array>
#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Handle.h"
#include "Engine/Cinema/CinSceneSchemas.h"
#include "Engine/Cinema/CinSceneWalk.h"
#include "Services/TempHeap/TempHeap.h"

using namespace cinschema;

// Each struct is paired with the latest schema of its own record, which can be older than the
// scene's: CinPropertyData goes with PROPERTY_V12 while the root is SCENE_V35. Change a struct and
// its schema together.
PACK_SCHEMA_CHECK(CinCurveKeyData, CURVE_KEY);
PACK_SCHEMA_CHECK(CinFlagKeyData, FLAG_KEY);
PACK_SCHEMA_CHECK(CinTriggerKeyData, TRIGGER_KEY);
PACK_SCHEMA_CHECK(CinPropertyData, PROPERTY_V12);
PACK_SCHEMA_CHECK(CinTrackData, TRACK_V12);
PACK_SCHEMA_CHECK(CinTrackGroupData, GROUP_V12);
PACK_SCHEMA_CHECK(CinSequenceData, SEQUENCE_V24);
PACK_SCHEMA_CHECK(CinColorDefData, COLOR_V12);
PACK_SCHEMA_CHECK(CinAmbientLightData, AMBIENT_V12);
PACK_SCHEMA_CHECK(CinFileNameRefData, FILE_NAME_REF);
PACK_SCHEMA_CHECK(CinScriptData, SCRIPT);
PACK_SCHEMA_CHECK(CinTextEntryData, TEXT_ENTRY);
PACK_SCHEMA_CHECK(CinTextResourceData, TEXT_V30);
PACK_SCHEMA_CHECK(CinSpeciesResourceData, SPECIES_V35);
PACK_SCHEMA_CHECK(CinResourceData, RESOURCE_V35);
PACK_SCHEMA_CHECK(CinSceneData, SCENE_V35);

// Every older layout keeps the 32-bit size it declares.
#define CIN_SIZE_CHECK(schema)                                                                         \
    static_assert(PackStructSize(schema, 4) == PackSchemaEnd(schema).arrayCount, #schema)
// The declared size sits in the arrayCount of the schema's end entry, so an edit to an old field
// list that changes its size stops the build.
CIN_SIZE_CHECK(PROPERTY_V0);
CIN_SIZE_CHECK(TRACK_V0);
CIN_SIZE_CHECK(GROUP_V0);
CIN_SIZE_CHECK(SEQUENCE_V0);
CIN_SIZE_CHECK(SEQUENCE_V6);
CIN_SIZE_CHECK(SEQUENCE_V12);
CIN_SIZE_CHECK(SEQUENCE_V13);
CIN_SIZE_CHECK(SEQUENCE_V15);
CIN_SIZE_CHECK(SEQUENCE_V23);
CIN_SIZE_CHECK(COLOR_V0);
CIN_SIZE_CHECK(AMBIENT_V0);
CIN_SIZE_CHECK(TEXT_V0);
CIN_SIZE_CHECK(TEXT_V4);
CIN_SIZE_CHECK(TEXT_V14);
CIN_SIZE_CHECK(TEXT_V29);
CIN_SIZE_CHECK(SPECIES_V34);
CIN_SIZE_CHECK(RESOURCE_V0);
CIN_SIZE_CHECK(RESOURCE_V1);
CIN_SIZE_CHECK(RESOURCE_V4);
CIN_SIZE_CHECK(RESOURCE_V8);
CIN_SIZE_CHECK(RESOURCE_V9);
CIN_SIZE_CHECK(RESOURCE_V12);
CIN_SIZE_CHECK(RESOURCE_V14);
CIN_SIZE_CHECK(RESOURCE_V29);
CIN_SIZE_CHECK(RESOURCE_V34);
CIN_SIZE_CHECK(SCENE_V0);
CIN_SIZE_CHECK(SCENE_V1);
CIN_SIZE_CHECK(SCENE_V2);
CIN_SIZE_CHECK(SCENE_V4);
CIN_SIZE_CHECK(SCENE_V6);
CIN_SIZE_CHECK(SCENE_V8);
CIN_SIZE_CHECK(SCENE_V9);
CIN_SIZE_CHECK(SCENE_V12);
CIN_SIZE_CHECK(SCENE_V13);
CIN_SIZE_CHECK(SCENE_V14);
CIN_SIZE_CHECK(SCENE_V15);
CIN_SIZE_CHECK(SCENE_V21);
CIN_SIZE_CHECK(SCENE_V23);
CIN_SIZE_CHECK(SCENE_V24);
CIN_SIZE_CHECK(SCENE_V29);
CIN_SIZE_CHECK(SCENE_V30);
CIN_SIZE_CHECK(SCENE_V34);
#undef CIN_SIZE_CHECK

namespace {

// A step that only renumbers stored types: it edits the new data where it
// lies.
template <unsigned V>
void RenumberInto(void*, const void*, void* newData, CTempHeap*) {
    (void)CinSceneRenumber(ROOTS[V], newData, CinSceneRulesInto(V), false);
}

// Sequences are paired by position, up to the shorter array. Both schemas are passed along because
// a field of the same name can differ in place and kind between the two versions.
void CopySequenceStrings(const PackFieldDef* oldRoot, const void* oldData, const PackFieldDef* newRoot,
                         void* newData, CTempHeap* heap, bool withMap) {
    const CinWalkArray from = CinWalkArrayOf(oldRoot, oldData, "sequence");
    const CinWalkArray to = CinWalkArrayOf(newRoot, newData, "sequence");
    for (uint32_t i = 0; i < from.count && i < to.count; ++i) {
        CinWalkCopyString(from.schema, from.Element(i), to.schema, to.Element(i), "environmentMap", heap);
        if (withMap)
            CinWalkCopyString(from.schema, from.Element(i), to.schema, to.Element(i), "map", heap);
    }
}

// Into 6: the environment map changed its kind; it and the map are copied
// from the old record.
void UpgradeV6(void*, const void* oldData, void* newData, CTempHeap* heap) {
    // The old data must be read with the root before the step and the new data with the root after
    // it, hence 5 and 6.
    CopySequenceStrings(ROOTS[5], oldData, ROOTS[6], newData, heap, true);
}

// Into 12: the environment map becomes a file-id field, which the
// conversion by field name does not fill from a path; the types move too.
void MoveV12(void*, const void* oldData, void* newData, CTempHeap* heap) {
    CopySequenceStrings(ROOTS[11], oldData, ROOTS[12], newData, heap, false);
}

// The move is a function of its own so that opening can use it without the renumbering. Otherwise
// types would be renumbered here and again by the pass at the end of CinSceneOpen.
void UpgradeV12(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    MoveV12(context, oldData, newData, heap);
    (void)CinSceneRenumber(ROOTS[12], newData, CinSceneRulesInto(12), false);
}

// Into 13: the environment map's path moves out of the file-id field.
void UpgradeV13(void*, const void* oldData, void* newData, CTempHeap* heap) {
    CopySequenceStrings(ROOTS[12], oldData, ROOTS[13], newData, heap, false);
}

// A scene whose resources record is not found gives an empty array, so the caller's loop does
// nothing.
CinWalkArray Texts(const PackFieldDef* root, const void* scene) {
    const PackFieldDef* schema = nullptr;
    const uint8_t* resources = CinWalkInline(root, scene, "resources", &schema);
    return resources ? CinWalkArrayOf(schema, resources, "textResource") : CinWalkArray{};
}

// Into 30: each text's index is its old id.
void UpgradeV30(void*, const void* oldData, void* newData, CTempHeap*) {
    const CinWalkArray from = Texts(ROOTS[29], oldData);
    const CinWalkArray to = Texts(ROOTS[30], newData);
    // The offsets come from the schemas, not from structs, and hold for each element, so they are
    // looked up once.
    const uint32_t idAt = CinWalkOffset(TEXT_V29, "id");
    const uint32_t indexAt = CinWalkOffset(TEXT_V30, "index");
    // Texts keep their order through the conversion, so element i is the same text on both sides.
    // The four bytes are copied raw because elements are reached as byte pointers.
    for (uint32_t i = 0; i < from.count && i < to.count; ++i)
        std::memcpy(to.Element(i) + indexAt, from.Element(i) + idAt, 4);
}

// The steps that only renumber stored types.
constexpr bool CinSceneRulesOnly(unsigned v) {
    // Keep this list in step with the RenumberInto cases of FilterOf. A version named here is
    // marked as in place, so its filter must not read the old record.
    switch (v) {
    case 1: case 3: case 4: case 5: case 7: case 9: case 10: case 11: case 16: case 17: case 18: case 19:
    case 20: case 22: case 24: case 25: case 26: case 27: case 28: case 31: case 32: case 33: case 34: case 36:
        return true;
    default:
        return false;
    }
}

// The filter is not told which version it runs for, so the number is built in through the template
// argument. Null, as for 2, 8 or 14, means the version has no step beyond the conversion by field
// name.
constexpr PackFilterProc FilterOf(unsigned v) {
    switch (v) {
    case 1: return &RenumberInto<1>;
    case 3: return &RenumberInto<3>;
    case 4: return &RenumberInto<4>;
    case 5: return &RenumberInto<5>;
    case 6: return &UpgradeV6;
    case 7: return &RenumberInto<7>;
    case 9: return &RenumberInto<9>;
    case 10: return &RenumberInto<10>;
    case 11: return &RenumberInto<11>;
    case 12: return &UpgradeV12;
    case 13: return &UpgradeV13;
    case 16: return &RenumberInto<16>;
    case 17: return &RenumberInto<17>;
    case 18: return &RenumberInto<18>;
    case 19: return &RenumberInto<19>;
    case 20: return &RenumberInto<20>;
    case 22: return &RenumberInto<22>;
    case 24: return &RenumberInto<24>;
    case 25: return &RenumberInto<25>;
    case 26: return &RenumberInto<26>;
    case 27: return &RenumberInto<27>;
    case 28: return &RenumberInto<28>;
    case 30: return &UpgradeV30;
    case 31: return &RenumberInto<31>;
    case 32: return &RenumberInto<32>;
    case 33: return &RenumberInto<33>;
    case 34: return &RenumberInto<34>;
    case 36: return &RenumberInto<36>;
    default: return nullptr;
    }
}

// Renumbering steps read and write only the new data; the steps that move
// fields read the old record. (Asked by number: a constant expression may
// not compare the filter addresses in every build.)
constexpr bool InPlace(unsigned v) { return CinSceneRulesOnly(v); }

template <size_t... V>
constexpr auto MakeVersions(std::index_sequence<V...>) {
    // The index in the table is the version number. The last field marks steps that work in place:
    // version 3 gets 1, while 6 and 12 get 0 because they copy from the old record.
    return std::array<PackVersion, sizeof...(V)>{
        PackVersion{ROOTS[V], FilterOf(V), 0, InPlace(V) ? 1u : 0u}...};
}
// FILTERS keeps a pointer into this array, so it has to be a lasting object and not a temporary.
constexpr auto VERSIONS = MakeVersions(std::make_index_sequence<CIN_SCENE_VERSIONS>());
constexpr PackFilter FILTERS[] = {{CIN_CHUNK_SCENE, CIN_SCENE_VERSIONS, VERSIONS.data()}};

// Opening takes the steps that move fields one by one, and leaves the
// renumbering to one walk at the end: renumbering changes nothing but type
// values, which the conversions carry unchanged, so the steps compose.
constexpr PackFilterProc MoveOf(unsigned v) {
    // Version 12 uses MoveV12 here where FilterOf has UpgradeV12; 6, 13 and 30 renumber nothing
    // and serve both tables.
    switch (v) {
    case 6: return &UpgradeV6;
    case 12: return &MoveV12;
    case 13: return &UpgradeV13;
    case 30: return &UpgradeV30;
    default: return nullptr;
    }
}
template <size_t... V>
constexpr auto MakeOpenVersions(std::index_sequence<V...>) {
    // No step left here works in place, so the flag is 0 throughout. A file stored at version 11
    // passes MoveV12, UpgradeV13 and UpgradeV30, and its types are renumbered afterwards.
    return std::array<PackVersion, sizeof...(V)>{PackVersion{ROOTS[V], MoveOf(V), 0, 0}...};
}
constexpr auto OPEN_VERSIONS = MakeOpenVersions(std::make_index_sequence<CIN_SCENE_VERSIONS>());
constexpr PackFilter OPEN_FILTERS[] = {{CIN_CHUNK_SCENE, CIN_SCENE_VERSIONS, OPEN_VERSIONS.data()}};

// Sorted by the name read as an unsigned 64-bit number.
template <class T>
const T* FindByName(const T* records, uint32_t count, uint64_t name) {
    if (!records)
        return nullptr;
    // Narrows to the first record whose name is not below the one sought, so duplicates give the
    // first. For names 10, 20, 20, 30 and a search for 20, high falls to 2 and then 1, low rises
    // to 1, and record 1 is returned.
    uint32_t low = 0, high = count;
    while (low < high) {
        // Written this way, the midpoint cannot overflow as low + high could.
        const uint32_t mid = low + (high - low) / 2;
        if (records[mid].name < name)
            low = mid + 1;
        else
            high = mid;
    }
    // When the name is above all records low equals count, so the bound is tested before the
    // record is read.
    return low < count && records[low].name == name ? &records[low] : nullptr;
}

}  // namespace

const PackFieldDef* CinSceneSchema(unsigned version) {
    return version < CIN_SCENE_VERSIONS ? ROOTS[version] : nullptr;
}

// These are the complete steps, renumbering included, so a caller that filters with them needs no
// pass afterwards.
const PackFilter* CinSceneFilters() { return FILTERS; }

// On success the caller receives the pack's reference along with the scene and must give it back
// through CinSceneClose. On failure outPack stays null and TRef drops the pack.
const CinSceneData* CinSceneOpen(uint32_t bytes, const void* data, IPackFile** outPack) {
    *outPack = nullptr;
    DATA_CHECK(PackFileGetType(bytes, data) == CIN_FILE_TYPE, nullptr, "cinema: not a scene file");
    TRef<IPackFile> pack = TRef<IPackFile>::Adopt(PackFileCreate(0, bytes, data));
    DATA_CHECK(pack, nullptr, "cinema: the scene file is damaged");
    if (!DATA_CHECK_OK(pack->CanFilter(1, FILTERS), "cinema: the scene is newer than the program"))
        return nullptr;
    // Must be read before Filter converts the chunk, since the renumbering starts from the version
    // the file was written in.
    const int stored = pack->GetChunkVersion(CIN_CHUNK_SCENE);
    pack->Filter(1, OPEN_FILTERS, nullptr);
    uint32_t size = 0;
    auto* scene = static_cast<CinSceneData*>(pack->LockChunk(CIN_CHUNK_SCENE, CIN_SCENE_VERSION, &size));
    // A negative version and one already current are both skipped. The types are edited directly
    // in the locked chunk.
    if (scene && stored >= 0 && stored < int(CIN_SCENE_VERSION))
        CinSceneRenumberSince(scene, unsigned(stored));
    // Callers can count on at least one sequence in a scene they receive.
    if (!DATA_CHECK_OK(scene && size >= sizeof(CinSceneData), "cinema: the file holds no scene") ||
        !DATA_CHECK_OK(scene->sequenceCount && scene->sequence, "cinema: the scene has no sequence")) {
        // The lock is held only if LockChunk gave a scene, and it is released before TRef lets the
        // pack go.
        if (scene)
            pack->UnlockChunk(CIN_CHUNK_SCENE);
        return nullptr;
    }
    *outPack = pack.Detach();
    return scene;
}

// Undoes both holds taken by CinSceneOpen, the lock first and then the reference. Null is
// accepted, so the outPack of a failed open can be passed in.
void CinSceneClose(IPackFile* pack) {
    if (!pack)
        return;
    pack->UnlockChunk(CIN_CHUNK_SCENE);
    pack->Release();
}

// This and the lookups below need their array sorted by name; an unsorted one can miss records
// that are there. The result points into the scene and ends with it.
const CinScriptData* CinSceneFindScript(const CinResourceData& resources, uint64_t name) {
    return FindByName(resources.script, resources.scriptCount, name);
}

const CinFileNameRefData* CinSceneFindFileName(const CinResourceData& resources, uint64_t name) {
    return FindByName(resources.fileNameRef, resources.fileNameRefCount, name);
}

// Searches by name; the index that UpgradeV30 fills plays no part.
const CinTextResourceData* CinSceneFindText(const CinResourceData& resources, uint64_t name) {
    return FindByName(resources.textResource, resources.textResourceCount, name);
}

const CinSpeciesResourceData* CinSceneFindSpecies(const CinResourceData& resources, uint64_t name) {
    return FindByName(resources.speciesResource, resources.speciesResourceCount, name);
}
