// VlModelTool play FILE ANIMATION --times T,T...: loads FILE as a model
// instance, plays ANIMATION on layer 0 and, at each time (seconds from the
// play's start, ascending), runs the per-frame model pass and prints every
// bone's world position.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Basics/MathTypes.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Services/Asset/Asset.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Token/Token.h"
#include "tools/ModelTool/ModelToolFile.h"

namespace {

// Seconds, ascending and finite; false for anything else.
bool ParseTimes(const char* text, std::vector<double>* times) {
    std::string list = text;
    size_t start = 0;
    // The <= lets a trailing comma be caught. For "0," the second pass starts at 2, the length of
    // the text, and finds an empty item, which is rejected.
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        const double t = std::strtod(item.c_str(), &end);
        // Writing !(t >= 0.0) also refuses NaN, and the upper limit refuses infinity. A non-zero
        // *end means text was left over, as in "1s". Equal neighbours pass, so "0,0.5,0.5" is
        // accepted.
        if (item.empty() || *end || !(t >= 0.0) || t > 1e6 || (!times->empty() && t < times->back()))
            return false;
        times->push_back(t);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return !times->empty();
}

}  // namespace

// Returns 2 for a bad time list, and 1 for an unreadable file, a model without bones or a missing
// animation. Both early returns come before any startup, so they have nothing to shut down.
int ModelToolPlay(const char* path, const char* animation, const char* timeList) {
    std::vector<double> times;
    if (!ParseTimes(timeList, &times)) {
        std::fprintf(stderr, "VlModelTool: times must be ascending seconds, as 0,0.25,0.5\n");
        return 2;
    }
    const char16_t* assetPath = nullptr;
    if (!ModelToolServeFile(path, &assetPath)) {
        std::fprintf(stderr, "VlModelTool: cannot read %s\n", path);
        return 1;
    }

    // The job manager starts before the model system and is shut down after it.
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 1;
    JmStartup(&setup);
    ModelStartup();
    int result = 0;
    IModel* model = ModelCreateFromFile(ModelCreateDesc{assetPath, MODEL_LOAD_SYNCHRONOUS});
    if (!model->IsLoaded() || model->GetBoneCount() == 0) {
        std::fprintf(stderr, "VlModelTool: %s did not load with a skeleton\n", path);
        result = 1;
    } else {
        ModelAnimPlayDesc play;
        play.Init(Token64(animation).Bits());
        play.flags = ANIM_PLAY_NOTIFY_MISSING;
        uint32_t controlId = 0;
        model->PlayAnimation(0, play, &controlId);
        // The id was set to 0 beforehand, so a value still 0 means that no animation was started.
        if (!controlId) {
            std::fprintf(stderr, "VlModelTool: %s has no animation %s\n", path, animation);
            result = 1;
        }
        double now = 0.0;
        for (size_t i = 0; i < times.size() && !result; ++i) {
            // The pass takes a step, not a time: 0,0.25,0.5 gives steps of 0, 0.25 and 0.25.
            // Taking now from the list rather than summing the float steps keeps rounding from
            // building up.
            const float step = static_cast<float>(times[i] - now);
            now = times[i];
            ModelUpdate(0, step, step);
            std::printf("t=%.3f\n", times[i]);
            for (uint32_t bone = 0; bone < model->GetBoneCount(); ++bone) {
                Coord3f p{};
                model->GetWorldBonePosition(static_cast<int32_t>(bone), &p);
                std::printf("  bone %u: %.3f %.3f %.3f\n", bone, p.x, p.y, p.z);
            }
        }
    }
    // The model must go before the system that owns it shuts down, and this runs on the failure
    // paths above as well.
    model->Release();
    ModelShutdown();
    AssetClearBackend();
    JmShutdown();
    return result;
}
