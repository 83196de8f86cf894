// The animation pack written by the project's writer, read back through the
// pack-file reader (and from an archive), and the machines built from it.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Writes the description to memory and opens the bytes as a read-only pack file. The caller owns
// the reference that comes back and releases it; the tests do so right after loading, so the
// manager's answers must not depend on that reference.
IPackFile* ReadBack(const AnimPackDesc& desc) {
    TArray<uint8_t> bytes;
    EXPECT_TRUE(AnimPackWrite(desc, &bytes));
    return PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes.Count(), bytes.Data());
}

// Two machines; machine 1 has an idle state with variants and transitions.
AnimPackDesc TwoMachines() {
    AnimPackDesc pack;
    // Machine 0 has a state of the same name as machine 1 but plays another animation, so a lookup
    // that lands in the wrong machine shows up as "gidle" instead of "hidle". It is also the
    // machine that unlisted models get.
    pack.AddMachine().AddState(u"Ground Idle").actions.Play("gidle", 0.1f, 0.2f, 0);
    AnimPackMachine& human = pack.AddMachine();
    AnimPackState& idle = human.AddState(u"Ground Idle");
    idle.actions.Play("hidle", 0.25f, 0.5f, 0x20);
    AnimPackStateVariant& sword = idle.variants.emplace_back();
    sword.token = Token64("w").Bits();  // group 0 only: matches every value with first letter w
    sword.actions.Play("widle", 0.0f, 0.0f, 0);
    idle.hasActionVariants = true;
    idle.actionVariants.push_back({Token64("h").Bits(), {}});
    idle.actionVariants.back().actions.Options(0.3f, 0.4f, 1).Rotation(0, 0, 1, 0);
    // Two transitions lead to the same target, one without a name and one named, so the target
    // alone cannot tell them apart. The walk transition below exists under a name only and is
    // written in lower case to exercise the name comparison.
    idle.AddTransition(u"Ground Run Forward").actions.Play("runin", 0, 0, 0);
    idle.AddTransition(u"Ground Run Forward", u"Lightweight").actions.Play("runlw", 0, 0, 0);
    AnimPackTransition& land = idle.AddTransition(u"ground walk forward", u"Land");
    land.actions.Play("land", 0, 0, 0);
    land.variants.push_back({Token64("xabc").Bits(), {}});
    land.variants.back().actions.Play("landx", 0, 0, 0);
    human.AddState(u"Ground Run Forward").actions.Play("run", 0, 0, 1);
    pack.models.push_back({u"Art\\Char\\Human\\Body.model", 1});
    pack.models.push_back({u"Art\\Char\\Other.model", 0});
    pack.models.push_back({u"Art\\Char\\Other.model", 1});  // later entry wins
    // "skill" comes before "another" and "swing" before "alpha", so the entries are not in
    // alphabetical order. "swing" sits under both sequences with different flags, 3 and 9, which
    // exposes a lookup that goes by the second token alone.
    AnimPackSequence& seq = pack.sequences.emplace_back();
    seq.sequence = Token64("skill").Bits();
    seq.data.push_back({Token64("swing").Bits(), 3, 0.1f, 0.2f, {}, {{0, 1.5f, 0, 400}}, {{1, 200, 0}}});
    seq.data.push_back({Token64("alpha").Bits(), 5, 0, 0, {}, {}, {}});
    pack.sequences.push_back({Token64("another").Bits(), {{Token64("swing").Bits(), 9, 0, 0, {}, {}, {}}}});
    // Two targets for one source; the fallback test adds a second entry for "wrun" to see which of
    // them stays.
    pack.fallbacks.push_back({Token64("wrun").Bits(), {Token64("urun").Bits(), Token64("run").Bits()}});
    return pack;
}

// Sets up the content dictionary's source around each test. The source, the dictionary and the
// model runtime's tables are shared by the whole process, so what one test leaves behind would be
// seen by the next.
class AnimPack : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        AnimContentSetSource(&s_source);
        AnimContentDictionaryReset();
    }
    void TearDown() override {
        // The dictionary is emptied while its source is still set, and before a later test can
        // change the records it points into.
        AnimContentDictionaryReset();
        AnimContentSetSource(nullptr);
        // What the manager handed the model runtime (fallbacks, IK sets)
        // outlives it, as in the game until the model runtime shuts down.
        AnimFallbackClear();
        AimIkDefinitionsClear();
        IkChainSetDefinitionsClear();
        TestPlatformFixture::TearDown();
    }

    struct Record {
        const char16_t* name;
        int value;
    };
    // Static because the source's callbacks are plain functions with no object to reach. Lookups
    // return pointers into this vector, so it must not change between a fill and the last use of a
    // result.
    static inline std::vector<Record> s_records;
    // The cursor is an index into the records and moves on with each one handed out. With three
    // records it goes from 0 to 3, and the next call returns null to end the walk.
    static const void* Next(uint32_t* cursor) {
        return *cursor < s_records.size() ? &s_records[(*cursor)++] : nullptr;
    }
    static const char16_t* Name(const void* record) { return static_cast<const Record*>(record)->name; }
    static constexpr AnimContentSource s_source = {Next, Name};
};

// Gives the name of the animation an action plays, or an empty string when the block is null, the
// index is past the end or the action is of another kind. The text lands in the caller's buffer,
// which must hold 16 characters and is overwritten by the next call, so the tests copy it into a
// string first.
const char16_t* Played(const CAnimMachineActionBlock* block, unsigned index, char16_t* text) {
    const CAnimMachineAction* action = block ? block->GetAction(index) : nullptr;
    if (!action || !action->AsPlayAnimation())
        return u"";
    Token64::ToString(text, 16, action->GetSequence());
    return text;
}

TEST_F(AnimPack, MachinesFindStatesVariantsAndTransitions) {
    IPackFile* file = ReadBack(TwoMachines());
    ASSERT_NE(file, nullptr);
    CAnimManager manager;
    EXPECT_TRUE(manager.LoadFrom(file, true));
    file->Release();
    ASSERT_EQ(manager.MachineCount(), 2u);
    char16_t text[16];

    // Model names: separators, letter case; unknown models get machine 0; later duplicates win.
    const CAnimMachine* human = manager.FindMachine(u"art/char/HUMAN/body.MODEL");
    EXPECT_EQ(human, manager.Machine(1));
    EXPECT_EQ(manager.FindMachine(u"Art\\Char\\Human\\Body.model"), human);
    // A model the pack does not list, and a null name as well, gets machine 0 rather than none.
    EXPECT_EQ(manager.FindMachine(u"art/char/nobody.model"), manager.Machine(0));
    EXPECT_EQ(manager.FindMachine(nullptr), manager.Machine(0));
    EXPECT_EQ(manager.FindMachine(u"Art/Char/Other.model"), manager.Machine(1));

    const CAnimMachineStateView* idle = human->FindState(u"ground idle", 0);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(std::u16string(Played(idle->GetActions(0), 0, text)), u"hidle");
    EXPECT_EQ(human->FindState(u"Ground Limp", 0), nullptr);
    // A group-0 variant matches whatever the other letters say; zero selects the state.
    const CAnimMachineStateView* sword = human->FindState(u"Ground Idle", Token64("wxyzab").Bits());
    ASSERT_NE(sword, nullptr);
    EXPECT_NE(sword, idle);
    EXPECT_TRUE(AnimNameEqual(sword->GetName(), u"Ground Idle"));
    EXPECT_EQ(std::u16string(Played(sword->GetActions(0), 0, text)), u"widle");
    // No state variant is made for "h", so the plain state answers; "h" selects among the action
    // blocks inside that state instead.
    EXPECT_EQ(human->FindState(u"Ground Idle", Token64("h").Bits()), idle);
    // Action variants: the h block holds options and rotation, no play.
    const CAnimMachineActionBlock* h = idle->GetActions(Token64("hq").Bits());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->GetActionCount(), 2u);
    EXPECT_EQ(h->GetAction(0)->GetType(), ANIM_ACTION_SET_ANIMATION_OPTIONS);
    EXPECT_FLOAT_EQ(h->GetAction(0)->GetBlendOutTime(), 0.4f);
    float rotation[4];
    h->GetAction(1)->AsSetRotation()->GetRotation(rotation);
    EXPECT_EQ(rotation[2], 1.0f);
    // An index equal to the count gives null, and so does asking an action for a kind it is not,
    // so callers can probe without checking first.
    EXPECT_EQ(h->GetAction(2), nullptr);
    EXPECT_EQ(h->GetAction(0)->AsPlayAnimation(), nullptr);

    // Named and unnamed transitions to one target are told apart.
    EXPECT_EQ(std::u16string(Played(idle->FindTransition(u"Ground Run Forward", nullptr, 0)->GetActions(), 0, text)),
              u"runin");
    // An empty transition name means the same as null: the transition that has no name.
    EXPECT_EQ(std::u16string(Played(idle->FindTransition(u"Ground Run Forward", u"", 0)->GetActions(), 0, text)),
              u"runin");
    EXPECT_EQ(std::u16string(
                  Played(idle->FindTransition(u"ground run forward", u"LIGHTWEIGHT", 0)->GetActions(), 0, text)),
              u"runlw");
    // The walk transition is named "Land", so a lookup without a name does not settle for it, and
    // a longer name that merely starts with "Land" does not match either.
    EXPECT_EQ(idle->FindTransition(u"Ground Walk Forward", nullptr, 0), nullptr);
    EXPECT_EQ(idle->FindTransition(u"Ground Walk Forward", u"Land Hard", 0), nullptr);
    const CAnimMachineTransitionView* land = idle->FindTransition(u"Ground Walk Forward", u"Land", 0);
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(std::u16string(Played(land->GetActions(), 0, text)), u"land");
    // The value has more letters after "xabc". They lie outside what the variant's token covers,
    // so the variant still matches and its own actions replace those of the transition.
    EXPECT_EQ(std::u16string(Played(idle->FindTransition(u"Ground Walk Forward", u"Land",
                                                         Token64("xabc   hij").Bits())->GetActions(), 0, text)),
              u"landx");
    // The variant searches only its own transitions.
    EXPECT_EQ(sword->FindTransition(u"Ground Run Forward", nullptr, 0), nullptr);

    // Sequences: exact match of both tokens.
    const PackAnimSequenceDataV0* swing = manager.FindSequenceData(Token64("skill"), Token64("swing"));
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->flags, 3u);
    ASSERT_EQ(swing->stepCount, 1u);
    EXPECT_FLOAT_EQ(swing->steps[0].animationSpeed, 1.5f);
    EXPECT_EQ(swing->steps[0].action->duration, 400u);
    // The same first token with another second token, then another first token with the same
    // second: 5 and 9 prove that both take part in the match, where "swing" under "skill" gave 3.
    EXPECT_EQ(manager.FindSequenceData(Token64("skill"), Token64("alpha"))->flags, 5u);
    EXPECT_EQ(manager.FindSequenceData(Token64("another"), Token64("swing"))->flags, 9u);
    EXPECT_EQ(manager.FindSequenceData(Token64("skill"), Token64("kick")), nullptr);
    EXPECT_EQ(manager.FindSequenceData(Token64("nothing"), Token64("swing")), nullptr);
    EXPECT_TRUE(manager.LoadFrom(nullptr, true));  // loaded: answers at once
}

TEST_F(AnimPack, MissingChunksLeaveTheirPartsEmpty) {
    AnimPackDesc desc = TwoMachines();
    desc.writeMachines = false;
    desc.writeSequences = false;
    IPackFile* file = ReadBack(desc);
    CAnimManager manager;
    // A missing chunk makes the load report failure, but the manager can still be asked. Its
    // lookups then answer null, even for a model that would otherwise get machine 0.
    EXPECT_FALSE(manager.LoadFrom(file, true));
    file->Release();
    EXPECT_EQ(manager.FindMachine(u"Art\\Char\\Human\\Body.model"), nullptr);
    EXPECT_EQ(manager.FindSequenceData(Token64("skill"), Token64("swing")), nullptr);
    // An empty machine chunk: no machine for anyone.
    AnimPackDesc empty;
    // Here the chunks are written but hold nothing, which counts as a good load. With no machine 0
    // to fall back on, an unlisted model gets null.
    file = ReadBack(empty);
    CAnimManager other;
    EXPECT_TRUE(other.LoadFrom(file, true));
    file->Release();
    EXPECT_EQ(other.FindMachine(u"x.model"), nullptr);
}

TEST_F(AnimPack, FallbacksReplaceTheTableAndARepeatedSourceKeepsItsLastTargets) {
    const uint64_t wrun = Token64("wrun").Bits(), walk = Token64("walk").Bits();
    // Puts an entry in the table before the load. It must be gone afterwards, which shows that a
    // pack replaces the table instead of adding to it.
    AnimFallbackSet(&walk, 1, Token64("stale").Bits());  // what an earlier pack left
    AnimPackDesc desc = TwoMachines();
    desc.fallbacks.push_back({Token64("swim").Bits(), {walk}});
    // "wrun" already has the targets "urun" and "run" from TwoMachines. The later entry replaces
    // them, so the lookup below gives one target and not three.
    desc.fallbacks.push_back({wrun, {walk}});
    IPackFile* file = ReadBack(desc);
    CAnimManager manager;
    EXPECT_TRUE(manager.LoadFrom(file, true));
    file->Release();
    uint64_t targets[4] = {};
    ASSERT_EQ(AnimFallbackGet(targets, 4, wrun), 1u);
    EXPECT_EQ(targets[0], walk);
    EXPECT_EQ(AnimFallbackGet(targets, 4, Token64("swim").Bits()), 1u);
    EXPECT_EQ(AnimFallbackGet(targets, 4, Token64("stale").Bits()), 0u);
}

// Damaged packs from the archive: the bad machine or model entry is refused
// with a log line, and the models it drives stand still.
TEST_F(AnimPack, BadMachinesAreRefusedNotFatal) {
    // One way to damage the sound pack. The function is a plain pointer, which works because the
    // lambdas in the table capture nothing.
    struct Case {
        const char* what;
        void (*damage)(AnimPackDesc&);
        bool humanStill;  // the human model gets no machine
    };
    // The first two cases spoil the run state of machine 1, yet the whole machine is refused, its
    // sound idle state included. The third points the human model at machine 9 of two. The last
    // spoils machine 0 and must leave the human model alone.
    const Case cases[] = {
        {"action without data", [](AnimPackDesc& d) { d.machines[1].states[1].actions.actions[0].noData = true; }, true},
        {"unknown kind without data", [](AnimPackDesc& d) { d.machines[1].states[1].actions.actions[0].kind = 7; }, true},
        {"model names a machine out of range", [](AnimPackDesc& d) { d.models[0].machine = 9; }, true},
        {"other machine bad", [](AnimPackDesc& d) { d.machines[0].states[0].actions.actions[0].noData = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimPackDesc desc = TwoMachines();
        c.damage(desc);
        IPackFile* file = ReadBack(desc);
        ASSERT_NE(file, nullptr);
        // The failure counter runs on from case to case, so the check compares it with its value
        // before the load.
        const unsigned failures = DataCheckGetFailures();
        CLogCapture log;
        CAnimManager manager;
        // False here means that something was refused, not that nothing was loaded: in the last
        // case the human model still finds its machine.
        EXPECT_FALSE(manager.LoadFrom(file, true));
        file->Release();
        EXPECT_GT(DataCheckGetFailures(), failures);
        EXPECT_FALSE(CLogCapture::Take().empty());
        const CAnimMachine* human = manager.FindMachine(u"Art\\Char\\Human\\Body.model");
        // A listed model whose machine was refused gets null and does not fall back to machine 0,
        // although that one is sound in these cases. When machine 0 is the bad one, the human
        // machine keeps its index 1.
        if (c.humanStill)
            EXPECT_EQ(human, nullptr);
        else
            EXPECT_EQ(human, manager.Machine(1));
    }

    // An unknown kind with data never passes the pack reader; the builder
    // refuses it too when handed such a chunk directly.
    PackAnimMachineActionPlayAnimationV0 play{Token64("x"), 0, 0, 0};
    // Builds the smallest chunk by hand, from the inside out: one action in one block, one state,
    // one machine and no models. The structures point at each other on the stack, so they have to
    // outlive the call to BuildMachines.
    PackAnimMachineActionV0 action{5, &play};
    PackAnimMachineActionBlockV0 block{1, &action};
    PackAnimMachineStateV0 state{u"S", &block, nullptr, 0, nullptr, 0, nullptr};
    PackAnimMachineV0 machine{1, &state};
    PackAnimMachinesV0 machines{1, &machine, 0, nullptr};
    CAnimManager manager;
    EXPECT_EQ(manager.BuildMachines(&machines), 1u);
    // With its single machine refused there is no machine 0 left, so even the answer for unlisted
    // models is null.
    EXPECT_EQ(manager.FindMachine(u"x"), nullptr);
}

TEST_F(AnimPack, RaycastChainWithoutDataIsNotHandedOn) {
    AnimPackDesc desc = TwoMachines();
    AnimPackChainGroup& good = desc.chainGroups.emplace_back();
    good.name = Token64("legs").Bits();
    good.chains.push_back({});
    good.chains[0].bones = {Token64("foot").Bits(), Token64("knee").Bits()};
    good.chains[0].targetMode = ANIM_IK_TARGET_RAYCAST;
    good.chains[0].hasRaycast = true;
    // A copy of the good group that differs in its name and in lacking the raycast data its target
    // mode asks for, so nothing else can be the reason it is left out.
    AnimPackChainGroup& bad = desc.chainGroups.emplace_back(good);
    bad.name = Token64("arms").Bits();
    bad.chains[0].hasRaycast = false;
    IPackFile* file = ReadBack(desc);
    uint32_t bytes = 0;
    // The chunk is read directly, without a manager, so that the number of groups handed on can be
    // checked: one of two. The config pointer is used only while the chunk is locked, and the
    // unlock comes before the file's release.
    const auto* config = static_cast<const PackAnimConfigV0*>(file->LockChunk(ANIM_CHUNK_CONFIG, 0, &bytes));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(AnimHandIkConfig(config), 1u);
    file->UnlockChunk(ANIM_CHUNK_CONFIG);
    file->Release();
}

TEST_F(AnimPack, ContentDictionaryLaterNamesWin) {
    // The first and third paths differ only in letter case, so they are one name to the
    // dictionary, and the third record's value 3 must win.
    s_records = {{u"Art\\Fx\\One", 1}, {u"art\\fx\\two", 2}, {u"ART\\FX\\ONE", 3}};
    CAnimManager manager;
    EXPECT_EQ(manager.FindContentByPath(nullptr, u"Art\\Fx\\One"), nullptr);  // not filled yet
    AnimContentDictionaryFill();
    const void* out = nullptr;
    const void* one = manager.FindContentByPath(&out, u"art\\fx\\one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(out, one);
    EXPECT_EQ(static_cast<const Record*>(one)->value, 3);
    EXPECT_EQ(static_cast<const Record*>(manager.FindContentByPath(nullptr, u"Art\\Fx\\Two"))->value, 2);
    // A miss also writes null to the output pointer, so a caller that reuses it is not left with
    // the record found earlier.
    EXPECT_EQ(manager.FindContentByPath(&out, u"Art\\Fx\\Three"), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(manager.FindContentByFileId(&out, 0), nullptr);
}

// Many threads load and look up at once: one fill, published by the flag;
// run under ThreadSanitizer in a build-tsan tree.
TEST_F(AnimPack, ContentDictionaryFillsOnceAcrossThreads) {
    s_records.clear();
    // The records keep pointers to these strings. The vector is static so that the strings are
    // still there when TearDown resets the dictionary after the test body has ended.
    static std::vector<std::u16string> names;
    names.clear();
    // The two last letters count in base 26, which keeps the 200 names distinct even without
    // regard to case: 0 gives "NAa", 25 "NZa", 26 "NAb" and 199 "NRh".
    for (int i = 0; i < 200; ++i)
        names.push_back(u"Art\\Fx\\N" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                        std::u16string(1, static_cast<char16_t>(u'a' + i / 26)));
    // A loop of its own, because adding to names could move the strings and leave earlier records
    // with stale pointers.
    for (int i = 0; i < 200; ++i)
        s_records.push_back({names[static_cast<size_t>(i)].c_str(), i});
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&found, t] {
            CAnimManager manager;
            for (int round = 0; round < 50; ++round) {
                // Thread t asks for the fill in its own round t, so eight requests come at
                // staggered times while other threads are already looking names up.
                if (round == t)
                    AnimContentDictionaryFill();
                // Spreads the lookups so that threads in the same round ask for different names:
                // thread 3 asks for 3 in round 0 and for 146 in round 49.
                const int i = (round * 7 + t) % 200;
                const void* record = manager.FindContentByPath(nullptr, names[static_cast<size_t>(i)].c_str());
                // A lookup made before the fill is done may find nothing, and that is no failure.
                // How many succeed depends on the scheduling, so the test asks only for more than
                // none.
                if (record && static_cast<const Record*>(record)->value == i)
                    found.fetch_add(1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(found.load(), 0);
    CAnimManager manager;
    // With the threads joined the fill must be complete, so from here on a missing name is an
    // error.
    for (int i = 0; i < 200; ++i)
        ASSERT_NE(manager.FindContentByPath(nullptr, names[static_cast<size_t>(i)].c_str()), nullptr) << i;
}

TEST(AnimVariant, MasksCoverTheGroupsATokenUses) {
    EXPECT_EQ(AnimMachineVariantMask(0), 0u);
    EXPECT_EQ(AnimMachineVariantMask(Token64("w").Bits()), ANIM_VARIANT_GROUP_0);
    // The leading blank leaves the first position unused, so group 0 stays out of the mask and a
    // variant with this token does not care about the first letter.
    EXPECT_EQ(AnimMachineVariantMask(Token64(" b").Bits()), ANIM_VARIANT_GROUP_1);
    EXPECT_EQ(AnimMachineVariantMask(Token64("abcdefgh").Bits()),
              ANIM_VARIANT_GROUP_0 | ANIM_VARIANT_GROUP_1 | ANIM_VARIANT_GROUP_2);
    const uint64_t token = Token64("wa").Bits();
    const uint64_t mask = AnimMachineVariantMask(token);
    // The added bits, from bit 40 up, lie outside the groups that "wa" uses, so the mask drops
    // them. The next two values differ inside the mask, one in the first letter and one in the
    // second.
    EXPECT_TRUE(AnimVariantMatches(token, mask, Token64("wa").Bits() | (uint64_t{5} << 40)));
    EXPECT_FALSE(AnimVariantMatches(token, mask, Token64("ha").Bits()));
    EXPECT_FALSE(AnimVariantMatches(token, mask, Token64("wb").Bits()));
}

}  // namespace

// ---- Loading from the archive ----------------------------------------------------------

namespace {

// Runs the manager's own Load, which takes the pack from the default archive. That needs the file
// service, a job thread, a property context and a real archive file in the test's folder.
class AnimPackArchive : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 1;
        JmStartup(&setup);
        const std::string path = m_root + "/Anim.dat";
        // Widens the path byte by byte, which is right for plain ASCII paths.
        const std::u16string wide(path.begin(), path.end());
        unsigned error = 0;
        m_archive = FileArchiveOpen(wide.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        m_context = PropContextCreate(PROP_CONTEXT_CLIENT | PROP_CONTEXT_NO_CREATORS);
        PropContextSet(m_context);
        AnimContentSetSource(&s_none);
        AnimContentDictionaryReset();
    }
    // The managers of a test are gone by now. The archive stops being the default before it is
    // released, and the job threads are shut down after that.
    void TearDown() override {
        AnimContentDictionaryReset();
        AnimContentSetSource(nullptr);
        AnimFallbackClear();
        AimIkDefinitionsClear();
        IkChainSetDefinitionsClear();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }
    // Null on the first call makes the content source empty, so this fixture needs no records.
    static const void* None(uint32_t*) { return nullptr; }
    static const char16_t* NoName(const void*) { return nullptr; }
    static constexpr AnimContentSource s_none = {None, NoName};

    IFileSystem* m_archive = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(AnimPackArchive, LoadsTheClientPackAndRefusesOneThatDoesNotOpen) {
    {
        // The inner scope ends the log capture and the failed manager before the pack is written,
        // so the load that follows starts with a fresh manager.
        CLogCapture log;
        CAnimManager missing;
        EXPECT_FALSE(missing.Load());  // not in the archive: logged, characters stand still
        EXPECT_FALSE(CLogCapture::Take().empty());
        EXPECT_EQ(missing.FindMachine(u"Art\\Char\\Human\\Body.model"), nullptr);
    }
    TArray<uint8_t> bytes;
    ASSERT_TRUE(AnimPackWrite(TwoMachines(), &bytes));
    m_archive->Write(ANIM_PACK_FILE_CLIENT, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    // The pack is flushed to the archive before the manager reads it back.
    m_archive->Flush();
    CAnimManager manager;
    EXPECT_TRUE(manager.Load());
    // A second call on a loaded manager succeeds as well, and the lookups below still work after
    // it.
    EXPECT_TRUE(manager.Load());
    EXPECT_EQ(manager.FindMachine(u"art/char/human/body.model"), manager.Machine(1));
    EXPECT_NE(manager.FindSequenceData(Token64("skill"), Token64("swing")), nullptr);
}

}  // namespace
