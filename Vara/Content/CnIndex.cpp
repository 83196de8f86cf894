// Indexing records: the Guid, uid, data-id and name dictionaries and the
// per-type lists of a content set; adding a map namespace by name.

#include <algorithm>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Collections/BitArray.h"
#include "Vara/Content/CnInt.h"

namespace {

using namespace ContentSchema;

// Whether a field of bytes at fieldOffset lies inside the record's bytes.
bool FieldFits(uint32_t fieldOffset, uint32_t bytes, uint32_t available) {
    return fieldOffset != CONTENT_NO_OFFSET && fieldOffset <= available && bytes <= available - fieldOffset;
}

// The short text (after the last '.') of a name record's text, with its hash.
void FillShortName(uint8_t* nameRecord, const char16_t* text) {
    const char16_t* tail = text;
    for (const char16_t* c = text; *c; ++c) {
        if (*c == u'.')
            tail = c + 1;
    }
    BytesStoreLe32(nameRecord + NAME_SHORT_TEXT, ContentArenaOffsetOf(tail));
    BytesStoreLe32(nameRecord + NAME_SHORT_HASH, StrHashName(tail, true));
}

// The name record a slot names and its text; null when either is not in the arena.
uint8_t* NameRecord(uint32_t slot, const char16_t** text) {
    uint8_t* record = ContentArenaRange(slot, NAME_RECORD_BYTES);
    if (!record)
        return nullptr;
    *text = ContentArenaText(BytesLoadLe32(record + NAME_TEXT));
    return *text ? record : nullptr;
}

bool IndexNames(CnContentSet* set, const CnFile& file, uint32_t i, const uint8_t* slots, CnHit hit) {
    const char16_t* text = nullptr;
    uint8_t* name = NameRecord(BytesLoadLe32(slots), &text);
    // A record without a name, or whose name slot is damaged, is found by its other keys.
    if (!DATA_CHECK_OK(name || !BytesLoadLe32(slots), "content pack %s: entry %u has a damaged name", file.display,
                       i) ||
        !name)
        return true;
    FillShortName(name, text);
    const uint32_t hash = BytesLoadLe32(name + NAME_HASH);
    CnNameEntry& entry = set->names.At(set->names.FindOrAdd(CnNameKey{text, hash}));
    entry.ref = hit.ref;
    entry.record = hit.record;

    const char16_t* fullText = nullptr;
    uint8_t* full = NameRecord(BytesLoadLe32(slots + 4), &fullText);
    if (!full)
        return true;
    const char16_t* shortText = ContentArenaText(BytesLoadLe32(full + NAME_SHORT_TEXT));
    const bool same = shortText && BytesLoadLe32(full + NAME_SHORT_HASH) == BytesLoadLe32(name + NAME_SHORT_HASH) &&
                      StrCmpI(shortText, ContentArenaText(BytesLoadLe32(name + NAME_SHORT_TEXT))) == 0;
    if (!same)
        FillShortName(full, fullText);
    return true;
}

}  // namespace


uint32_t CnMapOffset(const CnFile& file, uint32_t source) {
    if (source >= file.sourceBytes)
        return source + (file.pads.Count() ? file.pads.Top().shift : 0);
    // The last pad at or before the offset: the record that starts where a
    // pad was put moves past it.
    const CnPad* after = std::upper_bound(file.pads.begin(), file.pads.end(), source,
                                          [](uint32_t at, const CnPad& pad) { return at < pad.at; });
    return source + (after == file.pads.begin() ? 0 : (after - 1)->shift);
}

bool CnIndexRecord(CnContentSet* set, uint32_t f, uint32_t i) {
    const CnFiles* files = set->files;
    const CnFile& file = files->files[f];
    const PackContentIndexEntry& entry = file.entries[i];
    DATA_CHECK(entry.type < Content::CONTENT_TYPES, false, "content pack %s: entry %u of type %u", file.display, i,
               entry.type);
    DATA_CHECK(entry.type < files->typeInfos.Count(), false, "content pack %s: entry %u of type %u past %u types",
               file.display, i, entry.type, files->typeInfos.Count());
    DATA_CHECK(entry.offset < file.sourceBytes, false, "content pack %s: entry %u at %u of %u bytes", file.display,
               i, entry.offset, file.sourceBytes);
    DATA_CHECK(entry.rootIndex == CONTENT_NO_OFFSET || entry.rootIndex < file.entries.Count(), false,
               "content pack %s: entry %u has root %u of %u", file.display, i, entry.rootIndex, file.entries.Count());
    const PackContentTypeInfo& info = files->typeInfos[entry.type];
    // The fields the index reads lie in the pack's own bytes; a short record's
    // pad serves only the fields past them.
    const uint32_t available = file.sourceBytes - entry.offset;
    const uint32_t at = file.content + CnMapOffset(file, entry.offset);
    const uint8_t* record = ContentArenaBase() + at;
    const uint32_t fields[] = {info.guidOffset, info.uidOffset, info.dataIdOffset, info.nameOffset};
    const uint32_t sizes[] = {sizeof(Guid), 4, 4, 8};
    for (unsigned k = 0; k < 4; ++k) {
        DATA_CHECK(fields[k] == CONTENT_NO_OFFSET || FieldFits(fields[k], sizes[k], available), false,
                   "content pack %s: entry %u field at %u past its %u bytes", file.display, i, fields[k], available);
    }

    const ContentRef ref = ContentMakeRef(f, i);
    const CnHit hit = {ref, at};
    set->refs.Add(ref);
    if (info.guidOffset != CONTENT_NO_OFFSET) {
        Guid guid;
        std::memcpy(&guid, record + info.guidOffset, sizeof guid);
        set->guids.Add(guid, hit);
    }
    if (info.uidOffset != CONTENT_NO_OFFSET) {
        if (const uint32_t uid = BytesLoadLe32(record + info.uidOffset)) {
            set->uids.Add(ContentMakeKey(entry.type, uid), hit);
            set->maxUid[entry.type] = std::max(set->maxUid[entry.type], uid);
        }
    }
    if (info.dataIdOffset != CONTENT_NO_OFFSET) {
        if (const uint32_t dataId = BytesLoadLe32(record + info.dataIdOffset))
            set->dataIds.Add(ContentMakeKey(entry.type, dataId), hit);
    }
    if (info.nameOffset != CONTENT_NO_OFFSET && !IndexNames(set, file, i, record + info.nameOffset, hit))
        return false;
    set->lists[entry.type].Add(record);
    return true;
}

void CnSortLists(CnContentSet* set) {
    for (TArray<const void*>& list : set->lists)
        std::sort(list.begin(), list.end());
}

bool CnDataAddNamespace(CnContentSet* set, const char16_t* name, bool sort) {
    const CnFiles* files = set->files;
    const unsigned count = files->namespaces.Count();
    unsigned named = count;
    for (unsigned n = 0; n < count && named == count; ++n) {
        const CnNamespace& space = files->namespaces[n];
        const char16_t* text = ContentArenaText(space.name);
        if (space.domain == Content::NAMESPACE_DOMAIN_MAP && text && StrCmp(text, name) == 0)
            named = n;
    }
    if (named == count)
        return true;
    TArray<uint8_t> marked;
    marked.SetCount(count);
    marked[named] = 1;
    // Descendants at any depth, whatever the order of the table.
    for (bool grew = true; grew;) {
        grew = false;
        for (unsigned n = 0; n < count; ++n) {
            const uint32_t parent = files->namespaces[n].parentIndex;
            if (!marked[n] && parent != CONTENT_NO_OFFSET && marked[parent])
                marked[n] = grew = true;
        }
    }
    const uint32_t parent = files->namespaces[named].parentIndex;
    if (parent != CONTENT_NO_OFFSET) {
        marked[parent] = 1;
        if (files->namespaces[parent].parentIndex != CONTENT_NO_OFFSET)
            marked[files->namespaces[parent].parentIndex] = 1;
    }
    for (unsigned f = 0; f < files->files.Count(); ++f) {
        const CnFile& file = files->files[f];
        for (uint32_t i = 0; i < file.entries.Count(); ++i) {
            const uint32_t space = file.entries[i].namespaceIndex;
            if (space < count && marked[space])
                (void)CnIndexRecord(set, f, i);
        }
    }
    if (sort)
        CnSortLists(set);
    return true;
}

bool CnDataAddAllMaps(CnContentSet* set, const uint32_t* cancel) {
    // Adding namespaces grows the map list: walk a copy.
    TArray<const void*> maps(set->lists[Content::CONTENT_TYPE_MAP]);
    for (const void* map : maps) {
        if (AtomicLoadRelaxed(cancel))
            return false;
        // A short map record at the end of its file reads past it: only arena bytes are read.
        const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(map) + ContentSchema::MAP_NAMESPACE_NAME, 4);
        if (const char16_t* name = field ? ContentArenaText(BytesLoadLe32(field)) : nullptr)
            CnDataAddNamespace(set, name, false);
    }
    return true;
}
