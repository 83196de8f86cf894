#pragma once
// Whether a tree of page values and a RapidJSON document (UTF-16) are the
// same document: the same kinds, numbers, texts, array elements in order,
// and object members by name (a page reads them by name; the two keep them
// in orders of their own). A benchmark pair checks this before it times
// the two, so that neither side gets faster by building less.

#include <rapidjson/document.h>

#include <string>

#include "Engine/TolmWeb/TwWebObjects.h"

// Empty when the two agree; otherwise where and how they first differ.
template <class RapidValue>
std::string BenchWebDifference(const TwWebValue* own, const RapidValue& peer, const std::string& at = "$") {
    if (!own)
        return peer.IsNull() ? std::string() : at + ": null pointer";
    switch (own->GetType()) {
    case TW_WEB_NULL:
        return peer.IsNull() ? std::string() : at + ": null";
    case TW_WEB_BOOL:
        return peer.IsBool() && peer.GetBool() == own->GetBool() ? std::string() : at + ": boolean";
    case TW_WEB_NUMBER:
        return peer.IsNumber() && peer.GetDouble() == own->GetDouble() ? std::string() : at + ": number";
    case TW_WEB_STRING: {
        if (!peer.IsString())
            return at + ": string";
        const std::u16string text(own->GetStringPtr()), peerText(peer.GetString(), peer.GetStringLength());
        if (text == peerText)
            return {};
        std::string shown = at + ": text \"";
        for (char16_t c : text)
            shown += static_cast<char>(c < 0x80 ? c : '?');
        shown += "\" against \"";
        for (char16_t c : peerText)
            shown += static_cast<char>(c < 0x80 ? c : '?');
        return shown + "\"";
    }
    case TW_WEB_ARRAY: {
        const TRef<TwWebArray> array = own->GetArray();
        if (!peer.IsArray() || peer.Size() != array->Count())
            return at + ": array length";
        for (unsigned i = 0; i < array->Count(); ++i) {
            std::string d = BenchWebDifference(array->Data()[i], peer[i], at + "[" + std::to_string(i) + "]");
            if (!d.empty())
                return d;
        }
        return {};
    }
    case TW_WEB_OBJECT: {
        const TRef<TwWebObject> object = own->GetObject();
        if (!peer.IsObject() || peer.MemberCount() != object->Count())
            return at + ": member count";
        for (auto member = peer.MemberBegin(); member != peer.MemberEnd(); ++member) {
            const std::u16string name(member->name.GetString(), member->name.GetStringLength());
            std::string where = at + ".";
            for (char16_t c : name)
                where += static_cast<char>(c < 0x80 ? c : '?');
            TRef<TwWebValue> value;
            if (!object->Get(name.c_str(), &value))
                return where + ": missing";
            std::string d = BenchWebDifference(value.Get(), member->value, where);
            if (!d.empty())
                return d;
        }
        return {};
    }
    default:
        return at + ": kind";
    }
}
