#include "Services/Xml/Xml.h"

#include <gtest/gtest.h>

#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::u16string Str(const char16_t* text) { return text ? std::u16string(text) : u"<null>"; }

std::string WriteText(const CXmlNode* node) {
    TArray<uint8_t> out;
    node->WriteText(&out, 2, 100, false);
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Count() - 1);
}

struct Doc {
    explicit Doc(CXmlNode* node) : root(node) {}
    ~Doc() { XmlDocFree(root); }
    CXmlNode* root;
};

class XmlFiles : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        m_dir = TestMakeTempFolder("vl-xml");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::u16string Path(const char* name) const {
        const std::string path = m_dir + "/" + name;
        return std::u16string(path.begin(), path.end());
    }
    std::string Read(const char* name) const {
        std::ifstream in(m_dir + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_dir;
};

}  // namespace

TEST_F(XmlFiles, SaveAndLoadFiles) {
    CXmlNode* root = XmlDocCreate();
    Doc doc(root);
    CXmlNode* child = root->InsertChild(u"child", 0);
    child->SetText(u"caf\u00e9");
    EXPECT_TRUE(child->SaveText(Path("doc.xml").c_str(), 2, 10, false));
    EXPECT_EQ(Read("doc.xml"), "\xEF\xBB\xBF<nil>\n  <child>caf\xC3\xA9</child>\n</nil>\n");
    Doc text(XmlLoadFile(Path("doc.xml").c_str()));
    ASSERT_NE(text.root, nullptr);
    EXPECT_EQ(Str(text.root->GetChild(0)->Text()), u"caf\u00e9");

    EXPECT_TRUE(child->SaveBinary(Path("doc.bxml").c_str()));
    Doc binary(XmlLoadFile(Path("doc.bxml").c_str()));
    ASSERT_NE(binary.root, nullptr);
    EXPECT_EQ(WriteText(binary.root), WriteText(root));

    EXPECT_EQ(XmlLoadFile(Path("missing.xml").c_str()), nullptr);
    EXPECT_FALSE(root->SaveText(Path("no/such/dir/x.xml").c_str(), 2, 2, false));

    // A document no reader would take is not saved at all.
    CXmlNode* node = child;
    for (unsigned depth = 2; depth <= XML_MAX_DEPTH; ++depth)
        node = node->InsertChild(u"a", 0);
    EXPECT_FALSE(root->SaveBinary(Path("deep.bxml").c_str()));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/deep.bxml"));
}
