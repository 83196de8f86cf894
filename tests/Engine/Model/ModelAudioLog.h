/*
 * Each create appends a plain struct to a vector that owns it and returns the raw pointer, which
 * stays valid as long as the log lives. Reference counts only go up and down: nothing is freed at
 * zero, so a test can still read a count of 0 after the last release. Starts, stops, plays,
 * parameters and most emitter changes append a text line to one shared list, in call order, while
 * reference counting, orientation and scale leave none. The two availability switches act at the
 * moment of a create, so they must be set before it.
 */
#pragma once
// Stands for the audio engine of model instances: hands out emitters and
// scripts of its own and records every call in a log.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Model/Model.h"

struct ModelAudioEmitter {
    int id;
    int refs = 1;
    bool muted;
    IModelAudioTransform* transform;
};
struct ModelAudioScript {
    std::string name;
    int refs = 1;
    bool ready = true;
};

class CAudioLog final : public IModelAudioPort {
public:
    ModelAudioEmitter* EmitterCreate(bool muted, IModelAudioTransform* transform) override {
        if (!emittersAvailable)
            return nullptr;
        // The id is the vector's size before the append, so the first emitter logs as e0 and its
        // id is also its index in the vector.
        emitters.push_back(std::make_unique<ModelAudioEmitter>(ModelAudioEmitter{int(emitters.size()), 1, muted, transform}));
        Note("emitter create", emitters.back().get(), muted ? " muted" : "");
        return emitters.back().get();
    }
    void EmitterAddRef(ModelAudioEmitter* e) override { ++e->refs; }
    void EmitterRelease(ModelAudioEmitter* e) override { --e->refs; }
    void EmitterShutdown(ModelAudioEmitter* e) override { Note("emitter shutdown", e, ""); }
    void EmitterSetMuted(ModelAudioEmitter* e, bool muted) override {
        e->muted = muted;
        Note("emitter muted", e, muted ? " 1" : " 0");
    }
    void EmitterSetImportant(ModelAudioEmitter* e, bool important) override {
        Note("emitter important", e, important ? " 1" : " 0");
    }
    void EmitterSetOrientation(ModelAudioEmitter*, const float[3]) override {}
    void EmitterSetPosition(ModelAudioEmitter* e, const float p[3]) override {
        char text[64];
        std::snprintf(text, sizeof(text), " %g %g %g", double(p[0]), double(p[1]), double(p[2]));
        Note("emitter position", e, text);
    }
    ModelAudioScript* ScriptStart(ModelAudioEmitter* e, const char16_t* name, uint32_t flags) override {
        std::string text;
        // Each UTF-16 unit is cut down to one char, so only ASCII names read back unchanged in the
        // log.
        for (; *name; ++name)
            text += char(*name);
        scripts.push_back(std::make_unique<ModelAudioScript>(ModelAudioScript{text}));
        // Readiness is copied at the start: changing the switch later leaves this script as it is,
        // and a test makes it ready through its own field.
        scripts.back()->ready = scriptsReady;
        Note("script start", e, " " + text + " flags " + std::to_string(flags));
        return scripts.back().get();
    }
    void ScriptAddRef(ModelAudioScript* s) override { ++s->refs; }
    void ScriptRelease(ModelAudioScript* s) override { --s->refs; }
    void ScriptStop(ModelAudioScript* s) override { log.push_back("script stop " + s->name); }
    void ScriptSetScale(ModelAudioScript*, float) override {}
    void ScriptPlay(ModelAudioScript* s) override { log.push_back("script play " + s->name); }
    bool ScriptIsReady(ModelAudioScript* s) override { return s->ready; }
    void ScriptBeginUpdate(ModelAudioScript*) override { log.push_back("begin"); }
    void ScriptSetParam(ModelAudioScript*, uint64_t key, float a, float b, float c) override {
        char text[96];
        // %g keeps six significant digits, so the largest float reads 3.40282e+38 in an expected
        // line.
        std::snprintf(text, sizeof(text), "param %llu %g %g %g", static_cast<unsigned long long>(key), double(a),
                      double(b), double(c));
        log.push_back(text);
    }
    void ScriptEndUpdate(ModelAudioScript*) override { log.push_back("end"); }

    // Matches only at the start of a line and keeps call order: "script" gathers starts, stops and
    // plays, "script start" the starts alone.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }

    std::vector<std::string> log;
    std::vector<std::unique_ptr<ModelAudioEmitter>> emitters;
    std::vector<std::unique_ptr<ModelAudioScript>> scripts;
    bool emittersAvailable = true;
    bool scriptsReady = true;

private:
    // The rest must bring its own leading space: "emitter muted", emitter 0 and " 1" give "emitter
    // muted e0 1".
    void Note(const char* what, ModelAudioEmitter* e, const std::string& rest) {
        log.push_back(std::string(what) + " e" + std::to_string(e->id) + rest);
    }
};
