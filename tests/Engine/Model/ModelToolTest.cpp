// VlModelTool as a user runs it: the sample it writes loads through the
// manager with its chunks, materials, bones and durations, and a cut copy
// shows the fallback box; the old chunks it writes load at the current
// versions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTempFolder.h"

TEST(ModelToolTest, SampleInfoAndACutCopy) {
    CTestTempFolder folder;
    const std::string tool = VL_MODEL_TOOL;
    const std::string box = folder.Path() + "/box.tmdl2";
    EXPECT_NE(TestCommandOutput(tool + " sample " + box).find("bytes"), std::string::npos);
    const std::string info = TestCommandOutput(tool + " info " + box);
    for (const char* line : {"box.tmdl2: ready", "chunks: MODL ANIM COLL PRPS SKEL TOOL GEOM EXPA", "permutations: 2",
                             "Textures/box_blue.ttex (checker)", "bones: 3", "2 Box:Head parent 1",
                             "box: 8 vertices, 12 triangles", "idle 2.000 s", "spin 1.500 s",
                             "idlespin 3.500 s (compound)"})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;

    const std::string cut = folder.Path() + "/cut.tmdl2";
    std::filesystem::copy_file(box, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(box) - 100);
    const std::string fallback = TestCommandOutput(tool + " info " + cut);
    for (const char* line : {"failed, shown as the fallback box", "bones: 1", "0 Load Failure parent -1",
                             "8 vertices, 12 triangles", "animations: 0"})
        EXPECT_NE(fallback.find(line), std::string::npos) << line << "\n" << fallback;
}

TEST(ModelToolTest, UpgradeWritesOldChunksThatLoadAtTheCurrentVersions) {
    CTestTempFolder folder;
    const std::string tool = VL_MODEL_TOOL;
    const std::string old = folder.Path() + "/old.tmdl2";
    const std::string upgrade = TestCommandOutput(tool + " upgrade " + old);
    for (const char* line : {"ANIM: stored 12, read 25", "TOOL: stored 4, read 16", "ROOT: stored 0, read 1",
                             "animation idle: 30 pointers, vis track on spine", "import sequence bow\nimport sequence wave",
                             "obstacle Box:Shield", "root motion walk: 2 positions, 0 rotations", "property weight"})
        EXPECT_NE(upgrade.find(line), std::string::npos) << line << "\n" << upgrade;
    // The manager reads the same file through the same steps.
    const std::string info = TestCommandOutput(tool + " info " + old);
    for (const char* line : {"old.tmdl2: ready", "idle 2.000 s", "idlespin 3.500 s (compound)"})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;

    // The model data at version 6 gave every later chunk.
    for (const char* line : {"MODL: stored 6, read 65", "ANIM: stored 0, read 25", "COLL: stored 0, read 4",
                             "SKEL: stored 0, read 1", "GEOM: stored 0, read 1", "permutation 0 material 0",
                             "mesh box: format 0x107, 3 bounds, material 0, bones: root spine head",
                             "animation idle: 30 pointers", "collision box 2 x 3 x 4, 2 animations", "property shiny"})
        EXPECT_NE(upgrade.find(line), std::string::npos) << line << "\n" << upgrade;
    const std::string modelData = TestCommandOutput(tool + " info " + folder.Path() + "/old_modl6.tmdl2");
    for (const char* line : {"old_modl6.tmdl2: ready", "bones: 3", "box: 8 vertices, 12 triangles", "idle 2.000 s"})
        EXPECT_NE(modelData.find(line), std::string::npos) << line << "\n" << modelData;
}
