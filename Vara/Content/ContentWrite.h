#pragma once
// Writing content packs: the image of one pack's chunk 'Main' with record
// builders over it, and the map-metadata pack. Tools and tests make content
// with these; the loader reads what they write.
//
//   CContentPackBuilder pack(0);
//   pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
//   const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
//   const uint32_t sword = pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, &guid, 0, 17,
//                                                 u"Items.Sword", nullptr);
//   pack.Write(&bytes, 0, nullptr);          // plain; a key enciphers texts and content
//
// The image is public so that tests can damage any field before writing.

#include <cstdint>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/Content/ContentSchema.h"

struct ContentPackNamespaceImage {
    TString<char16_t> name;
    uint32_t domain = 0;
    uint32_t parentIndex = CONTENT_NO_OFFSET;
};

struct ContentPackImage {
    uint32_t flags = 0;
    TArray<PackContentTypeInfo> typeInfos;
    TArray<ContentPackNamespaceImage> namespaces;
    TArray<TString<char16_t>> fileRefs;
    TArray<PackContentIndexEntry> indexEntries;
    TArray<PackContentLocalOffsetFixup> localOffsets;
    TArray<PackContentExternalOffsetFixup> externalOffsets;
    TArray<PackContentFileIndexFixup> fileIndices;
    TArray<PackContentStringIndexFixup> stringIndices;
    TArray<PackContentTrackedReference> trackedReferences;
    TArray<TString<char16_t>> strings;
    TArray<uint8_t> content;
};

class CContentPackBuilder {
public:
    // flags: CONTENT_FLAG_MANGLED_NAMES stores names mangled; the encryption
    // flag is Write's business.
    explicit CContentPackBuilder(uint32_t flags);

    ContentPackImage& Image() { return m_image; }
    const ContentPackImage& Image() const { return m_image; }

    // The shared tables (a set reads the first file's).
    void SetTypeInfo(uint32_t type, uint32_t guidOffset, uint32_t uidOffset, uint32_t dataIdOffset,
                     uint32_t nameOffset);
    // The common record layout (ContentSchema): Guid, uid, data id and names.
    void SetStandardTypeInfo(uint32_t type);
    uint32_t AddNamespace(const char16_t* name, uint32_t domain, uint32_t parentIndex);
    uint32_t AddFileRef(const char16_t* name);

    // A zeroed record of bytes with its type at byte 16; returns its index entry.
    uint32_t AddRecord(uint32_t type, uint32_t bytes, uint32_t namespaceIndex,
                       uint32_t rootIndex = CONTENT_NO_OFFSET);
    // A record in the common layout (any of guid, names may be null).
    uint32_t AddStandardRecord(uint32_t type, uint32_t namespaceIndex, const Guid* guid, uint32_t uid,
                               uint32_t dataId, const char16_t* name, const char16_t* fullName,
                               uint32_t bytes = ContentSchema::RECORD_HEADER_BYTES);
    uint32_t RecordOffset(uint32_t entry) const { return m_image.indexEntries[entry].offset; }
    // Zeroed bytes appended to the content (4-aligned); returns their offset.
    uint32_t AddBytes(uint32_t bytes);

    void SetU32(uint32_t offset, uint32_t value);
    void SetU64(uint32_t offset, uint64_t value);
    void SetGuid(uint32_t offset, const Guid& guid);
    // Slots that loading turns into arena offsets.
    void SetLocalSlot(uint32_t slot, uint32_t targetOffset);
    void SetExternalSlot(uint32_t slot, uint32_t targetFile, uint32_t targetOffset);
    void SetFileRefSlot(uint32_t slot, uint32_t fileRefIndex);
    void SetTextSlot(uint32_t slot, const char16_t* text);
    // The name pair at nameOffset of the record: a name record for each text
    // given (mangled when the pack's names are).
    void SetNames(uint32_t recordOffset, uint32_t nameOffset, const char16_t* name, const char16_t* fullName);
    void AddTrackedReference(uint32_t sourceOffset, uint32_t targetFile, uint32_t targetOffset);

    // A skill palette (ContentSchema's palette layout) with its slot entries
    // and their candidates; skills are content offsets of this pack's records.
    struct PaletteCandidate {
        uint32_t skillOffset;
        uint32_t effect = 0;
        uint32_t mapMode = 2;
        uint32_t minLevel = 0;
        uint32_t profession = 17;
        uint32_t contentRef = 0;
        uint32_t minRank = 0;
        uint32_t stance = 0;
        uint32_t requirementA = 0;
        uint32_t requirementB = 0;
        uint32_t weaponType2 = 24;
        uint32_t weaponType3 = 24;
        uint32_t alternate = 0;
        uint32_t flags = 0;
        // Content offsets of this pack's records (0: none).
        uint32_t predecessorOffset = 0;
        uint32_t traitOffset = 0;
        uint32_t specializationOffset = 0;
    };
    struct PaletteEntry {
        uint32_t profession;  // 0 any
        uint32_t slotValue;   // 25 any
        const PaletteCandidate* candidates;
        uint32_t count;
    };
    uint32_t AddSkillPalette(uint32_t namespaceIndex, const Guid* guid, uint32_t paletteType, uint32_t flags,
                             const PaletteEntry* entries, uint32_t count);

    // Character-appearance records (ContentSchema's layouts). A dye colour
    // with its base colour and one material's shift (five bytes: brightness,
    // contrast, hue, saturation, lightness), found by its data id where one
    // is given; returns its index entry.
    uint32_t AddDyeColor(uint32_t namespaceIndex, const Guid* guid, const char16_t* name, const uint8_t baseRgb[3],
                         const uint8_t shift[5], uint32_t material, uint32_t dataId = 0);
    // Colour entries naming dye colours (record offsets of this pack), with
    // their restriction words (null: none); returns their offset.
    uint32_t AddColorEntries(const uint32_t* dyeColorOffsets, const uint32_t* restrictions, uint32_t count);
    // A dye set (type 124) over colour entries, under the guid when one is
    // given; returns its index entry.
    uint32_t AddDyeSet(uint32_t namespaceIndex, const char16_t* name, uint32_t colorEntries, uint32_t count,
                       const Guid* guid = nullptr);
    // An emblem part definition (type 14) under the guid: the parts, each
    // its id and texture file names; returns its index entry.
    struct EmblemPartImage {
        uint16_t id;
        const char16_t* const* textures;
        uint32_t textureCount;
    };
    uint32_t AddEmblemParts(uint32_t namespaceIndex, const Guid& guid, const EmblemPartImage* parts, uint32_t count);

    struct CreateSlider {
        uint32_t steps;
        float min, max;
        uint32_t target;  // Content::CHAR_CREATE_SLIDER_TARGET_*
        uint64_t morph, boneNegative, bonePositive;
        uint32_t leftLabel = 0, rightLabel = 0;  // text ids
    };
    struct CreateOption {
        uint32_t adjustmentType;
        uint32_t controlType;    // Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_*
        uint32_t controlOffset;  // AddCreateSlider / AddCreateColorPicker / AddCreateDollButtons, 0 none
        uint32_t caption = 0;    // text id
    };
    struct CreateGroup {
        const CreateOption* options;
        uint32_t optionCount;
        const CreateGroup* children;
        uint32_t childCount;
        uint32_t title = 0, tooltip = 0;  // text ids
        uint8_t flags = 0;                // 1 not offered in creation, 2 offered in a limited change
        uint8_t childFlags = 0;           // of the children: 1 framed settings, 2 close-up
        uint16_t icon = 0;
    };
    // A token list entry of the creation configuration.
    struct CreateToken {
        uint64_t token;
        uint32_t sortKey = 0, altSortKey = 0;
        uint8_t value = 0;
        uint32_t flags = 1;
    };
    struct CreatePreset {
        uint32_t id;
        uint64_t texture;
        const char16_t* name;
        float values[2];
        uint32_t word;
    };
    struct CreateCompanion {
        uint32_t type;
        uint32_t number;
        uint32_t recordOffset;
    };
    struct CreateConfig {
        const CreatePreset* presets = nullptr;
        uint32_t presetCount = 0;
        const uint64_t* faces = nullptr;  // tokens
        uint32_t faceCount = 0;
        const uint64_t* hair = nullptr;
        uint32_t hairCount = 0;
        // Entries in full (sort keys, values, flags) take the place of the
        // bare tokens when given.
        const CreateToken* faceEntries = nullptr;
        const CreateToken* hairEntries = nullptr;
        const CreateGroup* groups = nullptr;
        uint32_t groupCount = 0;
        const CreateCompanion* companions = nullptr;
        uint32_t companionCount = 0;
    };
    uint32_t AddCreateSlider(const CreateSlider& slider);
    uint32_t AddCreateColorPicker(uint32_t colorEntries, uint32_t count, uint32_t columns = 0, uint32_t rows = 0);
    uint32_t AddCreateDollButtons(uint32_t columns, uint32_t rows);
    // A character-creation configuration (type 115); returns its index entry.
    uint32_t AddCreateConfig(uint32_t namespaceIndex, const Guid* guid, uint32_t dataId, const char16_t* name,
                             const CreateConfig& config);

    // A dynamic camera definition (type 148, by uid). Blueprint data are
    // 32-bit words (floats by their bits); curve behaviours (kinds 7 and 8)
    // get their curves after their words, and/or conditions (5 and 6) their
    // two children. A modifier's state index past the camera's states names
    // the camera record itself (for tests of damaged records).
    struct CameraCurve {
        uint32_t applicationType, curveType;
        float amplitude, shape, shift, base, rangeStart, rangeEnd, weight;
    };
    struct CameraBlueprint {
        uint32_t type = 0;
        std::vector<uint32_t> words;
        std::vector<CameraCurve> curves;
        std::vector<CameraBlueprint> children;
    };
    struct CameraStateDef {
        uint32_t deactivationDelay = 0, activationTime = 0, orientation = 0;
        std::vector<CameraBlueprint> conditions, behaviors;
        bool hasFinalizer = false;
        uint32_t finalizerType = 0;
    };
    struct CameraModifierDef {
        uint32_t type = 0;
        float dampingRatio = 1, stiffness = 100, mass = 1;
        std::vector<uint32_t> states;
        uint32_t flags = 0;
    };
    struct CameraDef {
        const char16_t* name = u"";
        std::vector<CameraStateDef> states;
        std::vector<CameraModifierDef> modifiers;
        std::vector<CameraBlueprint> behaviors;
        bool hasFinalizer = false;
        uint32_t finalizerType = 0;
        uint32_t orientation = 0;
    };
    uint32_t AddDynamicCamera(uint32_t namespaceIndex, uint32_t uid, const CameraDef& def);
    static uint32_t FloatWord(float value);

    // Appends the pack file (32-bit layout). With a key, texts and content
    // are enciphered under it and the encryption flag is set. (A test may
    // set the flag in the image without a key: the texts stay as given.)
    bool Write(TArray<uint8_t>* out, unsigned keyBytes, const void* key) const;

private:
    uint32_t AddNameRecord(const char16_t* text);

    ContentPackImage m_image;
};

// The map-metadata pack: entries sorted by ascending map id.
bool ContentWriteMapMetadata(const PackMapMetadataMap* maps, unsigned count, TArray<uint8_t>* out);

// The stored form of an enciphered text (a spare unit, the marker, the
// cipher units with the marker for 0), appended to out with its terminator.
void ContentEncipherText(const char16_t* text, unsigned keyBytes, const void* key, TArray<char16_t>* out);
