#pragma once
// The model instances' audio port over the audio engine: a model's emitter is
// an engine emitter that asks the model for its bone positions, and its
// scripts are engine script instances started on that emitter. Installed by
// AuModulesInstall; models stay silent without it.

class IModelAudioPort;
struct ModelAudioEmitter;
struct ModelAudioScript;
namespace Audio {
class CEmitter;
class CScript;
}  // namespace Audio

IModelAudioPort* AuModelPortGet();
// The engine's script instance behind a model's script (the reference stays the caller's).
Audio::CScript* AuModelPortScript(ModelAudioScript* script);
// The engine's emitter under a model's (the reference stays the caller's).
Audio::CEmitter* AuModelPortEmitter(ModelAudioEmitter* emitter);
// Hands the port to the model module (null takes it out again).
void AuModelPortInstall(bool install);
