/*
 * Lets a page drive one audio script through four promise calls. "load" turns a GUID into a
 * content record, takes the file name from the record and starts the script. "cue" and "set" then
 * act on that script through ScriptCall, which rejects them while none is held. The shared state
 * is m_script, the module's one reference, and StopScript is where it is given up. Arguments are
 * checked before the script is touched, so a malformed call leaves the playing script as it was.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleAudio.h"

#include <cstdio>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Audio/AuScript.h"
#include "Services/Token/Token.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"

namespace Ui {

namespace {

// The cast is valid because Bind registers this as the user pointer of the four functions.
WuModuleAudio* AudioSelf(void* user) { return static_cast<WuModuleAudio*>(user); }

Audio::CScript* AudioPlayDefault(const char16_t* fileName) { return Audio::AudioPlayScript(fileName, nullptr, 0); }

// A GUID argument: null is the zero GUID.
bool AudioReadGuid(TwWebArray* args, unsigned index, Guid* out, IWebPromise* promise) {
    const TRef<TwWebValue> value = args->Get(index);
    *out = Guid{};
    if (!value || value->IsNull())
        return true;
    if (!value->IsString()) {
        WebUiRejectParam(promise, index, u"Invalid type; expected string or null");
        return false;
    }
    // The parse writes straight into the caller's out, so after a false return its value must not
    // be used.
    if (!GuidFromStr(value->GetStringPtr(), out)) {
        WebUiRejectParam(promise, index, u"Could not parse guid");
        return false;
    }
    return true;
}

// A token argument: null is the empty token; a name that is no token's is refused.
bool AudioReadToken(TwWebArray* args, unsigned index, Token64* out, IWebPromise* promise) {
    const TRef<TwWebValue> value = args->Get(index);
    *out = Token64();
    if (!value || value->IsNull())
        return true;
    if (!value->IsString()) {
        WebUiRejectParam(promise, index, u"Invalid type; expected string or null");
        return false;
    }
    const char16_t* name = value->GetStringPtr();
    // Null and "" skip the name check and become the empty token; only a non-empty name can be
    // refused.
    if (name && name[0] && !Token64::IsValidName(name)) {
        WebUiRejectParam(promise, index, u"Invalid token name");
        return false;
    }
    *out = Token64(name);
    return true;
}

// The record of the Guid when it is a global audio definition.
const void* AudioFindDef(const Guid& id) {
    // FindByGuid takes no type, so the GUID of some other kind of content would be found too. The
    // walk over the definitions of WEB_UI_AUDIO_DEF_TYPE accepts the record only if it is one of
    // them, by address. Without it DoLoad would read a file reference at AUDIO_DEF_FILE from a
    // record of another layout.
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(id) : nullptr;
    if (!record)
        return nullptr;
    uint32_t cursor = 0;
    while (const void* def = content->GetNext(WEB_UI_AUDIO_DEF_TYPE, &cursor))
        if (def == record)
            return record;
    return nullptr;
}

}  // namespace

// A null play selects AudioPlayDefault, so m_play can be called without a check.
WuModuleAudio::WuModuleAudio(PlayScriptFn play) : m_play(play ? play : AudioPlayDefault) {}

WuModuleAudio::~WuModuleAudio() { StopScript(); }

// Gives up the reference m_play returned. The pointer is cleared afterwards, so a repeated call
// does nothing: "unload" without a script still resolves, and the destructor may follow Unbind.
void WuModuleAudio::StopScript() {
    if (!m_script)
        return;
    m_script->Stop();
    m_script->Release();
    m_script = nullptr;
}

void WuModuleAudio::Bind(TwWebBinder* binder) {
    binder->BindPromise(u"cue", DoCue, this);
    binder->BindPromise(u"load", DoLoad, this);
    binder->BindPromise(u"set", DoSet, this);
    binder->BindPromise(u"unload", DoUnload, this);
}

void WuModuleAudio::DoLoad(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    Guid id;
    // A GUID that does not parse returns here, before StopScript, and the current script plays on.
    // A GUID that parses but names no definition fails later, when the old script is already gone.
    if (!AudioReadGuid(args, 0, &id, promise))
        return;
    WuModuleAudio* self = AudioSelf(user);
    // The old script goes whether or not the new one comes.
    self->StopScript();
    const void* def = AudioFindDef(id);
    if (!def) {
        promise->RejectText(u"GlobalAudioDef not found. No script was bound to module.");
        return;
    }
    const char16_t* file =
        ContentArenaText(BytesLoadLe32(static_cast<const uint8_t*>(def) + ContentSchema::AUDIO_DEF_FILE));
    if (!file || !file[0]) {
        promise->RejectText(u"GlobalAudioDef file not specified.");
        return;
    }
    // m_script is empty here because StopScript ran above; assigning over a held script would lose
    // its reference.
    self->m_script = self->m_play(file);
    if (!self->m_script) {
        // The sound engine is at its limit of scripts.
        promise->RejectText(u"Could not create the audio script.");
        return;
    }
    self->m_script->Play();
    promise->Resolve(nullptr);
}

// The first argument's token and the bound script, for a call of count
// arguments; null (the promise settled) when either is missing.
Audio::CScript* WuModuleAudio::ScriptCall(void* user, TwWebArray* args, unsigned count, Token64* name,
                                          IWebPromise* promise, const char16_t* noScript) {
    // The token is read before the script is looked up, so a bad name is reported as such even
    // when no script is loaded.
    if (!WebUiCheckArgCount(args, count, promise) || !AudioReadToken(args, 0, name, promise))
        return nullptr;
    Audio::CScript* script = AudioSelf(user)->m_script;
    if (!script)
        promise->RejectText(noScript);
    return script;
}

void WuModuleAudio::DoCue(void* user, TwWebArray* args, IWebPromise* promise) {
    Token64 cue;
    Audio::CScript* script =
        ScriptCall(user, args, 1, &cue, promise, u"No script attached to module. Cue request not observed");
    if (!script)
        return;
    script->SetCue(cue, 0.0f, true);
    promise->Resolve(nullptr);
}

void WuModuleAudio::DoSet(void* user, TwWebArray* args, IWebPromise* promise) {
    Token64 name;
    Audio::CScript* script =
        ScriptCall(user, args, 2, &name, promise, u"No script bound to module. Token property not set.");
    if (!script)
        return;
    const TRef<TwWebValue> value = args->Get(1);
    // The value's own type picks the setter: 0.5 goes in as a number, "abc" as a token. Null, a
    // missing value and other types end in the rejection below.
    if (value && value->IsNumber()) {
        script->SetScriptPropertyNumber(name, static_cast<float>(value->GetDouble()));
    } else if (value && value->IsString()) {
        Token64 token;
        // Index 1 makes a rejection name the second argument. The value is known to be a string
        // here, so the null case of AudioReadToken does not arise, but "" does and sets the empty
        // token.
        if (!AudioReadToken(args, 1, &token, promise))
            return;
        script->SetScriptPropertyToken(name, token);
    } else {
        char nameText[16] = {};
        Token64::ToString(nameText, sizeof nameText, name);
        char narrow[96];
        // The fixed text is 43 characters and nameText holds at most 15, so the message needs no
        // more than 58 of the 96.
        std::snprintf(narrow, sizeof narrow, "Property '%s' unset: Value type not supported", nameText);
        char16_t text[96] = {};
        // Widens character by character and stops one short of the end, so the zeroed last element
        // terminates the text.
        for (unsigned i = 0; narrow[i] && i + 1 < sizeof text / sizeof text[0]; ++i)
            text[i] = static_cast<char16_t>(narrow[i]);
        promise->RejectText(text);
        return;
    }
    promise->Resolve(nullptr);
}

void WuModuleAudio::DoUnload(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    AudioSelf(user)->StopScript();
    promise->Resolve(nullptr);
}

}  // namespace Ui
