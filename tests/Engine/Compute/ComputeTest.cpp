// The GPU compute start-up against a fake driver library: loading and its
// 999 path (missing library, missing entry point), device choice, the
// start count, the bound mode without a graphics device, and the typed
// handle tables; with the graphics device open, the bound context and the
// unregistration of a texture; and the platform's own loader, which finds
// no driver of that name here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Compute/Compute.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// The fake driver: its devices' multiprocessor counts, a missing entry
// point, results to fail with, and what was called.
struct FakeDriver {
    // When this is false, Open returns null, so a start ends before it has any entry point to
    // call.
    bool present = true;
    // Lookup returns null for exactly this name and some function for every other, so one gap can
    // be tested at a time.
    std::string missing;
    int32_t initResult = 0;
    int32_t contextResult = 0;
    bool refuseModules = false;
    bool refuseStreams = false;
    // One element per device: the size is the device count, and the element at ordinal n belongs
    // to the device handle 10 + n.
    std::vector<int32_t> multiprocessors = {4};
    // Only opening, cuInit, the context calls, cuStreamDestroy and closing are logged. The other
    // fakes stay silent, so tests can compare the whole list or its last element without naming
    // each query.
    std::vector<std::string> calls;
    int32_t contextDevice = -1;
    void* d3dDevice = nullptr;
    std::vector<void*> unregistered;
    uintptr_t nextObject = 0x1000;
};
// The fakes are plain functions that carry no object of their own, so what they share lives here.
// It outlives a test, which is why the fixtures assign a fresh FakeDriver in SetUp.
FakeDriver s_driver;
// Only the address matters: it is the non-null library handle that Open gives out.
int s_library;

// Adds before it returns, so the first object is 0x1010 and the next 0x1020. The values are
// distinct and never null, and the fakes never dereference them.
void* NextObject() { return reinterpret_cast<void*>(s_driver.nextObject += 0x10); }

int32_t Init(uint32_t) {
    s_driver.calls.push_back("cuInit");
    return s_driver.initResult;
}
int32_t Version(int32_t* version) {
    *version = 3020;
    return 0;
}
int32_t DeviceGetCount(int32_t* count) {
    *count = static_cast<int32_t>(s_driver.multiprocessors.size());
    return 0;
}
// Handles start at 10 so that they differ from ordinals: ordinal 1 gives 11, and a test can tell
// which of the two reached the context call.
int32_t DeviceGet(int32_t* device, int32_t ordinal) {
    *device = 10 + ordinal;
    return 0;
}
// Only attribute 16 has a value, the device's multiprocessor count; any other reads as 0.
// Subtracting 10 undoes DeviceGet, so only handles from there are valid here.
int32_t DeviceGetAttribute(int32_t* value, int32_t attribute, int32_t device) {
    *value = attribute == 16 ? s_driver.multiprocessors[static_cast<size_t>(device - 10)] : 0;
    return 0;
}
// Keeps the device handle so a test can see which device was chosen. With a failing contextResult
// the context is null, as there is nothing to destroy later.
int32_t CtxCreate(void** context, uint32_t, int32_t device) {
    s_driver.calls.push_back("cuCtxCreate");
    s_driver.contextDevice = device;
    *context = s_driver.contextResult ? nullptr : NextObject();
    return s_driver.contextResult;
}
// Logs a name of its own, so a test can tell a bound context from a plain one, and keeps the
// Direct3D device it was given. The device 42 is unlike the handles DeviceGet makes for these
// short device lists.
int32_t D3D9CtxCreate(void** context, int32_t* device, uint32_t, void* d3dDevice) {
    s_driver.calls.push_back("cuD3D9CtxCreate");
    s_driver.d3dDevice = d3dDevice;
    *device = 42;
    *context = NextObject();
    return 0;
}
int32_t D3D9UnregisterResource(void* resource) {
    s_driver.unregistered.push_back(resource);
    return 0;
}
int32_t CtxDestroy(void*) {
    s_driver.calls.push_back("cuCtxDestroy");
    return 0;
}
// The image is ignored, so any bytes will load unless refuseModules is set; then the module is
// null and the result 200.
int32_t ModuleLoadData(void** module, const void*) {
    *module = s_driver.refuseModules ? nullptr : NextObject();
    return s_driver.refuseModules ? 200 : 0;
}
// Every module holds one function, "kernel". Any other name gives a null function and the result
// 500.
int32_t ModuleGetFunction(void** function, void*, const char* name) {
    *function = std::strcmp(name, "kernel") == 0 ? NextObject() : nullptr;
    return *function ? 0 : 500;
}
int32_t StreamCreate(void** stream, uint32_t) {
    *stream = s_driver.refuseStreams ? nullptr : NextObject();
    return s_driver.refuseStreams ? 2 : 0;
}
int32_t StreamDestroy(void*) {
    s_driver.calls.push_back("cuStreamDestroy");
    return 0;
}
// Stands in for entry points that have no fake of their own, which only need to resolve.
int32_t Other() { return 0; }

void* Open(const char* name) {
    s_driver.calls.push_back(std::string("open ") + name);
    return s_driver.present ? &s_library : nullptr;
}
void* Lookup(void*, const char* name) {
    // Checked before the table, so that a test can take away a listed entry point as well as one
    // that would fall back to Other.
    if (s_driver.missing == name)
        return nullptr;
    static const std::map<std::string, void*> ENTRIES = {
        {"cuInit", reinterpret_cast<void*>(&Init)},
        {"cuDriverGetVersion", reinterpret_cast<void*>(&Version)},
        {"cuDeviceGetCount", reinterpret_cast<void*>(&DeviceGetCount)},
        {"cuDeviceGet", reinterpret_cast<void*>(&DeviceGet)},
        {"cuDeviceGetAttribute", reinterpret_cast<void*>(&DeviceGetAttribute)},
        {"cuCtxCreate", reinterpret_cast<void*>(&CtxCreate)},
        {"cuCtxDestroy", reinterpret_cast<void*>(&CtxDestroy)},
        {"cuModuleLoadData", reinterpret_cast<void*>(&ModuleLoadData)},
        {"cuModuleGetFunction", reinterpret_cast<void*>(&ModuleGetFunction)},
        {"cuStreamCreate", reinterpret_cast<void*>(&StreamCreate)},
        {"cuStreamDestroy", reinterpret_cast<void*>(&StreamDestroy)},
        {"cuD3D9CtxCreate", reinterpret_cast<void*>(&D3D9CtxCreate)},
        {"cuD3D9UnregisterResource", reinterpret_cast<void*>(&D3D9UnregisterResource)},
    };
    auto it = ENTRIES.find(name);
    // A name that is not listed still resolves. "cuD3D9ResourceGetSurfaceDimensions", for example,
    // gets Other unless a test names it as missing.
    return it != ENTRIES.end() ? it->second : reinterpret_cast<void*>(&Other);
}
void Close(void*) { s_driver.calls.push_back("close"); }

// Static storage keeps the table valid for as long as its address is set as the loader.
constexpr ComputeDriverLoader FAKE_LOADER = {&Open, &Lookup, &Close};

class ComputeTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        s_driver = FakeDriver{};
        ComputeSetDriverLoader(&FAKE_LOADER);
    }
    void TearDown() override {
        // Starts are counted, so a test that started twice needs two shutdowns. The loop runs
        // before the loader is replaced, so everything made through the fake is also ended through
        // it.
        while (ComputeIsStarted())
            ComputeShutdown();
        ComputeSetDriverLoader(nullptr);
        TestDataHome::TearDown();
    }
    // Starts and returns what the log and the standard output got.
    bool Start(bool bind, std::vector<std::string>* log, std::string* out) {
        // Both captures have to begin before the start: the missing library is reported on the
        // standard output, the 999 in the log.
        CLogCapture capture;
        testing::internal::CaptureStdout();
        const bool started = ComputeStartup(bind);
        *out = testing::internal::GetCapturedStdout();
        *log = capture.Take();
        return started;
    }
    // Looks for a part of a line, so whatever else the log puts on it does not matter.
    static bool Logged(const std::vector<std::string>& log, const std::string& text) {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(ComputeTest, WithoutTheLibraryStartUpFailsWith999AndTouchesNothingElse) {
    s_driver.present = false;
    std::vector<std::string> log;
    std::string out;
    EXPECT_FALSE(Start(false, &log, &out));
    EXPECT_EQ(out, "LoadLibrary \"nvcuda.dll\" failed!\n");
    EXPECT_TRUE(Logged(log, "CUDA initialization failed with 999"));
    // The whole list is compared: no cuInit follows the failed open, and no close either, since
    // there was no library to close.
    EXPECT_EQ(s_driver.calls, (std::vector<std::string>{"open nvcuda.dll"}));
    EXPECT_FALSE(ComputeIsStarted());
}

TEST_F(ComputeTest, TheDriversOwnFailuresAndAMissingEntryPointEndTheStart) {
    struct Case {
        const char* what;
        std::string missing;
        int32_t initResult, contextResult;
        const char* out;
        const char* logged;
    };
    // The rows fail at three successive stages: resolving the entry points, cuInit, and creating
    // the context. The first is reported as 999, the other two with the driver's own result, 100
    // and 3.
    const Case cases[] = {
        {"a missing entry point", "cuD3D9ResourceGetSurfaceDimensions", 0, 0,
         "Failed to GetProcAddress on function \"cuD3D9ResourceGetSurfaceDimensions\" from nvcuda.dll\n",
         "CUDA initialization failed with 999"},
        {"cuInit refuses", "", 100, 0, "", "CUDA initialization failed with 100"},
        {"no context", "", 0, 3, "", "CUDA context creation failed with error: 3"},
    };
    for (const Case& c : cases) {
        // A fresh driver for each row, so that the last call checked below belongs to this row.
        s_driver = FakeDriver{};
        s_driver.missing = c.missing;
        s_driver.initResult = c.initResult;
        s_driver.contextResult = c.contextResult;
        std::vector<std::string> log;
        std::string out;
        EXPECT_FALSE(Start(false, &log, &out)) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_TRUE(Logged(log, c.logged)) << c.what;
        EXPECT_EQ(s_driver.calls.back(), "close") << c.what;  // nothing kept open
        EXPECT_FALSE(ComputeIsStarted()) << c.what;
    }
    // A machine without a multiprocessor gets no context either.
    s_driver = FakeDriver{};
    s_driver.multiprocessors = {0};
    EXPECT_FALSE(ComputeStartup(false));
}

TEST_F(ComputeTest, TheDeviceWithMostMultiprocessorsAndACountedContext) {
    // The handles are 10, 11 and 12. The count 16 is first met at ordinal 1, and the equal count
    // at ordinal 2 does not replace it, so 10 + 1 = 11 is expected.
    s_driver.multiprocessors = {8, 16, 16};
    ASSERT_TRUE(ComputeStartup(false));
    EXPECT_EQ(s_driver.contextDevice, 11);  // the second; the first of equals
    // The second start only adds to the count. The first shutdown therefore leaves the context
    // alone, and the second destroys it.
    EXPECT_TRUE(ComputeStartup(false));
    ComputeShutdown();
    EXPECT_TRUE(ComputeIsStarted());
    EXPECT_EQ(std::count(s_driver.calls.begin(), s_driver.calls.end(), "cuCtxDestroy"), 0);
    ComputeShutdown();
    EXPECT_FALSE(ComputeIsStarted());
    EXPECT_EQ(std::count(s_driver.calls.begin(), s_driver.calls.end(), "cuCtxDestroy"), 1);
    // A start from the stopped state loads and initialises again.
    ASSERT_TRUE(ComputeStartup(false));
    // One cuInit from the first start, none from the nested one, and one from the start after the
    // stop.
    EXPECT_EQ(std::count(s_driver.calls.begin(), s_driver.calls.end(), "cuInit"), 2);
}

TEST_F(ComputeTest, TheBoundModeNeedsTheGraphicsDevice) {
    std::vector<std::string> log;
    std::string out;
    // This fixture opens no graphics device, so asking for the bound mode has to fail.
    EXPECT_FALSE(Start(true, &log, &out));
    EXPECT_TRUE(Logged(log, "DirectX 9 device must be created before Compute for graphics bind."));
    EXPECT_FALSE(ComputeIsStarted());
}

TEST_F(ComputeTest, HandlesAreTypedSlotsFromIndexOne) {
    ASSERT_TRUE(ComputeStartup(false));
    const char image[] = "// PTX";
    const uint32_t module = ComputeModuleLoad(image);
    // A handle holds its type above COMPUTE_HANDLE_TYPE_SHIFT and its slot index in the low bits.
    // Index 0 is never given out, which leaves 0 free to mean failure.
    EXPECT_EQ(module >> COMPUTE_HANDLE_TYPE_SHIFT, COMPUTE_HANDLE_MODULE);
    EXPECT_EQ(module & 0xFFFF, 1u);
    const uint32_t function = ComputeModuleGetFunction(module, "kernel");
    EXPECT_EQ(function, COMPUTE_HANDLE_FUNCTION << COMPUTE_HANDLE_TYPE_SHIFT | 1);
    EXPECT_EQ(ComputeModuleGetFunction(module, "absent"), 0u);
    EXPECT_NE(ComputeGetFunction(function), nullptr);
    const uint32_t stream = ComputeStreamCreate();
    EXPECT_EQ(stream, COMPUTE_HANDLE_STREAM << COMPUTE_HANDLE_TYPE_SHIFT | 1);
    ComputeStreamDestroy(stream);
    EXPECT_EQ(ComputeStreamCreate(), COMPUTE_HANDLE_STREAM << COMPUTE_HANDLE_TYPE_SHIFT | 2);  // the slot stays taken
    s_driver.refuseModules = true;
    EXPECT_EQ(ComputeModuleLoad(image), 0u);
    s_driver.refuseStreams = true;
    EXPECT_EQ(ComputeStreamCreate(), 0u);
    s_driver.refuseModules = false;
    // The refused load took no slot: the first module has index 1, so the next one that loads gets
    // 2.
    EXPECT_EQ(ComputeModuleLoad(image) & 0xFFFF, 2u);
    // Three bad handles: a stream's handle given to the module table, the failure value 0, whose
    // type is not a stream's, and a handle of the right type whose index 9 is past the two modules
    // loaded.
    EXPECT_ASSERTION(ComputeGetModule(stream), "(rawIndex >> TYPE_SHIFT) == m_type");
    EXPECT_ASSERTION(ComputeGetStream(0), "(rawIndex >> TYPE_SHIFT) == m_type");
    EXPECT_ASSERTION(ComputeGetModule(COMPUTE_HANDLE_MODULE << COMPUTE_HANDLE_TYPE_SHIFT | 9),
                     "index > 0 && index < m_data.Count()");
}

TEST_F(ComputeTest, ThePlatformsLoaderFindsNoDriverOfThatName) {
    // Null brings back the platform's own loader, so the result depends on the machine having no
    // library of that name. The messages must match those of the fake's missing library.
    ComputeSetDriverLoader(nullptr);
    std::vector<std::string> log;
    std::string out;
    EXPECT_FALSE(Start(false, &log, &out));
    EXPECT_EQ(out, "LoadLibrary \"nvcuda.dll\" failed!\n");
    EXPECT_TRUE(Logged(log, "CUDA initialization failed with 999"));
}

// With the graphics device open, the bound context is made on its Direct3D
// device, and a texture's resource is unregistered from the driver.
class ComputeDeviceTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        s_driver = FakeDriver{};
        ComputeSetDriverLoader(&FAKE_LOADER);
        // If the device cannot be made, this fatal failure keeps the test body from running, while
        // TearDown still runs.
        ASSERT_TRUE(Create());
    }
    void TearDown() override {
        // Compute stops before the base class tears down, because the bound context was made on
        // the graphics device.
        while (ComputeIsStarted())
            ComputeShutdown();
        ComputeSetDriverLoader(nullptr);
        GrDeviceTest::TearDown();
    }
};

TEST_F(ComputeDeviceTest, TheBoundContextTakesTheGraphicsDeviceAndTexturesUnregister) {
    ASSERT_TRUE(ComputeStartup(true));
    EXPECT_EQ(s_driver.d3dDevice, static_cast<void*>(Context()->device));
    // Whole strings are compared, so "cuD3D9CtxCreate" does not count here: the bound mode makes
    // its context in place of the plain one, not in addition.
    EXPECT_EQ(std::count(s_driver.calls.begin(), s_driver.calls.end(), "cuCtxCreate"), 0);
    GrTexture* texture = Texture(4, 4);
    ComputeUnregisterTexture(texture);
    ASSERT_EQ(s_driver.unregistered.size(), 1u);
    // The driver gets the Direct3D object inside the texture, not the engine's own texture
    // pointer.
    EXPECT_EQ(s_driver.unregistered[0], static_cast<void*>(GrTextureGetDeviceTexture(texture)->m_buffer));
}
