// The input-binding context over small definition tables: which action an
// input with held modifiers activates under a group stack, conflicts, the
// rebinding recorder and the key-binding chunk written and read back
// through the pack layer with the client's registered version table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Event/Evt.h"
#include "Engine/Event/EvtInt.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Pref/PrInputBinding.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestLines.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace InputBinding;

constexpr uint32_t K1 = 49;  // the digit key 1
constexpr uint32_t KA = 65;
constexpr uint32_t KB = 66;
constexpr uint32_t KC = 67;
constexpr BindDef NONE = {INPUT_BIND_NONE, 0, 0};
constexpr BindDef Key(uint32_t key, uint32_t modifiers = 0) { return {INPUT_BIND_KEY, key, modifiers}; }

// id, group, flags, category, primary, secondary
constexpr ActionDef s_defs[] = {
    {0, 0, 0, 0, Key(K1), NONE},
    {1, 0, 0, 0, Key(K1, MODIFIER_SHIFT), NONE},
    {2, 0, 0, 0, Key(K1, MODIFIER_CTRL), NONE},
    {3, 0, 0, 0, Key(K1, MODIFIER_CTRL | MODIFIER_SHIFT), NONE},
    {4, 0, 0, 0, Key(KA), Key(KB)},
    {5, 0, 0, 0, Key(KA), NONE},          // same group, higher id: loses A to 4
    {6, 2, 0, 0, Key(KB), NONE},          // group 2 takes B from 4 while pushed
    {7, 0, 0, 0, Key(KEY_SHIFT), NONE},   // a modifier key alone
    {8, 0, 4, 0, Key(KC), NONE},          // not in use
    {9, 4, 0, 0, Key(KC), NONE},
    {10, 0, 0, 0, {INPUT_BIND_MOUSE, 1, 0}, {INPUT_BIND_GAMEPAD, 3, 5}},
};

class CNotes : public IContextNotify, public CTestLines {
public:
    void OnActionActivate(uint32_t a) override { lines.push_back("on " + std::to_string(a)); }
    void OnActionRelease(uint32_t a) override { lines.push_back("off " + std::to_string(a)); }
    void OnRecordStart(uint32_t a, uint32_t s) override { lines.push_back(Rec("start", a, s)); }
    void OnRecordEnd(uint32_t a, uint32_t s) override { lines.push_back(Rec("end", a, s)); }
    void OnRecordUpdate(uint32_t a, uint32_t s) override { lines.push_back(Rec("update", a, s)); }

private:
    static std::string Rec(const char* what, uint32_t a, uint32_t s) {
        return std::string(what) + " " + std::to_string(a) + "/" + std::to_string(s);
    }
};

class IbContextTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        // Accepting a binding marks the account preferences.
        PrefReset();
        m_context.ReloadActions(s_defs, std::size(s_defs));
        m_context.AddNotify(&m_notes);
    }
    void TearDown() override { m_context.RemoveNotify(&m_notes); }

    std::vector<uint32_t> Active() {
        std::vector<uint32_t> active;
        for (uint32_t id = 0; id < INPUT_ACTIONS; ++id) {
            if (m_context.GetAction(id) && m_context.IsActionActive(id))
                active.push_back(id);
        }
        return active;
    }
    std::string Notes() {
        std::string text;
        for (const std::string& line : m_notes.Take())
            text += line + "\n";
        return text;
    }
    void Press(uint32_t key) { m_context.OnKeyDown(key, false); }
    void Release(uint32_t key) { m_context.OnKeyUp(key); }

    CContext m_context;
    CNotes m_notes;
};

TEST_F(IbContextTest, HeldModifiersInputAndGroupStackGiveTheActiveActions) {
    struct Case {
        std::vector<uint32_t> modifierKeys;  // pressed first, in order
        std::vector<uint32_t> groups;        // pushed besides 0
        uint32_t key;
        std::vector<uint32_t> active;  // after the key, besides modifier-key actions
    };
    const Case cases[] = {
        {{}, {}, K1, {0}},
        {{KEY_SHIFT}, {}, K1, {1}},                        // Shift+1 outranks 1
        {{KEY_CTRL}, {}, K1, {2}},
        {{KEY_RIGHT_CTRL}, {}, K1, {2}},                   // either Ctrl key
        {{KEY_CTRL, KEY_SHIFT}, {}, K1, {3}},              // three binds, the most modifiers wins
        {{KEY_ALT}, {}, K1, {0}},                          // no bind asks for Alt: the plain 1 fires
        {{}, {}, KA, {4}},                                 // lower id in the same group
        {{}, {}, KB, {4}},
        {{}, {2}, KB, {6}},                                // the higher group takes B
        {{}, {2}, KA, {4}},
        {{}, {}, KC, {}},                                  // 8 is not in use, 9's group not pushed
        {{}, {4}, KC, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifierKeys.size()
                                        << " groups " << c.groups.size());
        CContext context;
        context.ReloadActions(s_defs, std::size(s_defs));
        for (uint32_t group : c.groups)
            context.PushGroup(group);
        for (uint32_t key : c.modifierKeys)
            context.OnKeyDown(key, false);
        context.OnKeyDown(c.key, false);
        std::vector<uint32_t> active;
        for (uint32_t id = 0; id < 11; ++id) {
            if (id != 7 && id != 8 && context.IsActionActive(id))
                active.push_back(id);
        }
        EXPECT_EQ(active, c.active);
    }
}

TEST_F(IbContextTest, ThePlatformsMouseButtonsBindOncePadButtonsAreHeardAndShutDownStopsBoth) {
    static const bool started = [] {
        EvtStartup();
        return true;
    }();
    (void)started;
    EvtContext* events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(events);
    PropContextSet(EvtContextGetPropContext(events));
    auto send = [events](unsigned id, uint32_t button, uint32_t bytes = sizeof(FrameMouseRecord)) {
        FrameMouseRecord record = {};
        record.button = button;
        EvtDispatchEvent(events, id, bytes, &record, 0, true);
    };
    m_context.StartUp();
    send(EVENT_MOUSE_DOWN, 1);
    send(EVENT_MOUSE_UP, 1);
    // A pad button binds nothing yet; a record too short for its button is
    // not an input.
    send(EVENT_PAD_BUTTON_DOWN, 3);
    send(EVENT_MOUSE_DOWN, 1, 2);
    EXPECT_EQ(Notes(), "on 10\noff 10\n");
    m_context.ShutDown();
    send(EVENT_MOUSE_DOWN, 1);
    EXPECT_EQ(Notes(), "");
    PropContext* prop = EvtContextGetPropContext(events);
    PropContextSet(nullptr);
    PropContextDestroy(prop);
}

TEST_F(IbContextTest, EqualRanksCancelAndAModifierAloneChangesNothingUntilTheInputChanges) {
    // Ctrl+1 (2) and Shift+1 (1) with both held, when Ctrl+Shift+1 is not
    // bound: the two outrank each other.
    constexpr ActionDef defs[] = {{0, 0, 0, 0, Key(K1, MODIFIER_CTRL), NONE},
                                  {1, 0, 0, 0, Key(K1, MODIFIER_SHIFT), NONE}};
    CContext context;
    context.ReloadActions(defs, std::size(defs));
    context.OnKeyDown(KEY_CTRL, false);
    context.OnKeyDown(KEY_SHIFT, false);
    context.OnKeyDown(K1, false);
    EXPECT_FALSE(context.IsActionActive(0));
    EXPECT_FALSE(context.IsActionActive(1));

    // Holding A and pressing Shift keeps A's action; releasing A releases it.
    Press(KA);
    Press(KEY_SHIFT);
    EXPECT_EQ(Active(), (std::vector<uint32_t>{4, 7}));
    Release(KA);
    Release(KEY_SHIFT);
    EXPECT_EQ(Notes(), "on 4\non 7\noff 4\noff 7\n");
}

TEST_F(IbContextTest, ReservedInputsRepeatsAndAFrameWithPressAndRelease) {
    m_context.OnInputDown(INPUT_BIND_MOUSE, MOUSE_BUTTON_LEFT);
    m_context.OnInputDown(INPUT_BIND_MOUSE, MOUSE_BUTTON_RIGHT);
    m_context.OnKeyDown(KEY_ESCAPE, false);
    m_context.OnKeyDown(KEY_RESERVED, false);
    m_context.OnKeyDown(KA, true);  // an auto-repeat
    EXPECT_EQ(Notes(), "");
    // The middle button and pad buttons 3+5 (action 10).
    m_context.OnInputDown(INPUT_BIND_MOUSE, 1);
    m_context.OnInputUp(INPUT_BIND_MOUSE, 1);
    m_context.OnInputDown(INPUT_BIND_GAMEPAD, 3);
    EXPECT_FALSE(m_context.IsActionActive(10));
    m_context.OnInputDown(INPUT_BIND_GAMEPAD, 5);
    EXPECT_TRUE(m_context.IsActionActive(10));
    m_context.Advance();
    EXPECT_EQ(Notes(), "on 10\noff 10\non 10\n");
}

TEST_F(IbContextTest, MenuTextsShowTheActionsFullBind) {
    EXPECT_EQ(m_context.DecorateWithBind("Say", 3), "Say (Ctrl + Shift + 1)");
    // The primary bind, else the secondary.
    m_context.GetAction(4)->Bind(0).Clear();
    EXPECT_EQ(m_context.DecorateWithBind("Emote", 4), "Emote (B)");
    // No bind, an action not in use, an unknown id: the text alone.
    m_context.GetAction(5)->Bind(0).Clear();
    EXPECT_EQ(m_context.DecorateWithBind("Wave", 5), "Wave");
    EXPECT_EQ(m_context.DecorateWithBind("Dance", 8), "Dance");
    EXPECT_EQ(m_context.DecorateWithBind("Sit", INPUT_ACTIONS), "Sit");
}

TEST_F(IbContextTest, GroupsDisableAndEnable) {
    m_context.PushGroup(2);
    Press(KB);
    EXPECT_EQ(Active(), std::vector<uint32_t>{6});
    // Popping group 2 releases 6 at once; after the frame, 4 takes B only
    // when B changes.
    m_context.Advance();
    m_context.PopGroup(2);
    EXPECT_EQ(Active(), std::vector<uint32_t>{});
    Release(KB);
    Press(KB);
    EXPECT_EQ(Active(), std::vector<uint32_t>{4});
    m_context.Disable();
    EXPECT_EQ(Active(), std::vector<uint32_t>{});
    Press(KA);
    m_context.Enable();
    EXPECT_EQ(Active(), std::vector<uint32_t>{});
    // A was pressed while disabled: it is not held now.
    EXPECT_FALSE(m_context.IsHeld({INPUT_BIND_KEY, KA}));
    EXPECT_EQ(Notes(), "on 6\noff 6\non 4\noff 4\n");
}

TEST_F(IbContextTest, ConflictSearchWithinAndAcrossGroups) {
    struct Case {
        uint32_t action;
        BindDef bind;
        bool found;
        Conflict conflict;
    };
    const Case cases[] = {
        {0, Key(KA), true, {4, BIND_PRIMARY, MATCH_CONFLICT_GROUP}},    // the first same-group one
        {4, Key(KA), true, {5, BIND_PRIMARY, MATCH_CONFLICT_GROUP}},    // never the action itself
        {6, Key(KA), true, {5, BIND_PRIMARY, MATCH_CONFLICT_OTHER}},    // the last of another group
        {0, Key(KB), true, {4, BIND_SECONDARY, MATCH_CONFLICT_GROUP}},
        {9, Key(KC), false, {}},                                        // 8 is not in use
        {0, NONE, false, {}},
        {0, Key(KA, MODIFIER_ALT), false, {}},
    };
    for (const Case& c : cases) {
        CBind bind;
        bind.Init(&c.bind);
        Conflict found;
        EXPECT_EQ(m_context.FindConflict(c.action, bind, &found), c.found) << c.action;
        if (c.found) {
            EXPECT_EQ(found.action, c.conflict.action) << c.action;
            EXPECT_EQ(found.slot, c.conflict.slot) << c.action;
            EXPECT_EQ(found.match, c.conflict.match) << c.action;
        } else {
            EXPECT_EQ(found.action, INPUT_ACTIONS);
        }
    }
}

TEST_F(IbContextTest, RecordingCandidatesAndAcceptance) {
    // Ctrl, then A: the first update reports Ctrl alone, then Ctrl+A.
    m_context.RecordBegin(0, BIND_PRIMARY);
    Press(KEY_CTRL);
    EXPECT_EQ(m_context.GetRecording().GetText(), "Ctrl");
    Press(KA);
    EXPECT_EQ(m_context.GetRecording().GetText(), "Ctrl + A");
    EXPECT_EQ(m_context.GetRecording().Match(), uint32_t{MATCH_FREE});
    Release(KA);
    Release(KEY_CTRL);
    EXPECT_EQ(Active(), std::vector<uint32_t>{});  // nothing fires while recording
    m_context.RecordCancel();
    EXPECT_EQ(Notes(), "start 0/0\nupdate 0/0\nupdate 0/0\nend 0/0\n");

    // Ctrl, Shift, release both: the candidate stays Ctrl.
    m_context.RecordBegin(0, BIND_PRIMARY);
    Press(KEY_CTRL);
    Press(KEY_SHIFT);
    Release(KEY_SHIFT);
    Release(KEY_CTRL);
    EXPECT_EQ(m_context.GetRecording().GetText(), "Ctrl");
    m_context.RecordCancel();

    // The secondary slot gets what the primary holds: free, and it moves.
    m_context.RecordBegin(0, BIND_SECONDARY);
    Press(K1);
    EXPECT_EQ(m_context.GetRecording().Match(), uint32_t{MATCH_FREE});
    m_context.RecordAccept();
    EXPECT_EQ(m_context.GetAction(0)->Bind(BIND_PRIMARY).Kind(), uint32_t{INPUT_BIND_NONE});
    EXPECT_EQ(m_context.GetAction(0)->Bind(BIND_SECONDARY).Value1(), K1);
    EXPECT_EQ(m_context.State(), CContext::STATE_ACTIVE);

    // A same-group conflict unbinds the other action's slot.
    m_context.RecordBegin(0, BIND_PRIMARY);
    Press(KA);
    EXPECT_EQ(m_context.GetRecording().Match(), uint32_t{MATCH_CONFLICT_GROUP});
    EXPECT_EQ(m_context.GetRecording().ConflictAction(), 4u);
    m_context.RecordAccept();
    EXPECT_EQ(m_context.GetAction(4)->Bind(BIND_PRIMARY).Kind(), uint32_t{INPUT_BIND_NONE});
    EXPECT_EQ(m_context.GetAction(0)->Bind(BIND_PRIMARY).Value1(), KA);

    // Another group's conflict leaves both with the bind.
    m_context.RecordBegin(6, BIND_PRIMARY);
    Press(KA);
    EXPECT_EQ(m_context.GetRecording().Match(), uint32_t{MATCH_CONFLICT_OTHER});
    m_context.RecordAccept();
    EXPECT_EQ(m_context.GetAction(6)->Bind(BIND_PRIMARY).Value1(), KA);
    EXPECT_EQ(m_context.GetAction(5)->Bind(BIND_PRIMARY).Value1(), KA);

    // Unbound and default candidates.
    m_context.RecordBegin(6, BIND_PRIMARY);
    m_context.GetRecording().SetUnbound();
    EXPECT_EQ(m_context.GetRecording().GetText(), "Unbound");
    m_context.GetRecording().SetDefault();
    EXPECT_EQ(m_context.GetRecording().GetText(), "B");
    m_context.RecordAccept();
    EXPECT_TRUE(m_context.GetAction(6)->IsDefault());
}

TEST(IbConst, NamesStoredIdsAndTexts) {
    EXPECT_EQ(IbActionFromName(u"uichatTOGGLE"), 63u);
    EXPECT_EQ(IbActionFromName(u"NoSuchAction"), INPUT_ACTIONS);
    EXPECT_EQ(std::u16string(IbActionToName(144)), u"UiSquadBroadcastChatFocus");
    EXPECT_EQ(IbActionToName(145), nullptr);
    EXPECT_EQ(IbActionToStored(13), 77u);
    EXPECT_EQ(IbActionFromStored(77), 13u);
    for (uint32_t id = 105; id <= 121; ++id)
        EXPECT_EQ(IbActionToStored(id), ACTION_PACKED_NONE) << id;
    EXPECT_EQ(IbActionFromStored(128), INPUT_ACTIONS);

    struct Text {
        uint32_t kind, value1, value2, style;
        const char* text;
    };
    const Text texts[] = {
        {INPUT_BIND_KEY, KEY_NONE, MODIFIER_CTRL, 0, "Ctrl"},
        {INPUT_BIND_MOUSE, 0, 0, 0, "Mouse Button 1"},
        {INPUT_BIND_MOUSE, 1, 0, 0, "Mouse Button 3"},
        {INPUT_BIND_MOUSE, 2, 0, 0, "Mouse Button 2"},
        {INPUT_BIND_MOUSE, 3, 0, 1, "M4"},
        {INPUT_BIND_MOUSE, MOUSE_BUTTON_NONE, MODIFIER_ALT, 0, "Alt"},
        {INPUT_BIND_KEY, 36, MODIFIER_CTRL | MODIFIER_ALT | MODIFIER_SHIFT, 0, "Ctrl + Alt + Shift + F5"},
        {INPUT_BIND_KEY, 36, MODIFIER_CTRL | MODIFIER_ALT | MODIFIER_SHIFT, 1, "Ctrl+Alt+Shift+F5"},
        {INPUT_BIND_KEY, 53, 0, 0, "5"},
        {INPUT_BIND_KEY, 99, 0, 0, "Numpad 4"},
        {INPUT_BIND_GAMEPAD, 0, 4, 0, "Pad 5"},
        {INPUT_BIND_NONE, 7, 7, 0, ""},
    };
    for (const Text& t : texts)
        EXPECT_EQ(IbBindText(t.kind, t.value1, t.value2, t.style), t.text) << t.text;
    EXPECT_EQ(IbCategoryText(12), "VlTest");
    EXPECT_FALSE(IbCategoryIsVisible(12, true, true));
    EXPECT_TRUE(IbCategoryIsVisible(10, true, false));
    EXPECT_FALSE(IbCategoryIsVisible(11, true, false));
}

TEST(IbConst, TheDefaultKeyMapHasNoConflictWithinAGroup) {
    TestPlatformStartup();
    CContext context;
    context.ContentLoaded();
    EXPECT_EQ(context.GetCategoryMask(), ~0u);
    for (uint32_t id = 0; id < INPUT_ACTIONS; ++id) {
        const CAction* action = context.GetAction(id);
        ASSERT_NE(action, nullptr) << id;
        for (uint32_t slot = 0; slot < BINDS; ++slot) {
            Conflict conflict;
            EXPECT_FALSE(context.FindConflict(id, action->Bind(slot), &conflict) &&
                         conflict.match == MATCH_CONFLICT_GROUP)
                << id << " conflicts with " << conflict.action;
        }
    }
}

// ---- the 'inpt' chunk ----

class IbStorageTest : public IbContextTest {
protected:
    void SetUp() override {
        IbContextTest::SetUp();
        m_inpt = PrefFindRegistration(PREF_LOCATION_ACCOUNT, PREF_CHUNK_INPUT_BINDING);
        ASSERT_NE(m_inpt, nullptr);
    }
    void TearDown() override {
        PrefResetRegistry();
        IbContextTest::TearDown();
    }

    // The account pack the context writes, as the file holds it.
    std::vector<uint8_t> Export(CContext& context) {
        IPackFile* writer = PackFileCreateEmpty(PackFourCC("acct"));
        context.OnPrefExport(PREF_LOCATION_CHARACTER, writer, nullptr);  // not its location
        context.OnPrefExport(PREF_LOCATION_ACCOUNT, writer, nullptr);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
        writer->Release();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // A pack holding the chunk at a version, written with the record's schema.
    static std::vector<uint8_t> Pack(unsigned version, const PackFieldDef* schema, const void* record) {
        IPackFile* writer = PackFileCreateEmpty(PackFourCC("acct"));
        writer->WriteChunk(PREF_CHUNK_INPUT_BINDING, version, schema, record);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
        writer->Release();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    void Import(CContext& context, const std::vector<uint8_t>& bytes) {
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
        ASSERT_NE(pack, nullptr);
        ASSERT_TRUE(pack->CanFilter(1, m_inpt));
        pack->Filter(1, m_inpt, nullptr);
        context.OnPrefImport(PREF_LOCATION_ACCOUNT, pack);
        pack->Release();
    }
    // The chunk's data bytes: after its 16-byte header, up to the schema
    // descriptor whose offset the header's last word holds.
    static std::vector<uint8_t> ChunkData(const std::vector<uint8_t>& pack) {
        const std::vector<uint8_t> code = {'i', 'n', 'p', 't'};
        const auto at = std::search(pack.begin(), pack.end(), code.begin(), code.end());
        if (at == pack.end() || pack.end() - at < 16)
            return {};
        uint32_t dataBytes = 0;
        std::memcpy(&dataBytes, &*(at + 12), sizeof dataBytes);
        if (static_cast<size_t>(pack.end() - at) < 16 + size_t{dataBytes})
            return {};
        return std::vector<uint8_t>(at + 16, at + 16 + dataBytes);
    }

    const PrefRegistration* m_inpt = nullptr;
};

TEST_F(IbStorageTest, ExportIsByteExactAndReadsBack) {
    CContext context;
    context.ContentLoaded();
    // Only changed actions with a stored id are written; lastAction is 128.
    const std::vector<uint8_t> empty = ChunkData(Export(context));
    ASSERT_GE(empty.size(), 9u);
    EXPECT_EQ(std::vector<uint8_t>(empty.begin(), empty.begin() + 9),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 128}));

    context.GetAction(0)->Bind(BIND_PRIMARY).SetKey(KB, MODIFIER_CTRL | MODIFIER_ALT);  // stored 0
    context.GetAction(13)->Bind(BIND_SECONDARY).SetMouse(4, MODIFIER_SHIFT);          // stored 77
    context.GetAction(105)->Bind(BIND_PRIMARY).SetKey(KC, 0);                          // never stored
    context.GetAction(141)->Bind(BIND_PRIMARY).SetGamepad(7, 255);                     // stored 82
    context.GetAction(20)->Bind(BIND_PRIMARY).Clear();                                 // stored 17
    const std::vector<uint8_t> pack = Export(context);
    // Count 4, the array's offset from its field, lastAction and padding,
    // then the entries: stored id, then type/value1/value2 twice. By action
    // id: 0 (Ctrl|Alt stored as 1|4, its default secondary Up), 13 (Shift
    // stored as 2), 20 (both unbound), 141.
    const std::vector<uint8_t> data = ChunkData(pack);
    EXPECT_EQ(data, (std::vector<uint8_t>{4,  0, 0,  0,   8, 0,  0, 0, 128, 0, 0, 0,  //
                                          0,  1, KB, 5,   1, 31, 0,                   //
                                          77, 0, 0,  0,   2, 4,  2,                   //
                                          17, 0, 0,  0,   0, 0,  0,                   //
                                          82, 3, 7,  255, 0, 0,  0}));
    CContext next;
    next.ContentLoaded();
    Import(next, pack);
    EXPECT_EQ(next.GetAction(0)->Bind(BIND_PRIMARY).Value2(), uint32_t{MODIFIER_CTRL | MODIFIER_ALT});
    EXPECT_EQ(next.GetAction(13)->Bind(BIND_SECONDARY).Value1(), 4u);
    EXPECT_TRUE(next.GetAction(105)->IsDefault());
    EXPECT_EQ(next.GetAction(141)->Bind(BIND_PRIMARY).Value2(), 255u);
    EXPECT_EQ(next.GetAction(20)->Bind(BIND_PRIMARY).Kind(), uint32_t{INPUT_BIND_NONE});
    EXPECT_EQ(ChunkData(Export(next)), data);
}

TEST_F(IbStorageTest, VersionZeroClearsCollidingNewDefaultsAndUnknownEntriesAreSkipped) {
    // The player put MoveForward (stored 0) on N, which SkillSpecialAction
    // (stored 82, newer than version 0) has as its default in another
    // group: the default stays.
    PrefPackInputBindingAction actions[] = {
        {0, {1, 78, 0}, {0, 0, 0}},   // MoveForward: N
        {41, {1, 0x43, 0}, {0, 0, 0}},  // Commerce: C
        {200, {1, 65, 0}, {0, 0, 0}},   // unknown stored id
        {45, {9, 65, 0}, {0, 0, 0}},    // UiInventory: a stored kind no version writes
        {59, {1, 77, 0xF8}, {0, 0, 0}}, // MapToggle: M, unknown modifier bits
    };
    const PrefPackInputBindingV0 v0 = {static_cast<uint32_t>(std::size(actions)), actions};
    const std::vector<uint8_t> pack = Pack(0, PREF_PACK_INPUT_BINDING_V0, &v0);

    // A definition table where a newer action (stored id 78, action 18)
    // defaults to C in the same group as Commerce, and another newer one
    // (stored 114, action 19) to C in another group.
    std::vector<ActionDef> defs(IbDefaultActions(), IbDefaultActions() + INPUT_ACTIONS);
    defs[18].primary = {INPUT_BIND_KEY, 0x43, 0};
    defs[19].primary = {INPUT_BIND_KEY, 0x43, 0};
    defs[19].group = 6;
    CContext context;
    context.ReloadActions(defs.data(), INPUT_ACTIONS);
    CLogCapture log;
    const unsigned failures = DataCheckGetFailures();
    Import(context, pack);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);  // the stored kind 9
    EXPECT_EQ(context.GetAction(0)->Bind(BIND_PRIMARY).Value1(), 78u);
    EXPECT_EQ(context.GetAction(49)->Bind(BIND_PRIMARY).Value1(), 0x43u);
    EXPECT_EQ(context.GetAction(18)->Bind(BIND_PRIMARY).Kind(), uint32_t{INPUT_BIND_NONE});  // cleared
    EXPECT_EQ(context.GetAction(19)->Bind(BIND_PRIMARY).Value1(), 0x43u);   // another group keeps it
    EXPECT_EQ(context.GetAction(141)->Bind(BIND_PRIMARY).Value1(), 78u);     // another group keeps N
    EXPECT_TRUE(context.GetAction(53)->IsDefault());
    EXPECT_EQ(context.GetAction(91)->Bind(BIND_PRIMARY).Value2(), 0u);      // unknown bits ignored
}

TEST_F(IbStorageTest, ABindThatDoesNotFitItsByteIsNotStored) {
    CContext context;
    context.ContentLoaded();
    context.GetAction(0)->Bind(BIND_PRIMARY).SetKey(KB, 0x100);
    context.GetAction(1)->Bind(BIND_PRIMARY).SetGamepad(300, 1);
    context.GetAction(2)->Bind(BIND_PRIMARY).SetKey(KC, 0);
    CLogCapture log;
    const std::vector<uint8_t> data = ChunkData(Export(context));
    ASSERT_EQ(data.size(), 12u + 7u);
    EXPECT_EQ(data[0], 1);  // only action 2
    EXPECT_EQ(data[12], 2);
    unsigned lines = 0;
    for (const std::string& line : CLogCapture::Take())
        lines += line.find("cannot be stored") != std::string::npos;
    EXPECT_EQ(lines, 2u);
}

}  // namespace
