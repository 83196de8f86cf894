#include "Services/Dll/DllDeploy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/Services/LaunchExe/TestSigning.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

// The archive's files by name: what the file layer would serve.
std::map<std::u16string, std::vector<uint8_t>> s_archive;

bool IsArchiveName(const char16_t* name) { return s_archive.count(name) != 0; }
bool ReadArchive(const char16_t* name, TArray<uint8_t>* content) {
    const std::vector<uint8_t>& bytes = s_archive.at(name);
    content->Assign(bytes.data(), static_cast<unsigned>(bytes.size()));
    return true;
}
const DllArchiveReader READER{IsArchiveName, ReadArchive};

std::vector<uint8_t> ModuleBytes() {
    std::ifstream in(VL_TEST_MODULE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class DllDeploy : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        setenv("XDG_CACHE_HOME", (m_root + "/cache").c_str(), 1);
        s_archive.clear();
        s_archive[u"\x1234\x5678"] = TestSign(ModuleBytes());
        DllSetArchiveReader(&READER);
    }
    std::string Folder() const { return m_root + "/cache/deploy-test"; }
    std::string Copy() const { return Folder() + "/module.so"; }
};

int CallAnswer(CDeployedDll* dll) {
    auto answer = reinterpret_cast<int (*)()>(dll->GetProc("VlTestModuleAnswer"));
    return answer ? answer() : -1;
}

}  // namespace

TEST_F(DllDeploy, SignedLibraryDeploysLoadsAndIsShared) {
    CDeployedDll* first = nullptr;
    ASSERT_TRUE(DllDeployLoad(u"\x1234\x5678", u"module.so", u"deploy-test", &first));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CallAnswer(first), 42);
    struct stat info;
    ASSERT_EQ(stat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(Copy().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    CDeployedDll* second = nullptr;
    ASSERT_TRUE(DllDeployLoad(u"\x1234\x5678", u"MODULE.so", u"deploy-test", &second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 2u);
    second->Release();
    EXPECT_TRUE(std::filesystem::exists(Copy()));
    first->Release();
    EXPECT_FALSE(std::filesystem::exists(Copy()));
    EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(DllDeploy, TamperedOrUnsignedCopiesAreNotLoaded) {
    std::vector<uint8_t> tampered = s_archive[u"\x1234\x5678"];
    tampered[tampered.size() / 2] ^= 1;
    s_archive[u"\x1111\x2222"] = tampered;
    s_archive[u"\x3333\x4444"] = ModuleBytes();
    for (const char16_t* name : {u"\x1111\x2222", u"\x3333\x4444"}) {
        CLogCapture capture;
        CDeployedDll* dll = nullptr;
        EXPECT_FALSE(DllDeployLoad(name, u"module.so", u"deploy-test", &dll));
        EXPECT_EQ(dll, nullptr);
        EXPECT_FALSE(std::filesystem::exists(Copy()));
        EXPECT_NE(CLogCapture::Take().at(0).find("not signed by a trusted key"), std::string::npos);
    }
}

TEST_F(DllDeploy, StaleCopiesAndPlantedLinksAreReplaced) {
    std::filesystem::create_directories(Folder());
    std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
    const std::string elsewhere = m_root + "/precious";
    std::ofstream(elsewhere) << "keep me";
    ASSERT_EQ(symlink(elsewhere.c_str(), Copy().c_str()), 0);
    CDeployedDll* dll = nullptr;
    ASSERT_TRUE(DllDeployLoad(u"\x1234\x5678", u"module.so", u"deploy-test", &dll));
    EXPECT_EQ(CallAnswer(dll), 42);
    EXPECT_FALSE(std::filesystem::is_symlink(Copy()));
    std::stringstream text;
    text << std::ifstream(elsewhere).rdbuf();
    EXPECT_EQ(text.str(), "keep me");
    // Passing the reference in again releases it first.
    ASSERT_TRUE(DllDeployLoad(u"\x1234\x5678", u"module.so", u"deploy-test", &dll));
    EXPECT_EQ(dll->GetRefCount(), 1u);
    dll->Release();
}

TEST_F(DllDeploy, FoldersOpenToOthersAreRefused) {
    std::filesystem::create_directories(Folder());
    chmod(Folder().c_str(), 0777);
    CLogCapture capture;
    CDeployedDll* dll = nullptr;
    EXPECT_FALSE(DllDeployLoad(u"\x1234\x5678", u"module.so", u"deploy-test", &dll));
    EXPECT_NE(CLogCapture::Take().at(0).find("unable to create directory"), std::string::npos);
}

TEST_F(DllDeploy, PlainNamesLoadThroughTheSystemSearch) {
    CDeployedDll* dll = nullptr;
    EXPECT_TRUE(DllDeployLoad(u"libz.so.1", u"libz.so.1", u"deploy-test", &dll));
    EXPECT_EQ(dll, nullptr);
    EXPECT_FALSE(DllDeployLoad(u"libnothing-here.so", u"x.so", u"deploy-test", &dll));
}

// The test module is built beside the test program.
TEST_F(DllDeploy, ALibraryBesideTheProgramLoadsByItsPathOnly) {
    const std::string file = std::filesystem::path(VL_TEST_MODULE).filename().string();
    const std::u16string name(file.begin(), file.end());
    CDeployedDll* first = DllLoadFromProgramFolder(name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CallAnswer(first), 42);
    CDeployedDll* second = DllLoadFromProgramFolder(name.c_str());
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 2u);
    second->Release();
    first->Release();
    EXPECT_TRUE(std::filesystem::exists(VL_TEST_MODULE)) << "nothing beside the program is deleted";

    // Never the system's search, and a missing library is said once.
    CLogCapture log;
    EXPECT_EQ(DllLoadFromProgramFolder(u"libz.so.1"), nullptr);
    EXPECT_EQ(DllLoadFromProgramFolder(u"libnothing-here.so"), nullptr);
    EXPECT_EQ(CLogCapture::Take().size(), 2u);
}

TEST_F(DllDeploy, LeakedRecordsAreReportedAtShutdown) {
    EXPECT_ASSERTION(
        {
            CDeployedDll* dll = nullptr;
            DllDeployLoad(u"\x1234\x5678", u"module.so", u"deploy-test", &dll);
            DllShutdown();
        },
        "Dll leaked: ");
}
