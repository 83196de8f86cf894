// The content pack writer and its record builders.

#include "Vara/Content/ContentWrite.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Services/Crypt/CptRc4.h"
#include "Vara/Content/ContentTypes.h"

namespace {

// Every text and the content block start the key stream afresh.
class CCipher {
public:
    // The key is derived once here and kept, so the many texts of a pack share that work.
    CCipher(unsigned keyBytes, const void* key) { CryptDeriveRc4Key(keyBytes, key, &m_key); }
    // RC4 advances its state with each byte, so a key object kept between calls would make every
    // text depend on those before it. The data is changed in place and keeps its length.
    void Run(void* data, size_t bytes) {
        CKeyRc4 rc4;
        rc4.SetKey(m_key.Count(), m_key.Data());
        rc4.Process(data, data, bytes);
    }

private:
    TArray<uint8_t> m_key;
};

// Stored text: a spare unit, the marker, then the units with 0 as the
// marker; the marker is the smallest unit the cipher text does not use.
void StoreEnciphered(CCipher* cipher, const char16_t* text, TArray<char16_t>* out) {
    const unsigned length = StrLen(text);
    TArray<uint8_t> bytes;
    // Two bytes a unit, without the terminator. Units are laid out low byte first, so the key
    // stream meets the same bytes on any host.
    bytes.SetCount(length * 2);
    for (unsigned i = 0; i < length; ++i)
        BytesStoreLe16(bytes.Data() + i * 2, text[i]);
    cipher->Run(bytes.Data(), bytes.Count());
    // One bit for each of the 65536 possible units, in 2048 words; this counts on SetCount zeroing
    // new elements. Unit 0x0041 is bit 1 of word 2.
    TArray<uint32_t> used;
    used.SetCount(0x10000 / 32);
    for (unsigned i = 0; i < length; ++i) {
        const uint16_t unit = BytesLoadLe16(bytes.Data() + i * 2);
        used[unit / 32] |= 1u << (unit % 32);
    }
    // The search starts at 1 because 0 is the unit the marker has to replace.
    char16_t marker = 1;
    while (used[marker / 32] & (1u << (marker % 32)))
        ++marker;  // length < 0xFFFF units, so a free one exists
    // Units are appended to out without clearing it, so the caller hands in an empty array to get
    // a single text.
    out->Add(u'~');
    out->Add(marker);
    // Cipher text may contain 0, which would end the string early. Cipher units 1, 0, 3 get the
    // marker 2 and are stored as '~', 2, 1, 2, 3, 0. An empty text becomes '~', 1, 0.
    for (unsigned i = 0; i < length; ++i) {
        const char16_t unit = BytesLoadLe16(bytes.Data() + i * 2);
        out->Add(unit ? unit : marker);
    }
    out->Add(0);
}

template <class T>
uint32_t CountOf(const TArray<T>& array) {
    return array.Count();
}

}  // namespace

// Other flag bits are dropped; Write adds the encrypted flag itself when it has a key. The
// mangling choice is fixed here, so AddNameRecord treats all names of one pack alike.
CContentPackBuilder::CContentPackBuilder(uint32_t flags) { m_image.flags = flags & CONTENT_FLAG_MANGLED_NAMES; }

// The table is indexed by type, so gaps are filled with entries that have no offsets: a first call
// for type 25 makes 26 entries. A second call for a type replaces its entry.
void CContentPackBuilder::SetTypeInfo(uint32_t type, uint32_t guidOffset, uint32_t uidOffset, uint32_t dataIdOffset,
                                      uint32_t nameOffset) {
    while (m_image.typeInfos.Count() <= type)
        m_image.typeInfos.Add(
            PackContentTypeInfo{CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, 0});
    m_image.typeInfos[type] = PackContentTypeInfo{guidOffset, uidOffset, dataIdOffset, nameOffset, 0};
}

// Describes the layout AddStandardRecord writes. That method does not call this one, so the caller
// sets the type info for each type it adds.
void CContentPackBuilder::SetStandardTypeInfo(uint32_t type) {
    SetTypeInfo(type, ContentSchema::RECORD_GUID, ContentSchema::RECORD_UID, ContentSchema::RECORD_DATA_ID,
                ContentSchema::RECORD_NAME);
}

// The result is the index that AddRecord takes as namespaceIndex and that a child namespace takes
// as parentIndex. Neither is checked against the table.
uint32_t CContentPackBuilder::AddNamespace(const char16_t* name, uint32_t domain, uint32_t parentIndex) {
    ContentPackNamespaceImage& space = m_image.namespaces.New();
    space.name = name;
    space.domain = domain;
    space.parentIndex = parentIndex;
    return m_image.namespaces.Count() - 1;
}

uint32_t CContentPackBuilder::AddFileRef(const char16_t* name) { return m_image.fileRefs.Add(TString<char16_t>(name)); }

// Blocks start on multiples of 4: with 10 bytes present the next one begins at 12. Growing the
// content can move its buffer, so the builder passes offsets around and not pointers. Fields a
// caller leaves unwritten count on SetCount zeroing the new bytes.
uint32_t CContentPackBuilder::AddBytes(uint32_t bytes) {
    const uint32_t offset = (m_image.content.Count() + 3) & ~3u;
    m_image.content.SetCount(offset + bytes);
    return offset;
}

// Returns the number of the index entry, not the place in the content; RecordOffset turns it into
// the offset that slots need. The type is kept twice, in the record and in its index entry.
uint32_t CContentPackBuilder::AddRecord(uint32_t type, uint32_t bytes, uint32_t namespaceIndex, uint32_t rootIndex) {
    ASSERT(bytes >= ContentSchema::RECORD_TYPE + 4);
    const uint32_t offset = AddBytes(bytes);
    SetU32(offset + ContentSchema::RECORD_TYPE, type);
    return m_image.indexEntries.Add(PackContentIndexEntry{type, offset, namespaceIndex, rootIndex});
}

// A null guid, name or fullName leaves its field as AddBytes made it. Name records are appended
// behind the record, so its full size has to be reserved first.
uint32_t CContentPackBuilder::AddStandardRecord(uint32_t type, uint32_t namespaceIndex, const Guid* guid,
                                                uint32_t uid, uint32_t dataId, const char16_t* name,
                                                const char16_t* fullName, uint32_t bytes) {
    ASSERT(bytes >= ContentSchema::RECORD_HEADER_BYTES);
    // A record of a type read at fixed offsets has every field of it, so
    // that nothing written after it (its names) reads as its fields.
    const uint32_t whole = std::max(bytes, ContentSchema::ContentFixedRecordBytes(type));
    const uint32_t entry = AddRecord(type, whole, namespaceIndex);
    const uint32_t offset = RecordOffset(entry);
    if (guid)
        SetGuid(offset + ContentSchema::RECORD_GUID, *guid);
    SetU32(offset + ContentSchema::RECORD_UID, uid);
    SetU32(offset + ContentSchema::RECORD_DATA_ID, dataId);
    SetNames(offset, ContentSchema::RECORD_NAME, name, fullName);
    return entry;
}

// Lays out the record, then one table of all entries, then each entry's candidate list. Offsets in
// the arguments are content offsets of records added earlier.
uint32_t CContentPackBuilder::AddSkillPalette(uint32_t namespaceIndex, const Guid* guid, uint32_t paletteType,
                                              uint32_t flags, const PaletteEntry* entries, uint32_t count) {
    using namespace ContentSchema;
    const uint32_t entry = AddStandardRecord(Content::CONTENT_TYPE_SKILL_PALETTE, namespaceIndex, guid, 0, 0,
                                             nullptr, nullptr, PALETTE_RECORD_BYTES);
    const uint32_t palette = RecordOffset(entry);
    SetU32(palette + PALETTE_TYPE, paletteType);
    SetU32(palette + PALETTE_FLAGS, flags);
    SetU32(palette + PALETTE_ENTRY_COUNT, count);
    // An empty palette gets no table and no fix-up for its entries slot.
    if (!count)
        return entry;
    // The table is reserved whole before any candidate list, because entries are found by a fixed
    // stride and the lists are appended behind it.
    const uint32_t table = AddBytes(count * PALETTE_ENTRY_BYTES);
    SetLocalSlot(palette + PALETTE_ENTRIES, table);
    for (uint32_t i = 0; i < count; ++i) {
        const PaletteEntry& e = entries[i];
        const uint32_t at = table + i * PALETTE_ENTRY_BYTES;
        SetU32(at + PALETTE_ENTRY_PROFESSION, e.profession);
        SetU32(at + PALETTE_ENTRY_SLOT, e.slotValue);
        SetU32(at + PALETTE_ENTRY_CANDIDATE_COUNT, e.count);
        if (!e.count)
            continue;
        const uint32_t list = AddBytes(e.count * CANDIDATE_BYTES);
        SetLocalSlot(at + PALETTE_ENTRY_CANDIDATES, list);
        for (uint32_t c = 0; c < e.count; ++c) {
            const PaletteCandidate& k = e.candidates[c];
            const uint32_t cand = list + c * CANDIDATE_BYTES;
            // The skill slot gets a fix-up without a test for 0, unlike the three optional slots
            // below, so every candidate has to name a skill.
            SetLocalSlot(cand + CANDIDATE_SKILL, k.skillOffset);
            // The order here is the record's layout: eleven words in a row from CANDIDATE_EFFECT,
            // so profession, at index 3, lands 12 bytes after effect. Reordering the list changes
            // what is written where.
            const uint32_t values[] = {k.effect,  k.mapMode,      k.minLevel,     k.profession,
                                       k.contentRef, k.minRank,   k.stance,       k.requirementA,
                                       k.requirementB, k.weaponType2, k.weaponType3};
            for (uint32_t v = 0; v < std::size(values); ++v)
                SetU32(cand + CANDIDATE_EFFECT + v * 4, values[v]);
            SetU32(cand + CANDIDATE_ALTERNATE, k.alternate);
            SetU32(cand + CANDIDATE_FLAGS, k.flags);
            // Offset 0 means no record; such a slot gets no fix-up and stays empty.
            const uint32_t slots[][2] = {{CANDIDATE_PREDECESSOR, k.predecessorOffset},
                                         {CANDIDATE_TRAIT, k.traitOffset},
                                         {CANDIDATE_SPECIALIZATION, k.specializationOffset}};
            for (const auto& slot : slots)
                if (slot[1])
                    SetLocalSlot(cand + slot[0], slot[1]);
        }
    }
    return entry;
}

// The four bytes must already have been reserved with AddBytes; a write does not grow the content.
// Bytes go low first, whatever the host.
void CContentPackBuilder::SetU32(uint32_t offset, uint32_t value) {
    ASSERT(offset + 4 <= m_image.content.Count());
    BytesStoreLe32(m_image.content.Data() + offset, value);
}

void CContentPackBuilder::SetU64(uint32_t offset, uint64_t value) {
    ASSERT(offset + 8 <= m_image.content.Count());
    BytesStoreLe64(m_image.content.Data() + offset, value);
}

// Copied as the Guid lies in memory, without the byte ordering that SetU32 applies.
void CContentPackBuilder::SetGuid(uint32_t offset, const Guid& guid) {
    ASSERT(offset + sizeof guid <= m_image.content.Count());
    std::memcpy(m_image.content.Data() + offset, &guid, sizeof guid);
}

// Writes the offset and lists the slot as a fix-up. An offset written with plain SetU32 would
// remain a mere number to whoever applies the list. Calling this twice for a slot lists it twice.
void CContentPackBuilder::SetLocalSlot(uint32_t slot, uint32_t targetOffset) {
    SetU32(slot, targetOffset);
    m_image.localOffsets.Add(PackContentLocalOffsetFixup{slot});
}

// The slot has room for the offset alone, so the file it belongs to travels in the fix-up.
void CContentPackBuilder::SetExternalSlot(uint32_t slot, uint32_t targetFile, uint32_t targetOffset) {
    SetU32(slot, targetOffset);
    m_image.externalOffsets.Add(PackContentExternalOffsetFixup{slot, targetFile});
}

// Takes the index returned by AddFileRef; the slot holds that index, not an offset.
void CContentPackBuilder::SetFileRefSlot(uint32_t slot, uint32_t fileRefIndex) {
    SetU32(slot, fileRefIndex);
    m_image.fileIndices.Add(PackContentFileIndexFixup{slot});
}

// Writes the dye with exactly one material entry, in a block of its own behind the record.
uint32_t CContentPackBuilder::AddDyeColor(uint32_t namespaceIndex, const Guid* guid, const char16_t* name,
                                          const uint8_t baseRgb[3], const uint8_t shift[5], uint32_t material,
                                          uint32_t dataId) {
    using namespace ContentSchema;
    const uint32_t entry = AddStandardRecord(Content::CONTENT_TYPE_DYE_COLOR, namespaceIndex, guid, 0, dataId, name,
                                             nullptr, DYE_RECORD_BYTES);
    const uint32_t dye = RecordOffset(entry);
    const uint32_t materials = AddBytes(DYE_ENTRY_BYTES);
    // Each shift byte is widened to a float and stored by its bits: 128 becomes 128.0f, written as
    // 0x43000000.
    for (unsigned i = 0; i < 5; ++i) {
        const float value = shift[i];
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        SetU32(materials + i * 4, bits);
    }
    SetU32(materials + DYE_ENTRY_MATERIAL, material);
    SetLocalSlot(dye + DYE_MATERIALS, materials);
    SetU32(dye + DYE_MATERIAL_COUNT, 1);
    // The color is three single bytes; SetU32 would write a fourth byte over whatever follows
    // them.
    m_image.content[dye + DYE_BASE_RGB] = baseRgb[0];
    m_image.content[dye + DYE_BASE_RGB + 1] = baseRgb[1];
    m_image.content[dye + DYE_BASE_RGB + 2] = baseRgb[2];
    return entry;
}

// The block does not carry its length, so the returned offset goes to AddDyeSet or
// AddCreateColorPicker together with the same count. The dyes are given by content offset, not by
// index entry; null restrictions store 0 for each.
uint32_t CContentPackBuilder::AddColorEntries(const uint32_t* dyeColorOffsets, const uint32_t* restrictions,
                                              uint32_t count) {
    using namespace ContentSchema;
    const uint32_t entries = AddBytes(count * COLOR_ENTRY_BYTES);
    for (uint32_t i = 0; i < count; ++i) {
        SetLocalSlot(entries + i * COLOR_ENTRY_BYTES + COLOR_ENTRY_DYE, dyeColorOffsets[i]);
        SetU32(entries + i * COLOR_ENTRY_BYTES + COLOR_ENTRY_RESTRICTION, restrictions ? restrictions[i] : 0);
    }
    return entries;
}

uint32_t CContentPackBuilder::AddDyeSet(uint32_t namespaceIndex, const char16_t* name, uint32_t colorEntries,
                                        uint32_t count, const Guid* guid) {
    using namespace ContentSchema;
    const uint32_t entry = AddStandardRecord(Content::CONTENT_TYPE_DYE_SET, namespaceIndex, guid, 0, 0, name,
                                             nullptr, DYE_SET_RECORD_BYTES);
    // With no colors colorEntries is ignored and the slot gets no fix-up.
    if (count)
        SetLocalSlot(RecordOffset(entry) + DYE_SET_COLORS, colorEntries);
    SetU32(RecordOffset(entry) + DYE_SET_COLOR_COUNT, count);
    return entry;
}

// Each part points to its own array of text slots. The parts form one block, reserved before those
// arrays so that its stride holds.
uint32_t CContentPackBuilder::AddEmblemParts(uint32_t namespaceIndex, const Guid& guid, const EmblemPartImage* parts,
                                             uint32_t count) {
    using namespace ContentSchema;
    const uint32_t entry = AddStandardRecord(EMBLEM_PARTS_CONTENT_TYPE, namespaceIndex, &guid, 0, 0, nullptr, nullptr,
                                             EMBLEM_PARTS_RECORD_BYTES);
    const uint32_t record = RecordOffset(entry);
    if (count) {
        const uint32_t block = AddBytes(count * EMBLEM_PART_BYTES);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = block + i * EMBLEM_PART_BYTES;
            SetU32(at + EMBLEM_PART_ID, parts[i].id);
            SetU32(at + EMBLEM_PART_TEXTURE_COUNT, parts[i].textureCount);
            if (!parts[i].textureCount)
                continue;
            // Four bytes a texture: SetTextSlot stores a string table index in each, not the text
            // itself. A part without textures skips this and has no array.
            const uint32_t names = AddBytes(parts[i].textureCount * 4);
            for (uint32_t n = 0; n < parts[i].textureCount; ++n)
                SetTextSlot(names + n * 4, parts[i].textures[n]);
            SetLocalSlot(at + EMBLEM_PART_TEXTURES_SLOT, names);
        }
        SetLocalSlot(record + EMBLEM_PARTS_ENTRIES, block);
    }
    SetU32(record + EMBLEM_PARTS_COUNT, count);
    return entry;
}

// Makes a bare block without an index entry. The returned offset is meant for an option's
// controlOffset, with a control type that matches the slider.
uint32_t CContentPackBuilder::AddCreateSlider(const CreateSlider& slider) {
    using namespace ContentSchema;
    const uint32_t offset = AddBytes(SLIDER_BYTES);
    // Stores the float's bit pattern, so 1.0f becomes 0x3F800000.
    auto setFloat = [&](uint32_t at, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        SetU32(at, bits);
    };
    // Low word first, which gives the same bytes as SetU64.
    auto setToken = [&](uint32_t at, uint64_t token) {
        SetU32(at, static_cast<uint32_t>(token));
        SetU32(at + 4, static_cast<uint32_t>(token >> 32));
    };
    SetU32(offset + SLIDER_STEPS, slider.steps);
    setFloat(offset + SLIDER_MIN, slider.min);
    setFloat(offset + SLIDER_MAX, slider.max);
    SetU32(offset + SLIDER_TARGET, slider.target);
    setToken(offset + SLIDER_MORPH, slider.morph);
    setToken(offset + SLIDER_BONE_NEGATIVE, slider.boneNegative);
    setToken(offset + SLIDER_BONE_POSITIVE, slider.bonePositive);
    // The labels are plain words and get no string fix-up, unlike texts set through SetTextSlot.
    SetU32(offset + SLIDER_LEFT_LABEL, slider.leftLabel);
    SetU32(offset + SLIDER_RIGHT_LABEL, slider.rightLabel);
    return offset;
}

// colorEntries comes from AddColorEntries and is ignored when count is 0.
uint32_t CContentPackBuilder::AddCreateColorPicker(uint32_t colorEntries, uint32_t count, uint32_t columns,
                                                   uint32_t rows) {
    using namespace ContentSchema;
    const uint32_t offset = AddBytes(PICKER_BYTES);
    if (count)
        SetLocalSlot(offset + PICKER_COLORS, colorEntries);
    SetU32(offset + PICKER_COLOR_COUNT, count);
    SetU32(offset + PICKER_COLUMNS, columns);
    SetU32(offset + PICKER_ROWS, rows);
    return offset;
}

uint32_t CContentPackBuilder::AddCreateDollButtons(uint32_t columns, uint32_t rows) {
    using namespace ContentSchema;
    const uint32_t offset = AddBytes(DOLL_BYTES);
    SetU32(offset + DOLL_COLUMNS, columns);
    SetU32(offset + DOLL_ROWS, rows);
    return offset;
}

namespace {

// The option groups, children first, as one block; returns its offset.
uint32_t AddCreateGroups(CContentPackBuilder* pack, const CContentPackBuilder::CreateGroup* groups, uint32_t count) {
    using namespace ContentSchema;
    // This level's groups are reserved together before the loop, since options and children append
    // their own blocks. Reserving group by group would put those between two groups and break the
    // stride.
    const uint32_t block = pack->AddBytes(count * GROUP_BYTES);
    for (uint32_t g = 0; g < count; ++g) {
        const CContentPackBuilder::CreateGroup& group = groups[g];
        const uint32_t at = block + g * GROUP_BYTES;
        if (group.optionCount) {
            const uint32_t options = pack->AddBytes(group.optionCount * OPTION_BYTES);
            for (uint32_t o = 0; o < group.optionCount; ++o) {
                const CContentPackBuilder::CreateOption& option = group.options[o];
                pack->SetU32(options + o * OPTION_BYTES + OPTION_ADJUSTMENT, option.adjustmentType);
                pack->SetU32(options + o * OPTION_BYTES + OPTION_CONTROL_TYPE, option.controlType);
                // Offset 0 means the option has no control block, so its slot gets no fix-up.
                if (option.controlOffset)
                    pack->SetLocalSlot(options + o * OPTION_BYTES + OPTION_CONTROL, option.controlOffset);
                pack->SetU32(options + o * OPTION_BYTES + OPTION_CAPTION, option.caption);
            }
            pack->SetLocalSlot(at + GROUP_OPTIONS, options);
            pack->SetU32(at + GROUP_OPTION_COUNT, group.optionCount);
        }
        if (group.childCount) {
            // The recursive call runs first, so the child block is complete when its offset is
            // stored. A group without children ends the recursion.
            pack->SetLocalSlot(at + GROUP_CHILDREN, AddCreateGroups(pack, group.children, group.childCount));
            pack->SetU32(at + GROUP_CHILD_COUNT, group.childCount);
        }
        pack->SetU32(at + GROUP_TITLE, group.title);
        pack->SetU32(at + GROUP_TOOLTIP, group.tooltip);
        // The flags, the child list's flags and the icon fill one word.
        static_assert(GROUP_CHILD_FLAGS == GROUP_FLAGS + 1 && GROUP_ICON == GROUP_FLAGS + 2);
        // Flags 1, child flags 2 and icon 0x0304 give 0x03040201, stored as the bytes 01 02 04 03.
        // Writing the fields as separate words would overwrite their neighbors.
        pack->SetU32(at + GROUP_FLAGS, uint32_t{group.flags} | uint32_t{group.childFlags} << 8 | uint32_t{group.icon} << 16);
    }
    return block;
}

}  // namespace

// Adds the record first and then hangs each list on it as a separate block. Groups and companions
// refer to blocks and records by content offset, so those must be in the pack before this call.
uint32_t CContentPackBuilder::AddCreateConfig(uint32_t namespaceIndex, const Guid* guid, uint32_t dataId,
                                              const char16_t* name, const CreateConfig& config) {
    using namespace ContentSchema;
    const uint32_t entry = AddStandardRecord(Content::CONTENT_TYPE_CHAR_CREATE_CONFIG, namespaceIndex, guid, 0, dataId,
                                             name, nullptr, CREATE_RECORD_BYTES);
    const uint32_t record = RecordOffset(entry);
    // Writes the count in either case, but reserves a block and sets the slot for a non-empty list
    // alone. The 0 returned for an empty list is not used as an offset, as the loops over it do
    // not run.
    auto list = [&](uint32_t slot, uint32_t countAt, uint32_t count, uint32_t bytes) {
        SetU32(record + countAt, count);
        if (!count)
            return 0u;
        const uint32_t block = AddBytes(count * bytes);
        SetLocalSlot(record + slot, block);
        return block;
    };
    const uint32_t presets = list(CREATE_PRESETS, CREATE_PRESET_COUNT, config.presetCount, PRESET_BYTES);
    for (uint32_t i = 0; i < config.presetCount; ++i) {
        const CreatePreset& preset = config.presets[i];
        const uint32_t at = presets + i * PRESET_BYTES;
        SetU32(at + PRESET_ID, preset.id);
        // The option number is the preset's position in the list, so reordering config.presets
        // changes it while PRESET_ID stays with the preset.
        SetU32(at + PRESET_OPTION, i);
        SetU32(at + PRESET_TEXTURE, static_cast<uint32_t>(preset.texture));
        SetU32(at + PRESET_TEXTURE + 4, static_cast<uint32_t>(preset.texture >> 32));
        if (preset.name)
            SetTextSlot(at + PRESET_NAME, preset.name);
        for (unsigned v = 0; v < 2; ++v) {
            uint32_t bits;
            std::memcpy(&bits, &preset.values[v], 4);
            SetU32(at + PRESET_VALUE_0 + v * 4, bits);
        }
        SetU32(at + PRESET_WORD, preset.word);
    }
    // Faces and hair share this. When entries is given it wins over values; otherwise values must
    // hold count tokens.
    auto tokens = [&](uint32_t slot, uint32_t countAt, const uint64_t* values, const CreateToken* entries,
                      uint32_t count) {
        const uint32_t block = list(slot, countAt, count, TOKEN_ENTRY_BYTES);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = block + i * TOKEN_ENTRY_BYTES;
            const uint64_t token = entries ? entries[i].token : values[i];
            SetU32(at + TOKEN_ENTRY_TOKEN, static_cast<uint32_t>(token));
            SetU32(at + TOKEN_ENTRY_TOKEN + 4, static_cast<uint32_t>(token >> 32));
            if (!entries) {
                // A bare token is offered to everyone, in list order.
                SetU32(at + TOKEN_ENTRY_SORT, i);
                SetU32(at + TOKEN_ENTRY_FLAGS, 1);
                continue;
            }
            SetU32(at + TOKEN_ENTRY_SORT, entries[i].sortKey);
            SetU32(at + TOKEN_ENTRY_SORT_ALT, entries[i].altSortKey);
            SetU32(at + TOKEN_ENTRY_VALUE, entries[i].value);
            SetU32(at + TOKEN_ENTRY_FLAGS, entries[i].flags);
        }
    };
    tokens(CREATE_FACES, CREATE_FACE_COUNT, config.faces, config.faceEntries, config.faceCount);
    tokens(CREATE_HAIR, CREATE_HAIR_COUNT, config.hair, config.hairEntries, config.hairCount);
    // Groups do not go through the list helper, because AddCreateGroups reserves its own block at
    // each level.
    SetU32(record + CREATE_GROUP_COUNT, config.groupCount);
    if (config.groupCount)
        SetLocalSlot(record + CREATE_GROUPS, AddCreateGroups(this, config.groups, config.groupCount));
    const uint32_t companions = list(CREATE_COMPANIONS, CREATE_COMPANION_COUNT, config.companionCount, COMPANION_BYTES);
    for (uint32_t i = 0; i < config.companionCount; ++i) {
        const CreateCompanion& companion = config.companions[i];
        SetU32(companions + i * COMPANION_BYTES + COMPANION_TYPE, companion.type);
        SetU32(companions + i * COMPANION_BYTES + COMPANION_NUMBER, companion.number);
        // Fixed up without a test for 0, so each companion needs a record offset.
        SetLocalSlot(companions + i * COMPANION_BYTES + COMPANION_RECORD, companion.recordOffset);
    }
    return entry;
}

// The slot receives the index of the new string: the third one added gets 2. Equal texts are not
// merged. The texts stay plain in the image until Write.
void CContentPackBuilder::SetTextSlot(uint32_t slot, const char16_t* text) {
    SetU32(slot, m_image.strings.Add(TString<char16_t>(text)));
    m_image.stringIndices.Add(PackContentStringIndexFixup{slot});
}

// With mangled names the text is replaced before it is stored or hashed, so the hash belongs to
// the mangled form and a lookup has to mangle its name too.
uint32_t CContentPackBuilder::AddNameRecord(const char16_t* text) {
    char16_t mangled[Content::MANGLE_FULL_NAME_BUFFER_SIZE];
    if (m_image.flags & CONTENT_FLAG_MANGLED_NAMES) {
        MangleFullName(text, mangled, Content::MANGLE_FULL_NAME_BUFFER_SIZE);
        text = mangled;
    }
    const uint32_t offset = AddBytes(ContentSchema::NAME_RECORD_BYTES);
    SetTextSlot(offset + ContentSchema::NAME_TEXT, text);
    SetU32(offset + ContentSchema::NAME_HASH, StrHashName(text, true));
    return offset;
}

// The full name's slot is the word right behind the name's. A null name leaves its slot without a
// fix-up.
void CContentPackBuilder::SetNames(uint32_t recordOffset, uint32_t nameOffset, const char16_t* name,
                                   const char16_t* fullName) {
    if (name)
        SetLocalSlot(recordOffset + nameOffset, AddNameRecord(name));
    if (fullName)
        SetLocalSlot(recordOffset + nameOffset + 4, AddNameRecord(fullName));
}

// Records the reference in its table alone; the content at sourceOffset is not touched, so the
// slot itself is set separately.
void CContentPackBuilder::AddTrackedReference(uint32_t sourceOffset, uint32_t targetFile, uint32_t targetOffset) {
    m_image.trackedReferences.Add(PackContentTrackedReference{sourceOffset, targetFile, targetOffset});
}

// Yields the units Write stores for this text under the same key, since each text starts the key
// stream anew.
void ContentEncipherText(const char16_t* text, unsigned keyBytes, const void* key, TArray<char16_t>* out) {
    CCipher cipher(keyBytes, key);
    StoreEnciphered(&cipher, text, out);
}

// Works on copies and leaves the image as it was, so one builder can be written several times,
// with different keys or with none.
bool CContentPackBuilder::Write(TArray<uint8_t>* out, unsigned keyBytes, const void* key) const {
    // Both a length and a key are needed; with one of them missing the pack is written plain.
    const bool encipher = keyBytes && key;
    CCipher* cipher = nullptr;
    // Built in either case, but the pointer decides: while cipher is null, neither texts nor
    // content are run through it.
    CCipher cipherObject(encipher ? keyBytes : 1, encipher ? key : "");
    if (encipher)
        cipher = &cipherObject;

    // Enciphered texts are kept here while the chunk is written.
    TArray<TArray<char16_t>> stored;
    const unsigned textCount = m_image.namespaces.Count() + m_image.strings.Count();
    // Sized once before textOf is used, because the tables below keep pointers into these arrays
    // until the chunk is written.
    stored.SetCount(textCount);
    // Namespaces take the first slots and strings follow: with 3 namespaces string 0 uses slot 3.
    // StoreEnciphered appends, so a slot must serve one text only.
    auto textOf = [&](const TString<char16_t>& text, unsigned slot) -> const char16_t* {
        if (!cipher)
            return text.Str();
        StoreEnciphered(cipher, text.Str(), &stored[slot]);
        return stored[slot].Data();
    };

    TArray<PackContentNamespace> namespaces;
    for (unsigned i = 0; i < m_image.namespaces.Count(); ++i) {
        const ContentPackNamespaceImage& space = m_image.namespaces[i];
        namespaces.Add(PackContentNamespace{textOf(space.name, i), space.domain, space.parentIndex});
    }
    TArray<PackContentString> strings;
    for (unsigned i = 0; i < m_image.strings.Count(); ++i)
        strings.Add(PackContentString{textOf(m_image.strings[i], m_image.namespaces.Count() + i)});
    // File reference names are stored as they are, even when the pack is enciphered.
    TArray<PackContentFileRef> fileRefs;
    for (const TString<char16_t>& name : m_image.fileRefs)
        fileRefs.Add(PackContentFileRef{name.Str()});
    // Enciphering runs on a copy, as one stream over the whole block. Slot values are enciphered
    // with it while the fix-up tables stay plain, so a reader has to decipher the content before
    // it applies them.
    TArray<uint8_t> content(m_image.content);
    if (cipher)
        cipher->Run(content.Data(), content.Count());

    // The values are positional, so they must keep the order of PackContent's members, each count
    // before its array. The pointers lead into the image and the local arrays, which have to
    // outlive WriteChunk and WriteToBuffer.
    PackContent root = {
        m_image.flags | (cipher ? CONTENT_FLAG_ENCRYPTED : 0),
        CountOf(m_image.typeInfos), const_cast<PackContentTypeInfo*>(m_image.typeInfos.Data()),
        CountOf(namespaces), namespaces.Data(),
        CountOf(fileRefs), fileRefs.Data(),
        CountOf(m_image.indexEntries), const_cast<PackContentIndexEntry*>(m_image.indexEntries.Data()),
        CountOf(m_image.localOffsets), const_cast<PackContentLocalOffsetFixup*>(m_image.localOffsets.Data()),
        CountOf(m_image.externalOffsets), const_cast<PackContentExternalOffsetFixup*>(m_image.externalOffsets.Data()),
        CountOf(m_image.fileIndices), const_cast<PackContentFileIndexFixup*>(m_image.fileIndices.Data()),
        CountOf(m_image.stringIndices), const_cast<PackContentStringIndexFixup*>(m_image.stringIndices.Data()),
        CountOf(m_image.trackedReferences),
        const_cast<PackContentTrackedReference*>(m_image.trackedReferences.Data()),
        CountOf(strings), strings.Data(),
        CountOf(content), content.Data(),
    };
    IPackFile* pack = PackFileCreateEmpty(CONTENT_PACK_FILE_TYPE);
    pack->WriteChunk(CONTENT_PACK_CHUNK, 0, PACK_CONTENT_V0, &root);
    // The result is held so that the pack file is released on failure too.
    const bool written = pack->WriteToBuffer(out, PACK_BITNESS_32);
    pack->Release();
    return written;
}

// Uses the same chunk id as content packs, but another file type and root layout, and applies no
// cipher. maps must hold count elements.
bool ContentWriteMapMetadata(const PackMapMetadataMap* maps, unsigned count, TArray<uint8_t>* out) {
    PackMapMetadata root = {count, const_cast<PackMapMetadataMap*>(maps)};
    IPackFile* pack = PackFileCreateEmpty(MAP_METADATA_FILE_TYPE);
    pack->WriteChunk(CONTENT_PACK_CHUNK, 0, PACK_MAP_METADATA_V0, &root);
    const bool written = pack->WriteToBuffer(out, PACK_BITNESS_32);
    pack->Release();
    return written;
}
