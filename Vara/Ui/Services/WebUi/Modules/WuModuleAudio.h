#pragma once
// "vl2/audio": a page drives one audio script of its own: "load" a global
// audio definition (which starts its script), "cue", "set" script values
// and "unload". The script stops when the page unbinds the module.

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Services/Token/Token.h"

namespace Audio {
class CScript;
}

namespace Ui {

// The content type of the global audio definitions a page may load.
constexpr uint32_t WEB_UI_AUDIO_DEF_TYPE = 168;

class WuModuleAudio final : public IWebModule {
public:
    // Starts the script of a file: a new reference, or null when the sound
    // engine takes no more scripts.
    using PlayScriptFn = Audio::CScript* (*)(const char16_t* fileName);
    explicit WuModuleAudio(PlayScriptFn play = nullptr);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder*) override { StopScript(); }
    Audio::CScript* GetScript() const { return m_script; }

private:
    ~WuModuleAudio() override;
    void StopScript();
    static Audio::CScript* ScriptCall(void* user, TwWebArray* args, unsigned count, Token64* name,
                                      IWebPromise* promise, const char16_t* noScript);
    static void DoCue(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoLoad(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoSet(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoUnload(void* user, TwWebArray* args, IWebPromise* promise);

    PlayScriptFn m_play;
    Audio::CScript* m_script = nullptr;
};

}  // namespace Ui
