#pragma once
// A scene of the cinema context as the playing cinema scene's cinematic:
// it loads the scene through the context as the scene's host, plays it once
// it is ready, and turns the scene's events into the playing scene's: a
// paused scene offers the continue button, a finished or failed one ends
// the cinematic. Clicks and the continue button go to the scene's next
// marker, the top button replays it from the start and the corner button
// stops it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Cinema/CinScene.h"
#include "Vara/Ui/Scenes/ScnCinema.h"

class CScnSceneCinematic final : public IScnCinematic, private Cinema::ISceneNotify {
public:
    CScnSceneCinematic() = default;
    ~CScnSceneCinematic();
    CScnSceneCinematic(const CScnSceneCinematic&) = delete;
    CScnSceneCinematic& operator=(const CScnSceneCinematic&) = delete;

    // False when the load failed at once; the cinematic has then ended.
    bool LoadFromFile(const char16_t* fileName);
    bool LoadFromImage(const void* image, uint32_t size);
    // Lets go of the scene; the playing scene hears it as released.
    void Release();
    Cinema::CScene* GetScene() const { return m_scene; }
    unsigned GetListenerCount() const { return m_listeners.Count(); }
    // Whether the top button (replay) is offered and whether the corner
    // button names the whole sequence.
    void SetOffersReplay(bool offers) { m_offersReplay = offers; }
    void SetCornerEndsSequence(bool ends) { m_endsSequence = ends; }

    void AddListener(IScnCinematicNotify* notify) override;
    void RemoveListener(IScnCinematicNotify* notify) override;
    void Advance() override;
    void PressTop() override;
    void PressCorner() override;
    bool HasTopButton() override { return m_offersReplay; }
    bool HidesButtons() override { return false; }
    bool CornerEndsSequence() override { return m_endsSequence; }

private:
    void OnReady(Cinema::CScene* scene) override;
    void OnPaused(Cinema::CScene* scene) override;
    void OnFinished(Cinema::CScene* scene) override;
    void OnLoadFailed(Cinema::CScene* scene) override;
    bool Loaded(Cinema::CScene* scene);
    template <class F>
    void Tell(F call);

    Cinema::CScene* m_scene = nullptr;
    TArray<IScnCinematicNotify*> m_listeners;
    bool m_waiting = false;
    bool m_offersReplay = false;
    bool m_endsSequence = false;
};
