// The interface's link decoder over the data-link module: a whole code
// "[&...]" is read back and its link shown by the controls.

#include "Vara/Main/MainDataLink.h"

#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"

namespace {

// The longest code the controls hand over that can hold a link record.
constexpr unsigned CODE_CHARS_MAX = 1024;

// Shows a decoded link to the controls through their own interface. It holds one reference to the
// link for its whole life and asks the link anew at each call.
class CLinkObject final : public CtlDataLinkObject {
public:
    // Takes over the reference that DataLinkDecode returned without adding one; the destructor
    // gives it back.
    explicit CLinkObject(CDataLink* link) : m_link(link) {}
    ~CLinkObject() override { m_link->Release(); }

    uint32_t Kind() const override { return m_link->Kind(); }
    const char16_t* DisplayText() const override { return m_link->DisplayText().words; }
    uint32_t LinkColor() const override { return m_link->Color(); }
    bool GetUserId(uint8_t id[16]) const override {
        const DataLinkUser* user = m_link->User();
        // A link without a user leaves the caller's id untouched, so it may be read only after
        // true.
        if (!user)
            return false;
        std::memcpy(id, &user->userId, 16);
        return true;
    }
    bool GetItem(CtlDataLinkItem* item) const override {
        const DataLinkItem* linked = m_link->Item();
        if (!linked || !linked->item)
            return false;
        // A count of 0 in the link is shown as 1, while 5 stays 5.
        item->count = linked->count ? linked->count : 1;
        item->itemDef = linked->item;
        item->skinDef = linked->skin;
        item->upgradeDefs[0] = linked->upgrades[0];
        item->upgradeDefs[1] = linked->upgrades[1];
        return true;
    }
    uint32_t ObjectId() const override {
        // A marker is identified by its second id, every other kind by its first.
        return m_link->Kind() == DATA_LINK_MARKER ? m_link->Id2() : m_link->Id();
    }
    // Matches the MemNew in Decode; the object is gone afterwards.
    void Release() override { MemDelete(this); }

private:
    CDataLink* m_link;
};

class CDecoder final : public ICtlDataLinkDecoder {
public:
    CtlDataLinkObject* Decode(const char16_t* code, uint32_t count) override {
        // The length is tested first because count is unsigned: with 2, count - 3 would wrap to a
        // huge number. Three characters are the frame "[&" and "]", so "[&AAAA]" has a count of 7
        // and a body of 4.
        if (!code || count < 4 || count - 3 > CODE_CHARS_MAX || code[0] != u'[' || code[1] != u'&' ||
            code[count - 1] != u']')
            return nullptr;
        // One more than the longest body, for the terminator written below.
        char16_t base64[CODE_CHARS_MAX + 1];
        std::memcpy(base64, code + 2, (count - 3) * sizeof(char16_t));
        base64[count - 3] = 0;
        CDataLink* link = DataLinkDecode(base64);
        // A body that yields no link gives null; otherwise the caller owns the object and ends it
        // with Release.
        return link ? MemNew<CLinkObject>(MemCategoryGetUI(), link) : nullptr;
    }
};
CDecoder s_decoder;

}  // namespace

void MainDataLinkStart() { CtlDataLinkSetDecoder(&s_decoder); }

void MainDataLinkStop() {
    // Clears the decoder only while it is still this one, so one set by other code since stays in
    // place.
    if (CtlDataLinkGetDecoder() == &s_decoder)
        CtlDataLinkSetDecoder(nullptr);
}
