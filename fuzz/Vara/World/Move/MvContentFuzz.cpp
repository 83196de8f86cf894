// Random bytes as the movement settings and modifier records of the content,
// read by the movement proxy's content reader and then driven by the proxy.
// A pack with settings 5, modifier 9 (its lists in an area after it) and
// modifier 10 is loaded once; each input overwrites, in the loaded content,
// the settings record, modifier 9's record and the list area (a list's slot
// is an arena offset and its count any word, as a pack's raw words are),
// then reads them afresh and runs the proxy through a run of steps. Input:
// the settings record (196 bytes), the modifier record (60), the list area
// (LIST_BYTES); then steps, each an operation byte and the bytes it reads.
// The loaded bytes are put back after each input.

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Move/MvContent.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Content/ContentTestArchive.h"

namespace {

using namespace Movement;
namespace CS = ContentSchema;

constexpr uint32_t FILE_ID = 7410;
constexpr uint32_t SETTINGS = 5, MODIFIER = 9, BROKEN = 10;
// Room for four curves and four constants. WritePack fills two of each, with the constants
// straight after the second curve, so the tail of the area is spare bytes that an input can still
// reach through a changed slot or count.
constexpr uint32_t LIST_BYTES = 4 * CS::MOVE_CURVE_BYTES + 4 * CS::MOVE_CONSTANT_BYTES;
// The fixed head of an input: settings record, modifier record, list area, in that order and
// without gaps. Locate, Apply and MakeSeeds each work out their offsets from this order, so a
// change to it has to be made in all three.
constexpr uint32_t HEAD_BYTES = CS::MOVE_SETTINGS_RECORD_BYTES + CS::MOVE_MODIFIER_RECORD_BYTES + LIST_BYTES;

CTestContentArchive s_archive;
std::string s_folder;
PropContext* s_context = nullptr;

// Where the loaded records keep what an input replaces.
struct Layout {
    uint8_t* settings;
    uint8_t* modifier;
    uint8_t* lists;
    // Held in the same order as an input's head, which lets Apply put the content back with the
    // call that damages it.
    uint8_t saved[HEAD_BYTES];
};
Layout s_layout;

uint32_t F(float value) { return CContentPackBuilder::FloatWord(value); }

// Settings 5 with a run's speeds; modifier 9 with a multiply curve, a blend
// curve and two constants in the list area; modifier 10 whose list claims
// more entries than the content holds.
bool WritePack() {
    CContentPackBuilder pack(0);
    for (uint32_t type : {Content::CONTENT_TYPE_MOVEMENT_SETTINGS, Content::CONTENT_TYPE_MOVEMENT_MODIFIER})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(4);
    const uint32_t settings = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_MOVEMENT_SETTINGS, 0,
                                                                       nullptr, 0, SETTINGS, u"Movement.Run", nullptr,
                                                                       CS::MOVE_SETTINGS_RECORD_BYTES));
    // Pairs of a byte offset in the settings record and the float stored there, so 500 goes to
    // offset 32. One of the damaged seeds overwrites offsets 32, 40 and 48 again.
    for (const auto& [offset, value] : {std::pair<uint32_t, float>{32, 500}, {40, 300}, {48, 1000}, {52, 2000},
                                        {188, 5000}})
        pack.SetU32(settings + offset, F(value));
    // Adds a modifier record with the given data id and key and returns its offset in the pack, so
    // that the list slots can be filled in once the list area has an offset too.
    const auto modifier = [&](uint32_t id, uint32_t key) {
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_MOVEMENT_MODIFIER, 0,
                                                                     nullptr, 0, id, nullptr, nullptr,
                                                                     CS::MOVE_MODIFIER_RECORD_BYTES));
        pack.SetU32(at + CS::MOVE_MODIFIER_KEY, key);
        return at;
    };
    const uint32_t half = modifier(MODIFIER, 77);
    const uint32_t lists = pack.AddBytes(LIST_BYTES);
    // One row for each curve, written word by word. The multiply list gets the first row and the
    // blend list the second, each with a count of one.
    const uint32_t curves[2][10] = {{0, 36, 5, F(0), F(1), F(1), F(0), F(1), F(1), F(2)},
                                    {1, 5, 36, F(-1), F(2), F(0.5f), F(0.25f), F(0), F(2), F(1)}};
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t w = 0; w < 10; ++w)
            pack.SetU32(lists + c * CS::MOVE_CURVE_BYTES + 4 * w, curves[c][w]);
    const uint32_t constants = lists + 2 * CS::MOVE_CURVE_BYTES;
    // Two constants of two words each, a number and then a float: 5 with 0.5, and 36 with 2.
    const uint32_t words[4] = {5, F(0.5f), 36, F(2)};
    for (uint32_t w = 0; w < 4; ++w)
        pack.SetU32(constants + 4 * w, words[w]);
    // Each list is a slot word followed by its count four bytes on. The slot goes through
    // SetLocalSlot, not SetU32, because it must come out of loading as an arena offset, which is
    // how Locate reads it.
    pack.SetLocalSlot(half + CS::MOVE_MODIFIER_MULTIPLY, lists);
    pack.SetU32(half + CS::MOVE_MODIFIER_MULTIPLY + 4, 1);
    pack.SetLocalSlot(half + CS::MOVE_MODIFIER_BLEND, lists + CS::MOVE_CURVE_BYTES);
    pack.SetU32(half + CS::MOVE_MODIFIER_BLEND + 4, 1);
    pack.SetLocalSlot(half + CS::MOVE_MODIFIER_CONSTANTS, constants);
    pack.SetU32(half + CS::MOVE_MODIFIER_CONSTANTS + 4, 2);
    // Modifier 10 keeps its false count through the whole process, as Apply never writes to its
    // record. Its blend slot does point at the shared list area, so the bytes it leads to change
    // with each input.
    const uint32_t broken = modifier(BROKEN, 78);
    pack.SetLocalSlot(broken + CS::MOVE_MODIFIER_BLEND, lists);
    pack.SetU32(broken + CS::MOVE_MODIFIER_BLEND + 4, 0x10000000u);
    return s_archive.Write(FILE_ID, pack);
}

// Turns the read-only record that the content finds into a writable pointer by way of its arena
// offset. The result is null if there is no such record or if the arena gives no range of that
// many bytes.
uint8_t* Record(uint32_t type, uint32_t id, uint32_t bytes) {
    const void* record = ContentContext()->FindByDataId(type, id);
    return record ? ContentArenaRange(ContentArenaOffsetOf(record), bytes) : nullptr;
}

// Must run after the pack is loaded and before the first Apply, since it takes the saved copy from
// the live content. The list area has no id of its own, so it is reached through modifier 9's
// multiply slot, which still holds its loaded value at this point.
bool Locate() {
    s_layout.settings = Record(Content::CONTENT_TYPE_MOVEMENT_SETTINGS, SETTINGS, CS::MOVE_SETTINGS_RECORD_BYTES);
    s_layout.modifier = Record(Content::CONTENT_TYPE_MOVEMENT_MODIFIER, MODIFIER, CS::MOVE_MODIFIER_RECORD_BYTES);
    if (!s_layout.settings || !s_layout.modifier)
        return false;
    s_layout.lists = ContentArenaRange(BytesLoadLe32(s_layout.modifier + CS::MOVE_MODIFIER_MULTIPLY), LIST_BYTES);
    if (!s_layout.lists)
        return false;
    std::memcpy(s_layout.saved, s_layout.settings, CS::MOVE_SETTINGS_RECORD_BYTES);
    std::memcpy(s_layout.saved + CS::MOVE_SETTINGS_RECORD_BYTES, s_layout.modifier, CS::MOVE_MODIFIER_RECORD_BYTES);
    std::memcpy(s_layout.saved + CS::MOVE_SETTINGS_RECORD_BYTES + CS::MOVE_MODIFIER_RECORD_BYTES, s_layout.lists,
                LIST_BYTES);
    return true;
}

// Writes over the loaded content in place; head must hold at least HEAD_BYTES.
void Apply(const uint8_t* head) {
    std::memcpy(s_layout.settings, head, CS::MOVE_SETTINGS_RECORD_BYTES);
    std::memcpy(s_layout.modifier, head + CS::MOVE_SETTINGS_RECORD_BYTES, CS::MOVE_MODIFIER_RECORD_BYTES);
    std::memcpy(s_layout.lists, head + CS::MOVE_SETTINGS_RECORD_BYTES + CS::MOVE_MODIFIER_RECORD_BYTES, LIST_BYTES);
}

// OPS is 8, so the operation is the low three bits of a step byte. The order matters: the
// operations before OP_CLEAR read operands, and the step loop relies on that to tell a cut-off
// step from one that has none.
enum : uint8_t { OP_SETTINGS, OP_ADD, OP_REMOVE, OP_ADVANCE, OP_INPUT, OP_FACING, OP_CLEAR, OP_OWNER_GONE, OPS };

// Packs the operation with owner 1 or 2 in bit 3. OP_ADD for owner 2 is 1 | 1 << 3 = 9, which the
// step loop reads back as 9 % 8 = 1 and owner 1 + 1 = 2.
FuzzBytes Op(uint8_t op, uint8_t owner, FuzzBytes operands = {}) {
    FuzzBytes step = {static_cast<uint8_t>(op | (owner - 1) << 3)};
    step.insert(step.end(), operands.begin(), operands.end());
    return step;
}

// Little-endian words, as FloatAt reads them.
FuzzBytes Floats(std::initializer_list<float> values) {
    FuzzBytes bytes;
    for (float value : values) {
        uint8_t word[4];
        BytesStoreLe32(word, F(value));
        bytes.insert(bytes.end(), word, word + 4);
    }
    return bytes;
}

// The seeds: the loaded records with a run that sets them up, advances,
// turns and takes them off again; then damaged forms of the same.
void MakeSeeds(CFuzzSeeds& seeds) {
    const FuzzBytes loaded(s_layout.saved, s_layout.saved + HEAD_BYTES);
    FuzzBytes run;
    for (const FuzzBytes& step :
         {Op(OP_SETTINGS, 1, {0}), Op(OP_ADVANCE, 1, {25, 0x02}), Op(OP_ADD, 1, {0}), Op(OP_ADVANCE, 1, {250, 0x06}),
          Op(OP_ADD, 1, {1}), Op(OP_INPUT, 1, Floats({1, 0.5f, 0})), Op(OP_FACING, 1, Floats({0, 1})),
          Op(OP_ADVANCE, 1, {50, 0x12}), Op(OP_REMOVE, 1, {0}), Op(OP_SETTINGS, 2, {0}), Op(OP_ADD, 2, {0}),
          Op(OP_ADVANCE, 2, {10, 0x02}), Op(OP_CLEAR, 1), Op(OP_OWNER_GONE, 2), Op(OP_ADVANCE, 1, {10, 0x02})})
        run.insert(run.end(), step.begin(), step.end());
    // Builds a seed from the loaded head with some 32-bit words replaced, each given by its byte
    // offset in the head, and the full run after it.
    const auto seed = [&](std::initializer_list<std::pair<uint32_t, uint32_t>> words) {
        FuzzBytes bytes = loaded;
        for (const auto& [at, word] : words)
            BytesStoreLe32(bytes.data() + at, word);
        bytes.insert(bytes.end(), run.begin(), run.end());
        seeds.Add(bytes);
    };
    constexpr uint32_t MOD = CS::MOVE_SETTINGS_RECORD_BYTES;
    constexpr uint32_t LISTS = MOD + CS::MOVE_MODIFIER_RECORD_BYTES;
    // The list area's arena offset in this process, needed to make a slot that is off by just one
    // byte.
    const uint32_t listsAt = BytesLoadLe32(loaded.data() + MOD + CS::MOVE_MODIFIER_MULTIPLY);
    seed({});
    seed({{MOD + CS::MOVE_MODIFIER_MULTIPLY + 4, 0xFFFFFFFFu}});                   // a count that wraps the bytes
    seed({{MOD + CS::MOVE_MODIFIER_CONSTANTS, 0xFFFFFFF8u}});                      // a list outside the content
    seed({{MOD + CS::MOVE_MODIFIER_BLEND, listsAt + 1}, {MOD + CS::MOVE_MODIFIER_BLEND + 4, 3}});  // misaligned
    seed({{32, 0x7FC00000}, {40, 0x7F800000}, {48, 0xFF800000}});                 // speeds that are no numbers
    seed({{LISTS + 4, 0xFFFFFFFFu}, {LISTS + 8, 1000}, {LISTS + 2 * CS::MOVE_CURVE_BYTES, 0xFFFF}});  // parameters
    seed({{LISTS + 12, 0x7FC00000}, {LISTS + 16, 0x7FC00000}, {LISTS + 36, 0x7F800000}});  // curve values
    seed({{LISTS + 0, 0xFFFFFFFFu}, {LISTS + CS::MOVE_CURVE_BYTES, 0x7FFFFFFFu}});  // curve types
    FuzzBytes shortRun = loaded;
    // Five bytes are two whole steps: OP_SETTINGS with its one operand and OP_ADVANCE with its
    // two.
    shortRun.insert(shortRun.end(), run.begin(), run.begin() + 5);
    seeds.Add(shortRun);
}

// Facing along x and wanting to go along y keeps a right angle between the two, so there is a turn
// to make. Only the input word varies, set by each OP_ADVANCE.
class CAgent final : public IProxyAgent {
public:
    void GetFacing(float out[3]) const override { out[0] = 1, out[1] = out[2] = 0; }
    uint32_t GetMovementInput() const override { return input; }
    void GetDesiredDirection(float out[3]) const override { out[0] = 0, out[1] = 1, out[2] = 0; }
    float GetTurnFactor() const override { return 1.0f; }
    void OnStepValue(float) override {}
    void OnFrame(const float*, const float*, float, uint32_t) override {}
    uint32_t input = 0;
};

float FloatAt(const uint8_t* bytes) { return std::bit_cast<float>(BytesLoadLe32(bytes)); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    TextStartup();
    ContentStartup();
    s_context = PropContextCreate(0);
    PropContextSet(s_context);
    char folder[] = "/tmp/vl-movefuzz-XXXXXX";
    // The chain stops at the first failure, and each part needs the one before it: the folder, the
    // archive in it, the pack in the archive, the loaded content, then the pointers into that
    // content. mkdtemp fills in the name in place, hence the local array.
    if (!mkdtemp(folder) || !s_archive.Open((s_folder = folder) + "/Move.dat") || !WritePack() ||
        !CTestContentArchive::Load(FILE_ID) || !Locate())
        std::abort();
    // Registered after the file's statics are built, so it runs before their destructors and can
    // still use s_archive and s_folder. The file is unlinked first because rmdir needs an empty
    // folder.
    std::atexit([] {
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
        s_archive.Close();
        unlink((s_folder + "/Move.dat").c_str());
        rmdir(s_folder.c_str());
    });
    // The seeds hold the loaded content's own offsets.
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A shorter input would make Apply read past its end; the upper bound limits the steps to 4096
    // bytes.
    if (size < HEAD_BYTES || size > HEAD_BYTES + 4096)
        return 0;
    Apply(data);
    {
        // Made anew for each input, after Apply, so that nothing read from an earlier input's
        // bytes is carried over. The proxy holds a pointer to the records and is declared after
        // them, so it is destroyed first.
        CMovementContentRecords records;
        CAdvancedMovementProxy proxy(&records);
        CAgent agent;
        const uint8_t* at = data + HEAD_BYTES;
        const uint8_t* const end = data + size;
        // Gives the next bytes and moves on, or gives null and stays put when fewer are left.
        const auto take = [&](size_t bytes) {
            const uint8_t* from = at;
            if (static_cast<size_t>(end - at) < bytes)
                return static_cast<const uint8_t*>(nullptr);
            at += bytes;
            return from;
        };
        while (at < end) {
            const uint8_t step = *at++;
            const uint32_t owner = 1 + (step >> 3 & 1);
            const uint8_t* operands = nullptr;
            switch (step % OPS) {
                case OP_SETTINGS:
                    // An odd operand asks for settings under id 9, which this pack gives only to a
                    // modifier, so a failed lookup is tried as well.
                    if ((operands = take(1)))
                        proxy.SetMovementSettings(owner, operands[0] & 1 ? MODIFIER : SETTINGS);
                    break;
                case OP_ADD:
                    if ((operands = take(1)))
                        proxy.AddMovementModifier(owner, operands[0] & 1 ? BROKEN : MODIFIER);
                    break;
                case OP_REMOVE:
                    if ((operands = take(1)))
                        proxy.RemoveMovementModifier(owner, operands[0] & 1 ? BROKEN : MODIFIER);
                    break;
                case OP_ADVANCE:
                    // The first operand times four is the time step, from 0 to 1020, and the
                    // second is the whole movement input.
                    if ((operands = take(2))) {
                        agent.input = operands[1];
                        proxy.AdvanceProxy(owner, &agent, operands[0] * 4u);
                        (void)proxy.GetVelocity(owner);
                        (void)proxy.GetTurnSpeed(owner);
                    }
                    break;
                case OP_INPUT:
                    if ((operands = take(12))) {
                        // Any bit pattern is passed on, NaN and infinity included.
                        const float input[3] = {FloatAt(operands), FloatAt(operands + 4), FloatAt(operands + 8)};
                        proxy.SetMoveInput(owner, input);
                    }
                    break;
                case OP_FACING:
                    if ((operands = take(8))) {
                        const float facing[2] = {FloatAt(operands), FloatAt(operands + 4)};
                        proxy.SetDesiredFacing(owner, facing);
                    }
                    break;
                case OP_CLEAR: proxy.ClearMovementSettings(owner, &agent); break;
                // Only OP_OWNER_GONE comes here, as step % OPS cannot exceed 7.
                default: proxy.RemoveOwner(owner); break;
            }
            // Null operands on an operation that needs them mean that the input ended inside a
            // step, so the run stops. OP_CLEAR and OP_OWNER_GONE leave operands null too and must
            // not stop it.
            if (!operands && step % OPS < OP_CLEAR)
                break;
        }
        proxy.RemoveAllOwners();
    }
    Apply(s_layout.saved);
    return 0;
}
