#pragma once
// The character-create sequence set: one set for the whole process holding
// the base sequence (the race and sex steps) and a sequence per profession,
// each a cinema scene loaded through the cinema context by its file id
// (ScnCinemaFiles.h). The character-create loading frame loads them; once
// the base sequence and every profession's have loaded, the set tells the
// view through its host. The scene uses them and releases them when it
// goes.

#include <cstdint>

#include "Engine/Cinema/CinScene.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"

struct ScnCharCreateSequenceHost {
    // The festival flag: profession 8's other sequence.
    bool (*festival)();
    // The sequences have all loaded.
    void (*loaded)();
    // The path a file id opens (the archive's own when empty).
    void (*filePath)(uint32_t fileId, char16_t* path, unsigned chars);
};
void ScnCharCreateSequenceSetHost(const ScnCharCreateSequenceHost& host);

// Loads the set's sequences; those already loading or loaded stay.
void CharCreateLoadSequences();
// Stops and releases every sequence of the set (profession slots, then the
// base sequence).
void CharCreateReleaseSequences();
// A sequence of the set: slot 0 the base sequence, 1 to 9 the professions';
// null for an empty or unknown slot.
Cinema::CScene* CharCreateSequence(unsigned slot);
// Whether every sequence of the set has loaded.
bool CharCreateSequencesLoaded();
// The character-create scene whose doll and pet the sequences stage, and
// that answers their race query (0: none, and the queries go unanswered).
void CharCreateSequencesSetScene(uint32_t frameId);
// Every sequence of the set lets go of a model the scene is about to
// release.
void CharCreateSequencesForget(const void* model);

// A staged sequence's commands and variables by the names the character
// screens give them (each name's token); a command's argument is the
// invalid token. Nothing for a null sequence; a command the sequence has
// no script for is ignored.
void ScnSequenceCommand(Cinema::CScene* sequence, const char16_t* command);
void ScnSequenceSetFloat(Cinema::CScene* sequence, const char16_t* variable, float value);
void ScnSequenceSetToken(Cinema::CScene* sequence, const char16_t* variable, uint64_t token);
