// The composited characters' files of the game's build.

#include "Vara/Main/MainCharArt.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGenComposite.h"
#include "tools/MapGen/MapGenCharArt.h"

// Appends the generated composite files, then one mesh per humanoid part, then the pack mesh, to
// whatever the caller's list already holds.
bool ContentSetCompositeFiles(std::vector<ContentSetFile>* extra) {
    TArray<DataGenFile> files;
    // Failing here, before the first append, leaves the caller's list unchanged.
    if (!DataGenCompositeFiles(true, &files))
        return false;
    // The explicit length keeps zero bytes inside the binary data.
    for (const DataGenFile& file : files)
        extra->push_back({file.id, 0, std::string(reinterpret_cast<const char*>(file.bytes.Data()), file.bytes.Count())});
    // The humanoid's parts the components' meshes name (vl2-mapgen's).
    for (uint32_t part = 0; part < MAIN_CHAR_PARTS; ++part) {
        const std::vector<uint8_t> bytes = MapGenHumanPartFile(static_cast<MainCharPart>(part));
        // The id follows the part's number: part 2 gets the first id plus 2.
        extra->push_back({MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + part, 0,
                          std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
    }
    const std::vector<uint8_t> pack = MapGenPackFile(true);
    extra->push_back({MAIN_CHAR_PACK_MESH_ID, 0, std::string(reinterpret_cast<const char*>(pack.data()), pack.size())});
    return true;
}
