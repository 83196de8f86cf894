#include "tests/Peers/PortalPeer.h"

#include <pugixml.hpp>
#include <sys/socket.h>

#include <cstdlib>
#include <sstream>

namespace {

// XML bodies end with a line feed, as every tag line does.
std::string PortalPeerBody(const std::string& body) {
    return body.empty() || body.back() == '\n' ? body : body + "\n";
}

}  // namespace

CPortalPeer::CPortalPeer() {
    m_sts.SetHandler([this](int fd, const StsPeerMessage& message) { Handle(fd, message); });
}

void CPortalPeer::Answer(const std::string& path, PortalPeerKind kind, const std::string& body, int code) {
    std::lock_guard<std::mutex> lock(m_lock);
    Answer_& answer = m_answers[path];
    answer.kind = kind;
    answer.body = body;
    answer.code = code;
}

std::string CPortalPeer::Canonical(const std::string& xml) {
    if (xml.empty())
        return "";
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str()))
        return "(unreadable) " + xml;
    std::ostringstream raw;
    doc.save(raw, "", pugi::format_raw | pugi::format_no_declaration);
    return raw.str();
}

bool CPortalPeer::WaitFor(const std::string& command, StsPeerMessage* out, std::string* body, unsigned nth) {
    StsPeerMessage message;
    if (!m_sts.WaitFor(command, &message, nth))
        return false;
    if (body)
        *body = Canonical(message.body);
    if (out)
        *out = message;
    return true;
}

void CPortalPeer::SendEvent(const std::string& protocol, const std::string& command, const std::string& body) {
    m_sts.SendAll(CStsPeer::Request(protocol, command, 0, PortalPeerBody(body)));
}

void CPortalPeer::Handle(int fd, const StsPeerMessage& message) {
    const auto txn = message.headers.find("s");
    const uint32_t id = txn == message.headers.end() ? 0 : uint32_t(std::strtoul(txn->second.c_str(), nullptr, 10));
    Answer_ answer;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_answers.find(message.service + "/" + message.command);
        if (found != m_answers.end())
            answer = found->second;
    }
    if (!id)
        return;
    switch (answer.kind) {
    case PORTAL_PEER_BODY:
        m_sts.Send(fd, CStsPeer::Reply(id, true, 0, PortalPeerBody(answer.body)));
        break;
    case PORTAL_PEER_PASS:
        m_sts.Send(fd, CStsPeer::Reply(id, true, 0, "<Error server=\"3\"/>\n", 400));
        break;
    case PORTAL_PEER_ERROR:
        m_sts.Send(fd, CStsPeer::Reply(id, true, 0,
                                           "<Error code=\"" + std::to_string(answer.code) +
                                               "\" server=\"3\" module=\"12\" line=\"5\" text=\"refused\"/>\n",
                                           400));
        break;
    case PORTAL_PEER_EMPTY:
        m_sts.Send(fd, CStsPeer::Reply(id, true, 0, ""));
        break;
    case PORTAL_PEER_SILENT:
        break;
    case PORTAL_PEER_DROP:
        shutdown(fd, SHUT_RDWR);
        break;
    }
}
