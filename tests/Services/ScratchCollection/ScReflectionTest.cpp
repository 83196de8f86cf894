/*
 * Checks how the reflection library's path is built, what a failed load reports, and how types and
 * enumerations are read through the interfaces. The path test works on a temporary folder and an
 * environment variable, so it needs no real library. The lookup test uses small in-memory fakes
 * that answer for fixed keys and count how often their enumerations are released.
 */
#include "Services/ScratchCollection/ScReflection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

std::u16string LibraryPath(const char16_t* path) {
    char16_t buffer[REFLECTION_PATH_CHARS];
    EXPECT_TRUE(ReflectionGetLibraryPath(path, REFLECTION_PATH_CHARS, buffer));
    return buffer;
}

TEST(ScReflection, TheLibraryIsLookedForWhereTheSettingsSayAndNeverLoaded) {
    CTestTempFolder folder;
    CTestEnvironment env;
    env.Set("ToolsRoot", folder.Path().c_str());
    const std::u16string root = TestWide(folder.Path());
    // With no path given, the library is sought in the Quill folder under ToolsRoot.
    EXPECT_EQ(LibraryPath(nullptr), root + u"\\Quill\\ReflectionInterface32.dll");
    // A folder setting has its variable expanded, its slash turned into a backslash and the
    // library's file name appended.
    EXPECT_EQ(LibraryPath(u"%ToolsRoot%/bin"), root + u"\\bin\\ReflectionInterface32.dll");
    const std::string file = folder.Path() + "/Custom.dll";
    std::ofstream(file) << "not a library";
    // A setting that names an existing file is used as it stands, with nothing appended.
    EXPECT_EQ(LibraryPath(TestWide(file).c_str()), TestWide(file));

    CLogCapture log;
    // A library that is absent gives null silently; one that exists but cannot be loaded gives
    // null and one log line.
    EXPECT_EQ(ReflectionLoadFactory(u"%ToolsRoot%/bin"), nullptr);
    EXPECT_TRUE(CLogCapture::Take().empty());
    EXPECT_EQ(ReflectionLoadFactory(TestWide(file).c_str()), nullptr);
    const auto lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is not a library of this platform"), std::string::npos);
}

class CType final : public IReflectionType {
public:
    explicit CType(const char* name) : m_name(name) {}
    const char* GetPropertyText(const char* property) override {
        return std::string(property) == "Name" ? m_name : nullptr;
    }

private:
    const char* m_name;
};

class CRegistry : public IReflectionRegistry {
public:
    // Null past the last index marks the end of the types. The pointers lead into the vector, so
    // it must be filled before any are compared.
    IReflectionType* GetType(unsigned index) override { return index < types.size() ? &types[index] : nullptr; }
    std::vector<CType> types;
};

class CEnum : public IReflectionEnum {
public:
    explicit CEnum(std::vector<uint32_t> items) : m_items(std::move(items)) {}
    unsigned Count() override { return static_cast<unsigned>(m_items.size()); }
    uint32_t Item(unsigned index) override { return m_items[index]; }
    void Release() override { ++released; }
    int released = 0;

private:
    std::vector<uint32_t> m_items;
};

class CSource : public IReflectionSource {
public:
    IReflectionEnum* Enumerate(uint32_t key) override { return key == 1 ? &items : nullptr; }
    IReflectionEnum* EnumerateReferences(uint32_t key) override { return key == 2 ? &references : nullptr; }
    CEnum items{{7, 8, 9}};
    CEnum references{{4}};
};

TEST(ScReflection, TypesAreFoundByNameAndEnumerationsAppended) {
    CRegistry registry;
    registry.types = {CType("ModelUserData"), CType("TxtureUserData"), CType("txtureuserdata")};
    // Case is ignored and the first match wins: index 1, although index 2 matches too.
    EXPECT_EQ(ReflectionFindTypeByName(&registry, "TXTUREUSERDATA"), &registry.types[1]);
    EXPECT_EQ(ReflectionFindTypeByName(&registry, u"modeluserdata"), &registry.types[0]);
    EXPECT_EQ(ReflectionFindTypeByName(&registry, "Surfaces"), nullptr);

    CSource source;
    TArray<uint32_t> array;
    array.Add(1);
    ReflectionCollect(&source, 1, &array);
    ReflectionCollectReferences(&source, 2, &array);
    // Key 3 has no enumeration, so the array stays at 1, 7, 8, 9, 4.
    ReflectionCollect(&source, 3, &array);
    ASSERT_EQ(array.Count(), 5u);
    EXPECT_EQ(array[1], 7u);
    EXPECT_EQ(array[4], 4u);
    EXPECT_EQ(source.items.released, 1);
    EXPECT_EQ(source.references.released, 1);
}

}  // namespace
