#pragma once
// A client agent world on a recording scene, with agents of a plain test
// kind behind a recording collider and a listener that writes what it hears.

#include <cstring>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgCommand.h"
#include "Engine/Agent/AgWorld.h"

#include <gtest/gtest.h>

namespace agtest {

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    std::string Joined() const {
        std::string all;
        for (const std::string& line : lines)
            all += (all.empty() ? "" : " ") + line;
        return all;
    }
};

class RecordingScene final : public IAgentScene {
public:
    explicit RecordingScene(Journal* journal) : m_journal(journal) {}
    // The count goes up and down with the calls, so 0 means that additions and removals balance.
    void AddAdvanceListener(CAgentWorld*) override { ++listeners; }
    void RemoveAdvanceListener(CAgentWorld*) override { --listeners; }
    void BeginBatch() override { m_journal->Add("begin"); }
    void EndBatch() override { m_journal->Add("end"); }
    void OnSectionChanged(uint32_t a, uint32_t b, uint32_t sectionId) override {
        // The section id arrives last but is printed first: the call (1, 2, 9) becomes "section 9
        // 1 2".
        m_journal->Add("section " + std::to_string(sectionId) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    int listeners = 0;

private:
    Journal* m_journal;
};

class RecordingSender final : public IAgentMsgSender {
public:
    void Send(uint32_t, uint32_t bytes, const void* message) override {
        const auto* at = static_cast<const uint8_t*>(message);
        // The bytes are copied so that a test can read them long after Send has returned.
        sent.emplace_back(at, at + bytes);
    }
    // The id is the first two bytes, low byte first: a message that starts with 18, 0 gives 18.
    uint32_t Id(unsigned index) const { return sent[index][0] | (sent[index][1] << 8); }
    std::vector<std::vector<uint8_t>> sent;
};

// Releases at once, or holds the release until Finish when deferred.
class RecordingCollider final : public IAgentCollider {
public:
    explicit RecordingCollider(Journal* journal) : m_journal(journal) {}
    void Release(CAgent* owner) override {
        m_journal->Add("release");
        // A deferred release keeps the agent in the middle of its destruction until the test calls
        // Finish.
        if (defer) {
            m_owner = owner;
            return;
        }
        owner->FinishDestroy();
    }
    void SetQueryBox(const float[3], uint32_t) override { m_journal->Add("box"); }
    void RemoveQueryBox() override { m_journal->Add("unbox"); }
    void GetPosition(float out[3]) const override { std::memcpy(out, position, sizeof position); }
    // Valid only after a deferred Release, which is what sets the owner; before that the pointer
    // is null. Call it once for each such release.
    void Finish() { m_owner->FinishDestroy(); }
    float position[3] = {};
    bool defer = false;

private:
    Journal* m_journal;
    CAgent* m_owner = nullptr;
};

class RecordingNotify final : public IAgentNotify {
public:
    RecordingNotify(Journal* journal, uint32_t id) : m_journal(journal), m_id(std::to_string(id)) {}
    void OnCreated() override { Add("created"); }
    void OnEnteredWorld() override { Add("entered"); }
    void OnLeftWorld() override { Add("left"); }
    void OnRevealed() override { Add("revealed"); }
    void OnHidden() override { Add("hidden"); }
    void OnDestroyRequested() override { Add("destroy-requested"); }
    void OnDetached() override { Add("detached"); }
    // Only the low 16 bits of the sequence are printed, so a sequence of 0x10003 is heard as
    // "started:3". The same goes for the finished and interrupted lines.
    void OnCommandStarted(uint32_t, const AgentBehavior& b) override { Add("started:" + std::to_string(b.sequence & 0xFFFF)); }
    void OnCommandFinished(uint32_t, const AgentBehavior& b) override { Add("finished:" + std::to_string(b.sequence & 0xFFFF)); }
    void OnCommandInterrupted(uint32_t, const AgentBehavior& b) override {
        Add("interrupted:" + std::to_string(b.sequence & 0xFFFF));
    }
    void OnStop(uint32_t) override { Add("stop"); }
    void OnAction(float, uint32_t ms, uint32_t, const AgentBehavior&) override { Add("action " + std::to_string(ms)); }
    void OnBehavior(uint32_t, const AgentBehavior&) override { Add("behavior"); }
    void OnEvent(uint32_t, const AgentBehavior&) override { Add("event"); }

private:
    void Add(const std::string& what) { m_journal->Add(m_id + ":" + what); }
    Journal* m_journal;
    std::string m_id;
};

class RecordingFactory final : public IAgentFactory {
public:
    explicit RecordingFactory(Journal* journal) : m_journal(journal) {}
    ~RecordingFactory() {
        // The factory owns its listeners and keeps them until it goes itself, so an agent can
        // still report its detachment through one.
        for (RecordingNotify* notify : m_made)
            delete notify;
    }
    IAgentNotify* Create(CAgent* agent, const void*) override {
        m_made.push_back(new RecordingNotify(m_journal, agent->GetAgentId()));
        return m_made.back();
    }

private:
    Journal* m_journal;
    std::vector<RecordingNotify*> m_made;
};

// A plain agent kind: one category, an optional collider, hooks in its steps.
class TestAgent final : public CAgent {
public:
    TestAgent(CAgentWorld* world, uint32_t id, uint32_t type, uint32_t category, IAgentCollider* collider)
        : CAgent(world, id, type, category, 0, 0, 1.0f) {
        (void)FinishConstruction(collider, nullptr);
    }
    void Advance(uint32_t dtMs) override {
        // The agent's own step comes first, so the hook sees the state that the step has left.
        CAgent::Advance(dtMs);
        if (onAdvance)
            onAdvance(this);
    }
    void FinishDestroy() override {
        CompleteDestruction();
        if (onDestroyed)
            onDestroyed(this);
    }
    void (*onAdvance)(TestAgent*) = nullptr;
    void (*onDestroyed)(TestAgent*) = nullptr;
    void* user = nullptr;

    // Static and not reset here, so the count runs on from test to test: compare it with a value
    // taken earlier.
    static inline int s_deleted = 0;

private:
    friend struct MemAccess;
    // A private destructor keeps a test from deleting an agent directly or placing it on the
    // stack; MemAccess is let in as a friend.
    ~TestAgent() override { ++s_deleted; }
};

class AgentWorldTest : public testing::Test {
protected:
    static void SetUpTestSuite() { AgentStartup(); }
    void SetUp() override {
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
        world = AgentWorldGet();
        world->SetSender(&sender);
        world->Start(AgentContextGet(), &scene);
        // Make passes the category as the type too, so these registrations give its agents a
        // listener for the values 0 to 2.
        AgentRegisterFactory(0, &factory);
        AgentRegisterFactory(1, &factory);
        AgentRegisterFactory(2, &factory);
    }
    void TearDown() override {
        // The context stops being the current one before it is destroyed, so nothing is left
        // pointing at a dead one.
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
        // Freed after the context, so that a collider still exists if an agent left over in the
        // world releases it during the teardown.
        for (RecordingCollider* collider : colliders)
            delete collider;
    }
    TestAgent* Make(uint32_t id, uint32_t category = AGENT_CATEGORY_DYNAMIC, bool withCollider = true) {
        RecordingCollider* collider = nullptr;
        // Without a collider the agent gets null, and the fixture has nothing to free for it.
        if (withCollider) {
            collider = new RecordingCollider(&journal);
            colliders.push_back(collider);
        }
        return MemNew<TestAgent>(AgentMemCategory(), world, id, category, category, collider);
    }
    // One whole step.
    void Step() {
        // The tick is raised before the world advances, so the first step of a test is tick 1.
        ++m_tick;
        world->Advance(AGENT_TICK_MS, m_tick);
        world->PostAdvance(AGENT_TICK_MS, m_tick);
    }
    void StepTo(uint32_t tick) {
        // A tick that has been reached already runs no step.
        while (m_tick < tick)
            Step();
    }
    // The journal is declared before the recorders that hold its address, so it is destroyed after
    // them.
    Journal journal;
    RecordingScene scene{&journal};
    RecordingSender sender;
    RecordingFactory factory{&journal};
    std::vector<RecordingCollider*> colliders;
    CAgentWorld* world = nullptr;
    uint32_t m_tick = 0;

private:
    PropContext* m_prop = nullptr;
};

}  // namespace agtest
