// Arbitrary bytes through the document loader, as text or (with the binary
// signature) as binary XML; a loaded document is written both ways and the
// binary form must load again.

#include "Services/Xml/Xml.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CXmlNode* root = XmlLoadMemory(static_cast<unsigned>(bytes.size()), bytes.data());
    if (!root)
        return 0;
    TArray<uint8_t> text;
    root->WriteText(&text, 2, 3, false);
    TArray<uint8_t> binary;
    if (!root->WriteBinary(&binary))
        __builtin_trap();  // whatever loads is shallow enough to be written
    if (root->ChildCount())
        root->GetChild(0)->SetAttribute(u"changed", u"%d", 1);
    XmlDocFree(root);
    CXmlNode* again = XmlLoadMemory(binary.Count(), binary.Data());
    if (!again)
        __builtin_trap();
    XmlDocFree(again);
    return 0;
}
