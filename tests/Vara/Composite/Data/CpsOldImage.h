/*
 * Builds a record tree in memory from a layout's schema, then serialises it as one chunk of an
 * empty pack file. Filling is driven by field names: the code asks each record whether its layout
 * has a field, so a single fill routine serves old and new layouts. Strings, arrays and the root
 * all come from one heap owned by the image object, which has to stay alive until the pack has
 * been written to the caller's buffer.
 */
#pragma once
// A small composite data file written in any layout of the chunk (0 to 18),
// every field filled that the layout has: the upgrade tests and the fuzz
// target's seeds.

#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Services/Token/Token.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsUpgrade.h"

namespace cps_old_image {

// The file ids the sample names; the mesh, the masks and the textures of its
// one component are MESH + 0..8 in field order.
constexpr uint32_t MESH = 0x1234, SKELETON = 77, PATTERN = 11, ANIMATION = 9;
constexpr uint32_t COLOR_IDS[] = {3, 5};

class CImage {
public:
    explicit CImage(unsigned version) : m_version(version) {}

    // The schema comes from m_version, while chunkVersion is only the number handed to WriteChunk,
    // so a caller can label a chunk with a version other than its layout's. Each call builds and
    // fills a new root.
    bool Write(TArray<uint8_t>* out, unsigned chunkVersion) {
        const PackFieldDef* schema = CompositeLayout(m_version);
        // Zeroed memory matters: fields that Fill skips stay null or zero instead of holding stray
        // pointers for the writer to follow.
        CCpsRecord root(schema, m_heap.AllocZero(PackStructSize(schema, 8)));
        Fill(root);
        IPackFile* pack = PackFileCreateEmpty(COMPOSITE_FILE_TYPE);
        pack->WriteChunk(COMPOSITE_CHUNK, chunkVersion, schema, root.Data());
        const bool written = pack->WriteToBuffer(out, PACK_BITNESS_32);
        pack->Release();
        return written;
    }

private:
    // Copies text into the heap so that a record can keep the pointer. The count includes the
    // terminator: u"atlas" gives 6 characters, 12 bytes.
    const char16_t* Text(const char16_t* text) {
        size_t chars = 0;
        while (text[chars++]) {
        }
        auto* copy = static_cast<char16_t*>(m_heap.AllocAligned(chars * 2, alignof(char16_t)));
        for (size_t i = 0; i < chars; ++i)
            copy[i] = text[i];
        return copy;
    }
    // A file field: the id itself in the current layout, its name before.
    void File(const CCpsRecord& record, const char* name, uint32_t id) {
        if (!record.Has(name))
            return;
        // The field's type in the schema, not the version number, decides between id and path.
        if (PACK_DEF_TYPE(record.Def(name).type) == PACK_FIELD_DWORD) {
            record.Set32(name, id);
            return;
        }
        char16_t path[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(id, 0, path);
        // The path buffer is on the stack, so the record must point at a heap copy.
        record.SetPointer(name, Text(path));
    }
    void Set32(const CCpsRecord& record, const char* name, uint32_t value) {
        if (record.Has(name))
            record.Set32(name, value);
    }
    void Set64(const CCpsRecord& record, const char* name, uint64_t value) {
        if (record.Has(name))
            record.Set64(name, value);
    }
    // Does not check that the array exists; for a field that some layouts lack, the caller must
    // test Has first.
    CCpsRecord One(const CCpsRecord& record, const char* array) {
        record.NewArray(array, 1, &m_heap);
        return record.Element(array, 0);
    }
    void Tokens(const CCpsRecord& record, const char* array, const char* token) {
        if (record.Has(array))
            One(record, array).Set64("", Token64(token).Bits());
    }

    // Fields set without a Has test or a guarded helper are expected in every layout. Parents come
    // before children, since an element can be filled only once its array is allocated.
    void Fill(const CCpsRecord& root) {
        if (root.Has("armorColorIds")) {
            root.NewArray("armorColorIds", 2, &m_heap);
            for (uint32_t i = 0; i < 2; ++i)
                root.Element("armorColorIds", i).Set32("", COLOR_IDS[i]);
        }
        const CCpsRecord set = One(root, "blitRects");
        set.SetPointer("name", Text(u"atlas"));
        root.NewArray("raceSexData", 1, &m_heap);
        set.NewArray("rectIndex", 3, &m_heap);
        for (uint32_t i = 0; i < 3; ++i)
            set.Element("rectIndex", i).Set32("", i + 1);
        const uint32_t size[2] = {1024, 1024};
        // Copies both dimensions in one go, so the field must be two adjacent 32-bit values.
        std::memcpy(set.Field("size"), size, sizeof size);
        const uint32_t rect[4] = {0, 0, 64, 64};
        std::memcpy(One(set, "rectArray").Field("rect"), rect, sizeof rect);
        Set32(root, "configVersion", 6);

        const CCpsRecord race = root.Element("raceSexData", 0);
        race.SetPointer("name", Text(u"Vessk Male"));
        race.Set64("nameToken", Token64("vesskm").Bits());
        Tokens(race, "beard", "beardone");
        Tokens(race, "ears", "earsa");
        Tokens(race, "faces", "facea");
        Tokens(race, "hairStyles", "hairshort");
        if (race.Has("hairColorPalette"))
            race.SetPointer("hairColorPalette", Text(u"Vl2.Common.Color.Hair"));
        File(race, "skeletonFile", SKELETON);
        Set32(race, "flags", 0x40);
        Set32(race, "skinStyleCount", 3);
        if (race.Has("skinStyles"))
            One(race, "skinStyles").Set64("chest", Token64("chestskin").Bits());
        race.Set32("type", 2);

        const CCpsRecord component = One(race, "fileData");
        component.Set64("name", Token64("chesta").Bits());
        component.Set32("type", 8);
        static constexpr const char* FILES[] = {"meshBase", "meshOverlap", "maskDye1",    "maskDye2",     "maskDye3",
                                                "maskDye4", "maskCut",     "textureBase", "textureNormal"};
        for (uint32_t f = 0; f < 9; ++f) {
            const uint32_t fileId = MESH + f;
            // Where the four dye masks are one array, f 2 to 5 become slots 0 to 3: f = 4 writes
            // id 0x1238 at byte offset 8. Other layouts take them by name, with the same ids.
            if (f >= 2 && f <= 5 && component.Has("maskDye"))
                std::memcpy(component.Field("maskDye") + 4 * (f - 2), &fileId, 4);
            else
                File(component, FILES[f], fileId);
        }
        Set32(component, "dyeFlags", 0x24);
        component.Set32("hideFlags", 3);
        component.Set32("skinFlags", 5);
        component.Set32("blitRectIndex", 2);

        const CCpsRecord pattern = One(race, "skinPatterns");
        uint32_t part = PATTERN;
        // The id advances even when a layout lacks the field, so a part has the same id in every
        // layout: chest 11, face 12, up to ears 16.
        for (const char* name : {"chest", "face", "feet", "hands", "legs", "ears"})
            File(pattern, name, part++);

        const CCpsRecord variant = One(race, "variants");
        Set64(variant, "token", Token64("guard").Bits());
        Set32(variant, "boneScaleIndex", 0);
        variant.Set32("skinIndex", 4);
        One(variant, "components").Set64("nameToken", Token64("beardone").Bits());

        if (race.Has("animOverrides")) {
            const CCpsRecord animation = One(race, "animOverrides");
            animation.Set64("animRole", Token64("swim").Bits());
            File(animation, "filepath", ANIMATION);
        }
    }

    unsigned m_version;
    // Backs every pointer stored in the records, so it must outlive the write.
    CTempHeap m_heap{4096};
};

}  // namespace cps_old_image
