/*
 * Builds a running character client for a test and lets the test drive it from the server's side.
 * Messages written as byte strings go through Feed into the local connection, change the players
 * and characters in the context, and come back to the test as recorder lines or as a rise in the
 * dropped count. The recorder hears the context from SetUp on, but a player or character only
 * after Watch. The property context, the message channel and the agents are shared state, so SetUp
 * and TearDown must build and clear them in matching order. A separate world object answers the
 * character rules from fields that a test sets.
 */
#pragma once
// The character model under test without sockets: a property context of its
// own with the character context in it, the character message table
// registered on the game channel, and a local game connection in its
// encrypted mode that the test feeds server messages to, written with the
// peer's own writer. A recorder listens to the context, to players and to
// characters and writes what it hears as short lines.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Services/Msg/MsgTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestLines.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Vara/Char/CharTestAgents.h"

// The kind is in the bits from 28 up and the id is combined below it, so player 1 has the key
// 0x30000001. An id must stay below 1 << 28, or it would change the kind.
constexpr uint32_t CHAR_KEY_PLAYER = 3u << 28;
constexpr uint32_t CHAR_KEY_MONSTER = 2u << 28;

// Null gives an empty string. Each unit outside ASCII becomes one '?', so a character stored as a
// surrogate pair gives two.
inline std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
    return out;
}

// Writes what it hears; leaves players and characters when they go.
class CCharRecorder : public CharClient::IContextNotify,
                      public CharClient::IPlayerNotify,
                      public CharClient::ICharacterNotify,
                      public CTestLines {
public:
    // The recorder is added to this one player only and stays until the player's deletion calls
    // back. Watching the same object twice would add it twice.
    void Watch(CharClient::CPlayer* player) { player->AddNotify(this); }
    void Watch(CharClient::CCharacter* character) { character->AddNotify(this); }

    // Context
    void OnCharacterFinalized(CharClient::CCharacter* c) override { Add("finalized", c->GetAgentId()); }
    void OnCharacterRemoved(CharClient::CCharacter* c) override { Add("removed", c->GetAgentId()); }
    void OnCharacterDied(CharClient::CCharacter* c) override { Add("died", c->GetAgentId()); }
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override {
        // Null means that nothing was controlled before and is written as 0, so the first
        // character to be controlled gives "controlled-character-changed 0".
        Add("controlled-character-changed", previous ? previous->GetAgentId() : 0);
    }
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override {
        Add("controlled-player-changed", previous ? previous->GetPlayerId() : 0);
    }
    void OnPlayerAdded(CharClient::CPlayer* p) override { lines.push_back("player-added " + Narrow(p->GetName())); }
    void OnPlayerRemoved(CharClient::CPlayer* p) override { Add("player-removed", p->GetPlayerId()); }
    void OnPlayerDataReady() override { lines.push_back("player-data-ready"); }
    void OnServerTextList(uint32_t textId, const char16_t* const* texts, unsigned count) override {
        std::string line = "text-list " + std::to_string(textId);
        for (unsigned i = 0; i < count; ++i)
            line += " " + Narrow(texts[i]);
        lines.push_back(line);
    }
    void OnServerData(const uint8_t*, uint32_t bytes) override { Add("server-data", bytes); }
    void OnServerFlags(uint16_t a, bool b, bool c) override {
        lines.push_back("server-flags " + std::to_string(a) + " " + std::to_string(b) + std::to_string(c));
    }
    void OnMapPoints(const CharClient::MapPoint*, unsigned count, uint32_t value, bool single) override {
        lines.push_back("map-points " + std::to_string(count) + " " + std::to_string(value) + (single ? " 1" : " 0"));
    }
    // Player
    void OnPlayerDeleted(CharClient::CPlayer* p) override {
        Add("player-deleted", p->GetPlayerId());
        // The recorder removes itself during the call, because the player is about to go and
        // TearDown only takes it off the context.
        p->RemoveNotify(this);
    }
    void OnCharOwnedSet(CharClient::CPlayer* p) override { Add("owned-set", p->GetPlayerId()); }
    void OnThirdIdChanged(CharClient::CPlayer* p, const Guid&) override {
        // Only the first part of the id is written. It is read from the player and not from the
        // argument, so the player must already hold the new id when it notifies.
        Add("third-id", p->GetThirdId()->data1);
    }
    void OnInteractionAgentSet(CharClient::CPlayer*, uint8_t kind, uint32_t agentId, uint32_t a, uint32_t b) override {
        lines.push_back("interaction " + std::to_string(kind) + " agent " + std::to_string(agentId) + " " +
                        std::to_string(a) + " " + std::to_string(b));
    }
    void OnInteractionAgentCleared(CharClient::CPlayer*, uint8_t kind) override { Add("interaction-cleared", kind); }
    void OnStorageTabCountChanged(CharClient::CPlayer* p) override {
        // The count is read back from the player's account manager, so the line shows the state at
        // the time of the call.
        Add("storage-tabs", p->GetAccountMgr().GetStorageTabCount());
    }
    void OnVipProgressChanged(CharClient::CPlayer*) override { lines.push_back("vip-progress"); }
    void OnAccountCountdownStarted(CharClient::CPlayer*) override { lines.push_back("countdown-started"); }
    void OnAccountCountdownChanged(CharClient::CPlayer*) override { lines.push_back("countdown-changed"); }
    void OnAccountCountdownElapsed(CharClient::CPlayer*) override { lines.push_back("countdown-elapsed"); }
    void OnRecordValueChanged(CharClient::CPlayer* p, uint32_t old) override {
        // The old value comes with the call and the new one from the player, as in "record-value
        // 3->5".
        lines.push_back("record-value " + std::to_string(old) + "->" + std::to_string(p->GetRecordValue()));
    }
    // Character
    void OnCharacterDestroyed(CharClient::CCharacter* c) override {
        Add("destroyed", c->GetAgentId());
        // As with players, the recorder leaves the character from inside its last call.
        c->RemoveNotify(this);
    }
    void OnAttitudeChanged(CharClient::CCharacter*, uint32_t attitude) override { Add("attitude", attitude); }
    void OnControlledChanged(CharClient::CCharacter* c, bool on) override {
        lines.push_back("controlled " + std::to_string(c->GetAgentId()) + (on ? " on" : " off"));
    }
    void OnState40Changed(CharClient::CCharacter*, uint32_t bits) override { Add("state40", bits); }
    void OnCharacterEvent22(CharClient::CCharacter*, uint32_t value) override { Add("event22", value); }
    void OnNameChanged(CharClient::CCharacter* c) override { lines.push_back("name " + Narrow(c->GetName())); }
    void OnPlayerNameChanged(CharClient::CCharacter* c) override {
        lines.push_back("player-name " + Narrow(c->GetName()));
    }
    void OnInfoList(CharClient::CCharacter*, const CharClient::InfoList& list) override {
        std::string line = "info-list " + Narrow(list.text);
        for (unsigned i = 0; i < list.count; ++i)
            line += " " + Narrow(list.entries[i].text);
        lines.push_back(line);
    }
    void OnDied(CharClient::CCharacter*, uint32_t previous) override { Add("on-died", previous); }
    void OnRevived(CharClient::CCharacter*, uint32_t previous, uint8_t) override { Add("revived", previous); }

private:
    void Add(const char* what, uint32_t value) { lines.push_back(std::string(what) + " " + std::to_string(value)); }
};

// The character client over a local game connection, on the base fixture's
// platform (a test of the client's own, or one with a graphics device).
template <class Base>
class CharCliLocalOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // The static belongs to the template's instance, so the startup runs once for each Base
        // and not before each test.
        static const bool started = [] {
            MsgStartup();
            CharCliContextStartup();
            return true;
        }();
        (void)started;
        const std::string& params = MsgPeerKeyParams();
        // The key parameters are the peer's own. They have to be in place before the connection's
        // Setup below, which brings up the encrypted mode.
        MsgSetKeyParams(static_cast<uint32_t>(params.size()), params.data());
        // The channel is cleared before CharCliMsgStartup registers the character table on it, so
        // a table left by another test cannot get in the way.
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        CharCliMsgStartup();
        m_prop = PropContextCreate(0);
        // The new context must be current before the agents start and before Context() is first
        // called, because the character context is found through it.
        PropContextSet(m_prop);
        chartest::AgentsStart();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        Context()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        // The recorder leaves the context first, so clearing the players and characters below adds
        // no context lines. Watched objects can still reach it, since it is a member and outlives
        // them.
        Context()->RemoveNotify(&m_recorder);
        // The connection ends before the model is emptied, so no message can arrive for players
        // that are being removed.
        m_conn.reset();
        Context()->RemoveAll();
        chartest::AgentsStop();
        // The current context is unset before it is destroyed, so nothing can reach it through the
        // global afterwards.
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        Base::TearDown();
    }

    static CharClient::CContext* Context() { return CharClientContext(); }

    // Feeds server messages; true when the connection took them all.
    bool Feed(const std::string& messages) { return m_conn->Feed(MsgTestRecord(messages)).IsSuccess(); }
    // The dropped count grew by this many over the call.
    template <class F>
    uint32_t DropsDuring(F action) {
        // The dropped counter keeps running across tests, so only the difference is meaningful.
        // Feed handles its messages before it returns, so the drops of the action are already
        // counted.
        const uint32_t before = CharCliMsgGetDropped();
        action();
        return CharCliMsgGetDropped() - before;
    }

    static std::string Player(uint32_t playerId, const std::u16string& name, uint32_t userId = 7) {
        // The sixteen bytes between the name and the user id are raw, without a length in front.
        // They must stay sixteen for the user id to be read correctly.
        return MsgPeerWriter(313).Packed(playerId).String(name).Raw(std::string(16, '\x5A')).Packed(userId);
    }
    static std::string Pair(uint16_t id, uint32_t a, uint32_t b) { return MsgPeerWriter(id).Packed(a).Packed(b); }
    static std::string One(uint16_t id, uint32_t a) { return MsgPeerWriter(id).Packed(a); }
    static std::string Flag(uint16_t id, uint32_t agentId, uint8_t flag) {
        return MsgPeerWriter(id).Packed(agentId).Byte(flag);
    }

    // A player with its finalized, owned and controlled character.
    CharClient::CCharacter* JoinLocalPlayer(uint32_t playerId, uint32_t agentId, const std::u16string& name = u"Hero") {
        EXPECT_TRUE(Feed(Player(playerId, name)));
        // The agent's key carries the player id, which ties the new character to the player added
        // just before. The player message therefore has to come first.
        chartest::CreateChar(agentId, CHAR_KEY_PLAYER | playerId);
        // The three messages go in one record and are handled in this order: 136 finalizes the
        // character, 319 gives it to the player and 320 makes it the controlled one.
        EXPECT_TRUE(Feed(One(136, agentId) + Pair(319, playerId, agentId) + Pair(320, playerId, agentId)));
        // The checks above do not stop the test, so this can be null when the join failed.
        return Context()->GetControlledCharacter();
    }
    CharClient::CCharacter* Monster(uint32_t agentId, uint32_t species = 55) {
        // No server message is sent here. The character exists as soon as its agent does, but it
        // is not finalized until a test feeds message 136 for it.
        chartest::CreateChar(agentId, CHAR_KEY_MONSTER | species);
        return Context()->CharacterGet(agentId);
    }

    CLogCapture m_log;
    PropContext* m_prop = nullptr;
    // Held by pointer so that SetUp can create the connection after the channel is ready and
    // TearDown can end it before the model is cleared.
    std::unique_ptr<CMsgLocalConn> m_conn;
    CCharRecorder m_recorder;
};

using CharCliLocalTest = CharCliLocalOn<TestPlatformFixture>;

// The world as the character rules read it, answered from plain fields: the
// current map's kind, the server's named values and the account's
// configuration flags. Everything else is absent.
struct CTestWorld final : ICharWorldQuery {
    bool IsCurrentMapNonDefaultMode() const override { return nonDefault; }
    bool IsCurrentMapWvw() const override { return wvw; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char* name) const override {
        // A name that was not set gives 0, the same as one set to 0. The lookup uses find because
        // operator[] would insert an entry and cannot be used in a const method. The name becomes
        // a std::string, so it must not be null.
        const auto found = serverValues.find(name);
        return found != serverValues.end() ? found->second : 0;
    }
    bool IsCurrentMapPvp() const override { return pvp; }
    bool AccountConfigFlag(uint32_t flag) const override { return accountFlags.count(flag) != 0; }
    bool IsPvpBuildLocked() const override { return pvpBuildLocked; }
    bool CharacterHasEffect(uint32_t agentId, uint32_t effect) const override {
        // The pair is agent id first and effect second, so an effect given to agent 40 is not seen
        // on another agent.
        return effects.count({agentId, effect}) != 0;
    }
    // All of these start as false, so a test sets only the conditions it is about.
    bool nonDefault = false, wvw = false, pvp = false, pvpBuildLocked = false;
    std::map<std::string, uint32_t> serverValues;
    std::set<uint32_t> accountFlags;
    std::set<std::pair<uint32_t, uint32_t>> effects;  // (agent id, effect)
};
