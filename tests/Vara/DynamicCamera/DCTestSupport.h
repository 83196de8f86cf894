/*
 * Supplies the scripted surroundings in which camera code runs without a game. The subject hands
 * out whatever a test stored in its public fields, and its refresh turns pending input into input
 * visible until the next refresh. Behaviours and conditions are driven by the camera code and
 * leave counts or base values that a test can compare. The manager set-up joins a fixed pose with
 * a fixed parameter list, so expected numbers can be worked out by hand.
 */
#pragma once
// Doubles for the dynamic camera's tests: a subject with settable inputs
// and stats, behaviours and conditions that record what they were told,
// and the thirteen parameters the adapter gives the manager.

#include <cmath>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Vara/DynamicCamera/DCCameraData.h"
#include "Vara/DynamicCamera/DCCameraManager.h"

namespace dctest {

class CSubject final : public IDCSubject {
public:
    // Pending input becomes visible for one refresh and is then used up: without new input the
    // next call shows zeros. Tests that call a behaviour directly set delta and zoom instead and
    // skip this step.
    void Refresh(uint32_t) override {
        ++refreshes;
        delta = pendingDelta;
        zoom = pendingZoom;
        pendingDelta = {0, 0};
        pendingZoom = 0;
    }
    void ClearInput() override {
        delta = {0, 0};
        zoom = 0;
    }
    void Publish(const DCCameraData& result) override {
        ++publishes;
        std::vector<IDCListener*> list;
        // The list is emptied before anyone is called. A listener that registers again from Notify
        // thus waits for the next Publish and cannot disturb the loop, and one that wants to stay
        // has to register again.
        list.swap(listeners);
        for (IDCListener* l : list)
            l->Notify(result, this);
    }
    void AddListener(IDCListener* l) override { listeners.push_back(l); }
    // Removes every entry for l, duplicates included. After an erase the index steps back so that
    // the element that moved up is checked too; at index 0 it wraps round and the loop's increment
    // brings it back to 0.
    void RemoveListener(IDCListener* l) override {
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i] == l)
                listeners.erase(listeners.begin() + static_cast<long>(i--));
    }
    Coord3f GetPivot() const override { return pivot; }
    Coord3f GetFacing() const override { return DCRotate({1, 0, 0}, facing); }
    Quaternion GetFacingRotation() const override { return facing; }
    Coord3f GetModelPosition() const override { return pivot; }
    Quaternion GetModelOrientation() const override { return facing; }
    Coord2f GetInputDelta() const override { return delta; }
    int32_t GetZoomSteps() const override { return zoom; }
    uint32_t GetButtonA() const override { return buttonA; }
    uint32_t GetButtonB() const override { return buttonB; }
    void NotifyFreeLookBegin() override { ++freeLookBegins; }
    void NotifyFreeLookEnd() override { ++freeLookEnds; }
    void FaceDirection(const Coord3f& d) override { faced = d; }
    // Answers for any stat number with the same three values. Without a character it returns false
    // and leaves the outputs untouched.
    bool GetStat(uint32_t, float* c, float* lo, float* hi) const override {
        if (!hasCharacter)
            return false;
        *c = stat[0], *lo = stat[1], *hi = stat[2];
        return true;
    }

    Coord3f pivot = {0, 0, 0};
    Quaternion facing = {0, 0, 0, 1};
    Coord2f delta = {0, 0}, pendingDelta = {0, 0};
    int32_t zoom = 0, pendingZoom = 0;
    uint32_t buttonA = 0, buttonB = 0;
    bool hasCharacter = true;
    float stat[3] = {50, 0, 100};
    int refreshes = 0, publishes = 0, freeLookBegins = 0, freeLookEnds = 0;
    Coord3f faced = {0, 0, 0};
    std::vector<IDCListener*> listeners;
};

// Counts its calls and remembers the last input it saw.
class CRecorder final : public IDCBehavior {
public:
    void OnActivate(DCCameraData*, IDCSubject*) override { ++activations; }
    void OnDeactivate(DCCameraData*, IDCSubject*) override { ++deactivations; }
    void Update(uint32_t, IDCSubject* subject, DCCameraData*) override {
        ++updates;
        seen.push_back(subject->GetInputDelta().x);
    }
    int activations = 0, deactivations = 0, updates = 0;
    std::vector<float> seen;
};

// Writes a fixed base pivot and distance.
class CPlace final : public IDCBehavior {
public:
    CPlace(Coord3f p, float d) : pivot(p), distance(d) {}
    // Writes the base values, not the finished pose, and repeats them at each update.
    void Update(uint32_t, IDCSubject*, DCCameraData* data) override {
        data->SetBasePivot(pivot);
        data->SetBaseDistance(distance);
    }
    Coord3f pivot;
    float distance;
};

// Reads the test's own bool at each evaluation, so a test can flip the condition between updates.
// The bool must outlive the condition.
class CFlag final : public IDCCondition {
public:
    explicit CFlag(bool* on) : m_on(on) {}
    bool Evaluate(uint32_t, IDCSubject*, DCCameraData*) override { return *m_on; }

private:
    bool* m_on;
};

// The position in the list is the parameter's number, with minimum, maximum and default in that
// order. Entry 0 is the field of view in degrees and entry 1 the distance.
inline TArray<DCCameraParameter> Parameters() {
    TArray<DCCameraParameter> p;
    p.SetCount(CAMERA_PARAMETERS);
    p[0].InitRange(25, 70, 50);
    p[1].InitRange(100, 600, 300);
    p[2].InitRange(0.5f, 2.0f, 1.0f);
    p[3].InitRange(0, 0, 0);
    p[4].InitRange(0, 100, 50);
    p[5].InitRange(0, 0, 0);
    p[6].InitRange(0, 100, 50);
    for (unsigned i = 7; i < CAMERA_PARAMETERS; ++i)
        p[i].InitRange(0, 1, 0);
    return p;
}

inline void InitManager(DCCameraManager* m) {
    // The upper pitch limit comes first, then the lower one: plus and minus 80 degrees in radians.
    const float limits[2] = {1.3962634f, -1.3962634f};
    m->Init({1, 0, 0}, {0, 0, -1}, {0, 0, 0}, {0, 0, 0, 1}, limits, 300, Parameters(), 0);
}

inline float Length(const Coord3f& v) { return std::sqrt(MathDot(v, v)); }

}  // namespace dctest
