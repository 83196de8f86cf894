// vl2-datagen: the character-appearance data. The content's first pack gets
// dye colours, the dye sets and palettes the appearance rules name, and one
// character-creation configuration per playable race and sex; the composite
// command writes the composite data file whose race tables match them.
//
//   dye colours  "Vl2.Common.Color.Swatch N" (N 1-8), their shifts spread over the bytes
//   skin tones   "Vl2.Common.Color.Skin Tone N" (N 1-6): light to dark, small shifts of the skin
//   dye sets     Starter (the skin tones, 6 restricted), Thornel HairMask2 (swatches 5-8),
//                Hair, Eye, Pattern, Skin (the swatches)
//   creation     "Vl2.Common.CharCreate.<Race> <Male|Female>" (data ids 1-10): two presets,
//                faces and hair styles of the composite tables, sliders for the nose (morph),
//                the brow (bone, both sides) and the height (byte 28); Thornel a colour picker;
//                for the appearance editor two groups, Body (height, colours) and Head (face
//                and hair styles as doll buttons, the hair's colour), titled by the texts of
//                DataGenAppearanceTexts.h
//   starter set  DataGenStarter.cpp
//   composite    models "<race>m" / "<race>f": three beards (not Thornel), two ears, three
//                faces, three hair styles, two skin patterns and a component per list entry

#include <cstdio>

#include "Services/File3/File.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenComposite.h"

using namespace Content;

void DataGenFillAppearance(CContentPackBuilder* pack) {
    for (uint32_t type : {CONTENT_TYPE_CHAR_CREATE_CONFIG, CONTENT_TYPE_DYE_SET, CONTENT_TYPE_DYE_COLOR})
        pack->SetStandardTypeInfo(type);
    uint32_t swatches[DATAGEN_SWATCHES];
    DataGenFillCreateConfigs(pack, true, swatches, nullptr);
    DataGenFillSkinTones(pack);
    pack->AddDyeSet(0, u"Vl2.Common.Color.Dye Set Thornel HairMask2", pack->AddColorEntries(swatches + 4, nullptr, 4),
                    4);
    DataGenFillPalettes(pack, swatches, {u"Hair", u"Eye", u"Pattern", u"Skin"});
    DataGenFillStarterSet(pack);
}

int DataGenComposite(const char* folder) {
    // The archive starts the platform, which the texture writer's memory needs.
    IFileSystem* archive = DataGenOpenArchive(folder);
    if (!archive)
        return 1;
    TArray<DataGenFile> files;
    if (!DataGenCompositeFiles(true, &files)) {
        std::fprintf(stderr, "vl2-datagen: the composite data could not be written\n");
        DataGenCloseArchive(archive);
        return 1;
    }
    uint64_t bytes = 0;
    for (const DataGenFile& file : files) {
        archive->Write(file.id, 0, file.bytes.Count(), file.bytes.Data(), 0, nullptr, nullptr);
        bytes += file.bytes.Count();
    }
    DataGenCloseArchive(archive);
    std::printf("vl2-datagen: the composite data of 10 models and %u source textures (%llu bytes) in %s/Vl2.dat "
                "(file %u)\n",
                files.Count() - 1, static_cast<unsigned long long>(bytes), folder, COMPOSITE_DATA_FILE_ID);
    return 0;
}
