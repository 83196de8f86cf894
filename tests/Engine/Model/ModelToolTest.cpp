// VlModelTool as a user runs it: the sample it writes loads through the
// manager with its chunks, materials, bones and durations, and a cut copy
// shows the fallback box; the old chunks it writes load at the current
// versions; the scene holds a sword in the hand, feet on a step and a
// ponytail that settles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

namespace {

struct SceneToolLightSlot {
    bool filled = false;
    unsigned record = 0;
    std::vector<double> at;  // x y z
    unsigned rgb[3] = {};
};

struct SceneToolFrame {
    std::map<std::string, std::vector<double>> at;  // "sword tip", "hand", ... -> x y z
    std::vector<std::string> calls;
    std::vector<SceneToolLightSlot> lights;
    std::map<unsigned, std::vector<double>> lightSent;  // scene light -> the position sent to it
    std::map<unsigned, std::vector<double>> streakAnchors;  // the sword streak's anchor -> its place
};

// The frames of the scene command's output, in order.
std::vector<SceneToolFrame> SceneToolFrames(const std::string& out) {
    std::vector<SceneToolFrame> frames;
    std::istringstream lines(out);
    std::string line;
    bool inFrame = false;
    while (std::getline(lines, line)) {
        if (line.rfind("frame ", 0) == 0) {
            frames.emplace_back();
            inFrame = true;
        } else if (line == "setup" || line == "end") {
            inFrame = false;
        } else if (inFrame && line.rfind("  call ", 0) == 0) {
            frames.back().calls.push_back(line.substr(7));
        } else if (inFrame && line.rfind("  light slot ", 0) == 0) {
            SceneToolLightSlot slot;
            unsigned index = 0;
            double x, y, z;
            slot.filled = std::sscanf(line.c_str(), "  light slot %u record %u at %lf %lf %lf colour %u %u %u", &index,
                                      &slot.record, &x, &y, &z, &slot.rgb[0], &slot.rgb[1], &slot.rgb[2]) == 8;
            if (slot.filled)
                slot.at = {x, y, z};
            frames.back().lights.push_back(slot);
        } else if (inFrame && line.rfind("  effect call ", 0) == 0) {
            unsigned light = 0, anchor = 0;
            double x, y, z;
            if (std::sscanf(line.c_str(), "  effect call light %u position %lf %lf %lf", &light, &x, &y, &z) == 4)
                frames.back().lightSent[light] = {x, y, z};
            if (std::sscanf(line.c_str(), "  effect call streak 1 anchor %u at %lf %lf %lf", &anchor, &x, &y, &z) == 4)
                frames.back().streakAnchors[anchor] = {x, y, z};
        } else if (inFrame && line.size() > 16 && line.rfind("  port calls:", 0) != 0) {
            std::string name = line.substr(2, 13);
            name.erase(name.find_last_not_of(' ') + 1);
            double x, y, z;
            if (std::sscanf(line.c_str() + 15, "%lf %lf %lf", &x, &y, &z) == 3)
                frames.back().at[name] = {x, y, z};
        }
    }
    return frames;
}

double SceneToolDistance(const std::vector<double>& a, const std::vector<double>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

TEST(ModelToolTest, SceneHoldsTheSwordPutsTheFeetOnTheStepAndSettlesThePonytail) {
    const std::string out = TestCommandOutput(std::string(VL_MODEL_TOOL) + " scene");
    // Both render models are made before the first frame and released after the last.
    for (const char* line : {"setup\n  call r1 create submodels=2 bones=16", "call r2 create submodels=3 bones=2",
                             "end\n", "call r1 release", "call r2 release"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    const std::vector<SceneToolFrame> frames = SceneToolFrames(out);
    ASSERT_EQ(frames.size(), 60u) << out;
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        const SceneToolFrame& frame = frames[f];
        for (const char* name : {"sword tip", "head", "hand", "left ankle", "right ankle", "ponytail end"})
            ASSERT_EQ(frame.at.count(name), 1u) << name;
        ASSERT_EQ(frame.lights.size(), 3u) << "quality level 1 keeps three light slots";
        // Every frame poses both models for the render scene.
        for (const char* call : {"r1 lock composite", "r2 lock composite"})
            EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), call), frame.calls.end()) << call;
        // The blade points 60 ahead of the hand wherever the hand is.
        const std::vector<double>& tip = frame.at.at("sword tip");
        const std::vector<double>& hand = frame.at.at("hand");
        EXPECT_NEAR(tip[0] - hand[0], 0.0, 1e-3);
        EXPECT_NEAR(tip[1] - hand[1], -60.0, 1e-3);
        EXPECT_NEAR(tip[2] - hand[2], 0.0, 1e-3);
        // The sword's streak trails from its grip to its tip.
        ASSERT_EQ(frame.streakAnchors.count(1), 1u);
        EXPECT_LT(SceneToolDistance(frame.streakAnchors.at(1), tip), 1e-3);
        EXPECT_LT(SceneToolDistance(frame.streakAnchors.at(0), hand), 1e-3);
    }
    // The biped walked 30 units forward (-y), carrying the hand that it holds
    // 25 ahead of its body.
    EXPECT_NEAR(frames.back().at.at("hand")[1], -55.0, 1e-3);

    // Once the feet have settled, each ankle stands 10 above the ground under
    // it: the left over level ground, the right on the 10-unit step (z is down).
    for (size_t f = 40; f < frames.size(); ++f) {
        EXPECT_NEAR(-frames[f].at.at("left ankle")[2], 10.0, 0.05) << "frame " << f + 1;
        EXPECT_NEAR(-frames[f].at.at("right ankle")[2], 20.0, 0.05) << "frame " << f + 1;
    }

    // The ponytail swings while the biped walks and comes to rest after it
    // stops: measured against the hand, which moves with the body.
    auto tailFromHand = [&](size_t f) {
        const std::vector<double>& tail = frames[f].at.at("ponytail end");
        const std::vector<double>& hand = frames[f].at.at("hand");
        return std::vector<double>{tail[0] - hand[0], tail[1] - hand[1], tail[2] - hand[2]};
    };
    double early = 0.0, late = 0.0;
    for (size_t f = 1; f < 15; ++f)
        early = std::max(early, SceneToolDistance(tailFromHand(f), tailFromHand(f - 1)));
    for (size_t f = 50; f < frames.size(); ++f)
        late = std::max(late, SceneToolDistance(tailFromHand(f), tailFromHand(f - 1)));
    EXPECT_GT(early, 1.0);
    EXPECT_LT(late, 0.01);

    // The three effect lights of the model files (the biped's head and hand,
    // the sword's tip) take their records in the first frame's pass, after
    // the pool's update: the slots fill in the second frame and then keep
    // their records, each light at its bone as the bone moves.
    for (const SceneToolLightSlot& slot : frames[0].lights)
        EXPECT_FALSE(slot.filled);
    struct SceneToolLightOf {
        unsigned rgb[3];
        const char* bone;
    };
    const SceneToolLightOf lightsOf[] = {
        {{255, 200, 120}, "head"}, {{120, 255, 120}, "hand"}, {{80, 120, 255}, "sword tip"}};
    for (size_t f = 1; f < frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        std::vector<const char*> seen;
        for (size_t s = 0; s < 3; ++s) {
            const SceneToolLightSlot& slot = frames[f].lights[s];
            ASSERT_TRUE(slot.filled) << "slot " << s;
            EXPECT_EQ(slot.record, frames[1].lights[s].record) << "slot " << s << " keeps its record";
            const SceneToolLightOf* of = nullptr;
            for (const SceneToolLightOf& candidate : lightsOf)
                if (std::equal(candidate.rgb, candidate.rgb + 3, slot.rgb))
                    of = &candidate;
            ASSERT_NE(of, nullptr) << "slot " << s << " shows a light of the files";
            seen.push_back(of->bone);
            EXPECT_LT(SceneToolDistance(slot.at, frames[f].at.at(of->bone)), 1e-3) << of->bone;
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each light shows once";
        // Each scene light (made in slot order in the second frame) is sent
        // where its record was as the frame began: all of it first, then the
        // position whenever that moved (the printout rounds to 0.001).
        if (f >= 2)
            for (unsigned light = 1; light <= 3; ++light) {
                const SceneToolLightSlot& before = frames[f - 1].lights[light - 1];
                const auto sent = frames[f].lightSent.find(light);
                const bool moved = f == 2 || SceneToolDistance(before.at, frames[f - 2].lights[light - 1].at) > 2e-3;
                if (moved) {
                    EXPECT_NE(sent, frames[f].lightSent.end()) << "light " << light;
                }
                if (sent != frames[f].lightSent.end()) {
                    EXPECT_LT(SceneToolDistance(sent->second, before.at), 2e-3) << "light " << light;
                }
            }
    }
    // Standing still, the lights are sent nothing more.
    for (size_t f = 40; f < frames.size(); ++f)
        EXPECT_TRUE(frames[f].lightSent.empty()) << "frame " << f + 1;
    EXPECT_NEAR(frames[1].lights[0].at[1] - frames.back().lights[0].at[1], 26.0, 1e-3) << "the light walked along";
    for (const char* line :
         {"effect call light 1 release", "effect call light 2 release", "effect call light 3 release"})
        EXPECT_NE(out.find(line, out.find("end\n")), std::string::npos) << line;
}
