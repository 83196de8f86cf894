#include "Vara/Main/MainSound.h"

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Vara/Param/Param.h"

namespace {

constinit bool s_soundStarted = false;

}  // namespace

void MainSoundStart(void (*line)(const char* text)) {
    if (s_soundStarted)
        return;
    const bool wanted = !ParamGetFlag(PARAM_FLAG_NOSOUND);
    // Asking SDL for its devices starts its audio on the driver the
    // environment names (SDL_AUDIODRIVER), as the output will.
    const int devices = wanted ? AuSdlCountDevices() : -1;
    if (devices > 0) {
        AuOutputSetChoice(AU_OUTPUT_AUTO);
        line("Vl2: sound through SDL's output");
    } else {
        AuOutputSetChoice(AU_OUTPUT_NULL);
        line(wanted ? "Vl2: no sound device: the sound goes to the null sink"
                    : "Vl2: -nosound: the sound goes to the null sink");
    }
    const Audio::DeviceConfig config;
    AudioInitialize(u"", nullptr, &config, nullptr);
    s_soundStarted = true;
}

void MainSoundStop() {
    if (!s_soundStarted)
        return;
    AudioContext().Shutdown();
    s_soundStarted = false;
}
