// vl2-charplay's shared content archive.

#include "tools/CharPlay/CharPlayContent.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Vara/Content/ContentTestArchive.h"

namespace {

// A set takes its type table, namespaces and file references from its first
// pack: the table pack, which holds those of every pack joined and no
// records, loads first.
constexpr uint32_t TABLE_FILE_ID = 7299;

// The state below builds up across CharPlayContentAdd calls and is dropped together by
// CharPlayContentRelease.
CTestContentArchive s_archive;
std::string s_folder;
// File ids in load order: the table's first, then the packs as they were added.
std::vector<uint32_t> s_files;
// Joined type table, indexed by type number.
TArray<PackContentTypeInfo> s_types;
// Owned here: made by the first add that needs it, deleted on release.
CContentPackBuilder* s_table = nullptr;

// One offset that is set is enough to declare a type; the structure's fifth field doesn't count.
bool Declared(const PackContentTypeInfo& info) {
    return info.guidOffset != CONTENT_NO_OFFSET || info.uidOffset != CONTENT_NO_OFFSET ||
           info.dataIdOffset != CONTENT_NO_OFFSET || info.nameOffset != CONTENT_NO_OFFSET;
}

// Joins the pack's types into the table; false when a type's layout
// differs from another pack's.
bool JoinTypes(const TArray<PackContentTypeInfo>& types) {
    for (uint32_t type = 0; type < types.Count(); ++type) {
        // A type this pack leaves out neither clears nor contradicts what an earlier pack
        // declared.
        if (!Declared(types[type]))
            continue;
        // Fills gaps with undeclared rows so the index stays the type number: with two rows and
        // type 5 next, rows 2 to 5 are added, then row 5 is overwritten.
        while (s_types.Count() <= type)
            s_types.Add(PackContentTypeInfo{CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET,
                                            CONTENT_NO_OFFSET, 0});
        // Compares whole rows, so the fifth field must match too.
        if (Declared(s_types[type]) && std::memcmp(&s_types[type], &types[type], sizeof types[type]) != 0) {
            std::printf("  content: type %u is laid out differently by two packs\n", type);
            return false;
        }
        s_types[type] = types[type];
    }
    return true;
}

// Null and empty text count as equal.
bool SameText(const char16_t* a, const char16_t* b) {
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

// Joins the pack's namespaces and file references: each pack's indexes must
// name what the packs before it named at those indexes.
bool JoinNames(const ContentPackImage& image) {
    ContentPackImage& joined = s_table->Image();
    for (uint32_t i = 0; i < image.namespaces.Count(); ++i) {
        const ContentPackNamespaceImage& space = image.namespaces[i];
        // Indexes already known are compared and later ones appended. With three joined namespaces
        // and a pack of five, 0 to 2 must match, while 3 and 4 are added at the same indexes.
        if (i < joined.namespaces.Count()) {
            const ContentPackNamespaceImage& known = joined.namespaces[i];
            if (!SameText(known.name.Str(), space.name.Str()) || known.domain != space.domain ||
                known.parentIndex != space.parentIndex) {
                std::printf("  content: namespace %u differs between two packs\n", i);
                return false;
            }
        } else {
            s_table->AddNamespace(space.name.Str(), space.domain, space.parentIndex);
        }
    }
    for (uint32_t i = 0; i < image.fileRefs.Count(); ++i) {
        if (i < joined.fileRefs.Count()) {
            if (!SameText(joined.fileRefs[i].Str(), image.fileRefs[i].Str())) {
                std::printf("  content: file reference %u differs between two packs\n", i);
                return false;
            }
        } else {
            s_table->AddFileRef(image.fileRefs[i].Str());
        }
    }
    return true;
}

}  // namespace

// Adds one pack to the archive and reloads the whole common set, returning whether that load held.
// Call it once per file id, as each call appends the id to the load list.
bool CharPlayContentAdd(uint32_t fileId, const CContentPackBuilder& pack) {
    if (s_folder.empty()) {
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/vl-charplay-content-XXXXXX";
        if (!mkdtemp(folder))
            return false;
        s_folder = folder;
        if (!s_archive.Open(s_folder + "/Content.dat"))
            return false;
    }
    if (!s_table)
        s_table = new CContentPackBuilder(0);
    // Short-circuit order matters: a pack that conflicts in types or names is never written to the
    // archive.
    if (!JoinTypes(pack.Image().typeInfos) || !JoinNames(pack.Image()) || !s_archive.Write(fileId, pack))
        return false;
    // Copies the joined rows into the table pack, passing over the undeclared gap rows.
    for (uint32_t type = 0; type < s_types.Count(); ++type)
        if (Declared(s_types[type]))
            s_table->SetTypeInfo(type, s_types[type].guidOffset, s_types[type].uidOffset,
                                 s_types[type].dataIdOffset, s_types[type].nameOffset);
    // The table is written again on every add, since this pack may have extended it.
    if (!s_archive.Write(TABLE_FILE_ID, *s_table))
        return false;
    // Puts the table's id in once, ahead of the first pack.
    if (s_files.empty())
        s_files.push_back(TABLE_FILE_ID);
    s_files.push_back(fileId);
    // The common set loads once: the packs so far are loaded again together.
    ContentReleaseCommon();
    // All path buffers exist at full size before any pointer is taken, so the c_str() pointers in
    // list stay valid through the load.
    std::vector<std::u16string> names(s_files.size(), std::u16string(FILE_ID_PATH_CHARS, u'\0'));
    std::vector<const char16_t*> list;
    for (size_t i = 0; i < s_files.size(); ++i) {
        FileConvertIdToPath(s_files[i], 0, names[i].data());
        list.push_back(names[i].c_str());
    }
    return ContentContext()->LoadCommonFrom(static_cast<unsigned>(list.size()), list.data(), 0, nullptr);
}

// Does nothing if no folder was made. Otherwise the archive is closed before its folder is
// deleted, and the emptied state lets a later add begin again with a new folder and table.
void CharPlayContentRelease() {
    if (s_folder.empty())
        return;
    s_archive.Close();
    std::filesystem::remove_all(s_folder);
    s_folder.clear();
    s_files.clear();
    s_types.Clear();
    delete s_table;
    s_table = nullptr;
}
