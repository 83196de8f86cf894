// Dynamic camera definitions with random values: the bytes choose a
// camera's states, modifiers, behaviours, conditions, curves and finalisers
// and fill their words (raw or from a table of telling floats); the content
// writer lays the record out, the content database loads it, and the
// adapter builds the camera, runs it under random input and removes it.
// Refused records must be refused with a log line; nothing may assert,
// read outside the arena or leak.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <unistd.h>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Platform.h"
#include "Engine/Text/Text.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/DynamicCameraAdapter/DynamicCameraManagerAdapter.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/WorldView/Camera/WvCameraFakes.h"
#include "tools/DataGen/DataGen.h"

namespace {

using Builder = CContentPackBuilder;
constexpr uint32_t FILE_ID = 7100;

// Reads the input front to back and never fails: past the end each byte is 0, so even an empty
// input gives a complete camera and run. The order of the reads is the input format, so adding or
// moving a read changes what existing inputs mean.
class CBytes {
public:
    CBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        // The first byte ends up highest: 3F 80 00 00 gives 0x3F800000, which is 1.0f when taken
        // as float bits.
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
    float Float() {
        static const float TABLE[] = {0, 1, -1, -2, -3, 0.5f, 10, 30, 45, 80, -80, 90, 100, 150, 600, 1e30f, -1e30f,
                                      std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::quiet_NaN()};
        const uint8_t b = Byte();
        // With the top bit set, the next four bytes are the raw bits, so any float can occur, NaNs
        // and denormals included. Otherwise the byte picks one of the 19 table values, wrapping
        // round: 5 and 24 both give 0.5f. An exhausted input gives 0.
        if (b & 0x80) {
            const uint32_t bits = U32();
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        return TABLE[b % (sizeof TABLE / sizeof TABLE[0])];
    }
    // An odd first byte asks for a float's word, an even one for a small integer from 0 to 15.
    uint32_t Word() { return (Byte() & 1) ? Builder::FloatWord(Float()) : Byte() % 16; }

private:
    const uint8_t* m_data;
    size_t m_size, m_at = 0;
};

// Reads one node and, for some conditions, the nodes below it. Conditions have types 0 to 7 and
// behaviours 0 to 9, so the same type number means a different thing in each list, and the
// branches below test which list is being read.
Builder::CameraBlueprint Blueprint(CBytes* in, bool condition, unsigned depth) {
    Builder::CameraBlueprint b;
    b.type = in->Byte() % (condition ? 8 : 10);
    const unsigned words = in->Byte() % 6;
    for (unsigned i = 0; i < words; ++i)
        b.words.push_back(in->Word());
    // These two behaviour types get exactly two words before their curves: a shorter list is
    // topped up from the input and a longer one is cut, so of five words drawn the last three are
    // consumed but not used.
    if (!condition && (b.type == 7 || b.type == 8)) {
        while (b.words.size() < 2)
            b.words.push_back(in->Word());
        b.words.resize(2);
        const unsigned curves = in->Byte() % 3;
        for (unsigned i = 0; i < curves; ++i)
            b.curves.push_back({in->Byte() % 4u, in->Byte() % 7u, in->Float(), in->Float(), in->Float(), in->Float(),
                                in->Float(), in->Float(), in->Float()});
    }
    // These conditions hold two child conditions in place of words. Nodes at depths 0 to 2 may
    // branch and those at depth 3 may not, which bounds a tree at 1 + 2 + 4 + 8 = 15 nodes. A node
    // of these types at depth 3 keeps its plain words and has no children. The braces fix the
    // reading order: the first child is read whole before the second.
    if (condition && (b.type == 5 || b.type == 6) && depth < 3) {
        b.words.clear();
        b.children = {Blueprint(in, true, depth + 1), Blueprint(in, true, depth + 1)};
    }
    return b;
}

std::vector<Builder::CameraBlueprint> Blueprints(CBytes* in, bool condition) {
    // The length, 0 to 3, is read before any entry, so an empty list costs one byte.
    std::vector<Builder::CameraBlueprint> list(in->Byte() % 4);
    for (Builder::CameraBlueprint& b : list)
        b = Blueprint(in, condition, 0);
    return list;
}

Builder::CameraDef Camera(CBytes* in) {
    Builder::CameraDef def;
    def.name = u"Fuzz";
    def.behaviors = Blueprints(in, false);
    def.states.resize(in->Byte() % 4);
    for (Builder::CameraStateDef& s : def.states) {
        s.deactivationDelay = in->Byte() * 8u;
        s.activationTime = in->Byte() * 8u;
        s.orientation = in->Byte() % 3;
        s.conditions = Blueprints(in, true);
        s.behaviors = Blueprints(in, false);
        s.hasFinalizer = in->Byte() & 1;
        s.finalizerType = in->Byte() % 2;
    }
    def.modifiers.resize(in->Byte() % 3);
    for (Builder::CameraModifierDef& m : def.modifiers) {
        m.type = in->Byte() % 2;
        m.dampingRatio = in->Float();
        m.stiffness = in->Float();
        m.mass = in->Float();
        m.states.resize(in->Byte() % 3);
        // Values run from 0 to 4 while the camera has at most three states, so they are not kept
        // to states that exist.
        for (uint32_t& state : m.states)
            state = in->Byte() % 5;
        m.flags = in->U32();
    }
    def.hasFinalizer = in->Byte() & 1;
    def.finalizerType = in->Byte() % 2;
    def.orientation = in->Byte() % 3;
    return def;
}

class CHost final : public IDCSubjectHost {
public:
    // Answers for any stat with the same three values. The frame loop refills them from the input,
    // so the low bound may exceed the high one and any of them may be NaN or infinite.
    bool GetStat(uint32_t, float* c, float* lo, float* hi) override {
        *c = stat[0], *lo = stat[1], *hi = stat[2];
        return true;
    }
    void SetFacing(const Coord3f&) override {}
    void NotifyGameplay(uint32_t) override {}
    float stat[3] = {50, 0, 100};
};

CTestContentArchive s_archive;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    PlatformInit();
    TextStartup();
    ContentStartup();
    // The process id keeps fuzzers running side by side from sharing one archive file.
    const std::string path = "/tmp/vl-fuzz-dyncam-" + std::to_string(getpid()) + ".dat";
    if (!s_archive.Open(path))
        __builtin_trap();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Adding 37 a byte, modulo 256, steps through all 256 byte values before repeating, so
        // each seed mixes odd and even choices, table floats and raw ones.
        for (uint8_t fill : {0x00, 0x11, 0x35, 0x7F, 0xA3}) {
            FuzzBytes bytes(400);
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(fill + i * 37);
            seeds.Add(bytes);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    CBytes in(data, size);
    Builder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_DYNAMIC_CAMERA);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddDynamicCamera(0, 1, Camera(&in));
    // This byte is whatever follows the camera, so its place in the input depends on how much the
    // definition above consumed.
    const bool generated = in.Byte() & 1;
    if (generated)
        DataGenFillCameras(&pack);  // uids 1-3: the random camera is found first
    // Each input gets a context of its own: the common set is released
    // only when no context holds it.
    PropContext* context = PropContextCreate(0);
    PropContextSet(context);
    // Failing here traps, so a camera that is refused must still leave a pack that can be written
    // and loaded.
    if (!s_archive.Write(FILE_ID, pack) || !CTestContentArchive::Load(FILE_ID))
        __builtin_trap();
    {
        // The adapter holds pointers to the host and the agent. Being declared last it is
        // destroyed first, and the block ends before the context and the content go away.
        CHost host;
        wvtest::CFakeAgent agent;
        DynamicCameraManagerAdapter adapter;
        adapter.SetHost(&host);
        adapter.Initialize(&agent);
        const int priority = static_cast<int>(in.Byte() % 4);
        adapter.ActivateCamera(1, in.Byte() * 4u, priority);
        if (generated)
            adapter.ActivateCamera(2, in.Byte() * 4u, static_cast<int>(in.Byte() % 4));
        // The first camera is activated again while it may still be running, possibly at another
        // priority.
        adapter.ActivateCamera(1, in.Byte() * 4u, static_cast<int>(in.Byte() % 4));
        for (int frame = 0; frame < 24; ++frame) {
            adapter.AddInputDelta(in.Float(), in.Float());
            // The signed cast lets the zoom go both ways: 0xFF is one step back, and the range is
            // -128 to 127.
            adapter.AddZoomSteps(static_cast<int32_t>(static_cast<int8_t>(in.Byte())));
            adapter.SetButtons(in.Byte());
            host.stat[0] = in.Float();
            host.stat[1] = in.Float();
            host.stat[2] = in.Float();
            agent.position.x += 3;
            adapter.Update(in.Byte());
            Coord3f eye, up, target;
            float fov;
            adapter.GetOutput(&eye, &up, &target, &fov);
        }
        // Removal by call happens for odd bytes only; otherwise the adapter is destroyed with the
        // camera still active.
        if (in.Byte() & 1)
            adapter.RemoveCamera(1);
    }
    PropContextSet(nullptr);
    PropContextDestroy(context);
    ContentReleaseCommon();
    return 0;
}
