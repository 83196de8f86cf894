// VlModelTool merge as a user runs it on the parts the tool writes: the
// body, arms and cape merge for each merge flag; the arms' rigid bracelet
// is skinned except when rigid meshes stay rigid, and the cape stays cloth
// except when cloth may become a mesh.

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTempFolder.h"

TEST(ModelToolTest, MergeOfTheSampleCharactersParts) {
    CTestTempFolder folder;
    const std::string tool = VL_MODEL_TOOL;
    std::string parts;
    for (const char* kind : {"body", "arms", "cape"}) {
        const std::string path = folder.Path() + "/" + kind + ".tmdl2";
        EXPECT_NE(TestCommandOutput(tool + " sample " + path + " " + kind).find("bytes"), std::string::npos) << kind;
        parts += " " + path;
    }
    const std::string out = TestCommandOutput(tool + " merge" + parts);
    const std::string runs[] = {"merge flags 0 (none)", "merge flags 1 (bake morphs)", "merge flags 2 (never upcast)",
                                "merge flags 4 (cloth to mesh)", ""};
    for (int i = 0; i < 4; ++i) {
        const size_t at = out.find(runs[i]);
        ASSERT_NE(at, std::string::npos) << runs[i] << "\n" << out;
        const size_t end = i < 3 ? out.find(runs[i + 1]) : out.size();
        const std::string run = out.substr(at, end - at);
        const bool clothMesh = i == 3;
        const bool baked = i == 1;
        const bool rigid = i == 2;
        for (std::string line :
             {std::string("ready, "), std::string("materials: 4"), std::string("Materials/cape.tmat flags 0x108"),
              std::string("mesh 0: material 0, format pwi1, 8 vertices, 12 triangles, 1 reduced levels, ") +
                  (baked ? "0" : "1") + " morph targets",
              std::string("bindings: hand->0 head->2"), std::string(clothMesh ? "cloth: 2" : "cloth: 3"),
              std::string("mesh 2: material 2, format ") + (rigid ? "p1" : "pwi1") + ", 8 vertices",
              std::string(clothMesh ? "mesh 3: material 3, format pwin1, 32 vertices, 36 triangles"
                                    : "cloth 2: material 3, 320 vertex bytes, 18 triangles, 2 bindings"),
              std::string("properties 2, tool data yes")})
            EXPECT_NE(run.find(line), std::string::npos) << line << "\n" << run;
    }
}
