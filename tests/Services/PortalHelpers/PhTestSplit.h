#pragma once
// A written request split into its request line, its "t" and "f" headers and
// its body as pugixml writes it back unformatted.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>

#include "Services/InetMsg/InetMsgOut.h"

struct PhSplit {
    std::string line;    // the request line
    std::string target;  // "t", or empty
    std::string sender;  // "f", or empty
    std::string body;    // as pugixml writes it back, unformatted
};

inline std::string PhHeader(const std::string& text, const char* letter) {
    const std::string key = std::string("\r\n") + letter + ":";
    const size_t at = text.find(key);
    if (at == std::string::npos || at > text.find("\r\n\r\n"))
        return "";
    const size_t from = at + key.size();
    return text.substr(from, text.find("\r\n", from) - from);
}

inline PhSplit PhSplitMsg(CInetMsgOut& msg) {
    TArray<uint8_t> bytes;
    msg.CopyBytes(&bytes);
    const std::string text(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    PhSplit out;
    out.line = text.substr(0, text.find("\r\n"));
    out.target = PhHeader(text, "t");
    out.sender = PhHeader(text, "f");
    const std::string body = text.substr(text.find("\r\n\r\n") + 4);
    if (!body.empty()) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(body.c_str())) << text;
        std::ostringstream raw;
        doc.save(raw, "", pugi::format_raw | pugi::format_no_declaration);
        out.body = raw.str();
    }
    return out;
}

