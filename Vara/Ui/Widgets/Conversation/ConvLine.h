#pragma once
// Who speaks in the conversation window and what was said: the line panel
// (ConvLine) with the line's text and the speaker's portrait
// (ConvPortrait), the speaker's name plate (ConvSpeakerName), the answer
// just given (ConvPrevResponse) and the small portrait of whoever gave it
// (ConvResponderPortrait). Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

class CPortrait;

enum ConvLineMsg : uint32_t {
    CONV_LINE_MSG_OVERLAY = 78,  // in: const ConvLineOverlay*
    CONV_LINE_MSG_SET = 79,      // in: const ConvLineText*
    CONV_LINE_MSG_WIPE = 80,     // in: const float[2], wipe-in and wipe-out
};
enum ConvPortraitMsg : uint32_t {
    CONV_PORTRAIT_MSG_SET = 77,  // ConvPortrait in: const ConvPortraitValue*; ConvResponderPortrait in: the agent id as the value
};
enum ConvSpeakerMsg : uint32_t {
    CONV_SPEAKER_MSG_SET = 77,  // in: the name (server text)
};
enum ConvPrevResponseMsg : uint32_t {
    CONV_PREV_MSG_SET = 77,  // in: const ConvPrevValue*
};
struct ConvLineOverlay {
    uint32_t kind;  // 9: none
    float opacity;
};
struct ConvLineText {
    const char16_t* text;
    const char16_t* portrait;  // an art file name, or null
    uint32_t agentId;
};
struct ConvPortraitValue {
    const char16_t* portrait;
    uint32_t agentId;
};
struct ConvPrevValue {
    const char16_t* text;
    uint32_t icon;
};

constexpr uint32_t CONV_LINE_CHILD_TEXT = 0, CONV_LINE_CHILD_PORTRAIT = 1;
constexpr uint32_t CONV_PREV_CHILD_ICON = 0, CONV_PREV_CHILD_TEXT = 1;
constexpr uint32_t CONV_LINE_BACKGROUND_ART = 197428, CONV_LINE_MASK_ART = 197437, CONV_LINE_STRIP_ART = 197435;
constexpr uint32_t CONV_SPEAKER_ART = 197438, CONV_PORTRAIT_MASK_ART = 197446;
constexpr uint32_t CONV_PORTRAIT_SHADER = 31, CONV_RESPONDER_SHADER = 2;
constexpr float CONV_PREV_WIDTH_MAX = 550;
constexpr float CONV_RESPONDER_SIZE = 64;

// The overlay art of the aspect of the answer that led to a line: 0 for
// none (kind 9), the background's art above 9.
uint32_t ConvLineOverlayArt(uint32_t kind);
// Text and portrait opacity of wipe values: clamp(min(in, 1 - out) - 0.5,
// 0, 1) x 2.
float ConvWipeOpacity(float in, float out);

void ConvLineProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvPortraitProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvResponderPortraitProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvSpeakerNameProc(const FrameMsgHeader* hdr, void* in, void* out);
void ConvPrevResponseProc(const FrameMsgHeader* hdr, void* in, void* out);

class ConvLine final : public CtlInstanceBase {
public:
    uint32_t GetOverlayKind() const { return m_overlayKind; }
    float GetOverlayOpacity() const { return m_overlayOpacity; }
    float GetWipeIn() const { return m_wipeIn; }
    float GetWipeOut() const { return m_wipeOut; }
    float GetTextOpacity() const { return m_textOpacity; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_overlayKind = 9;
    float m_overlayOpacity = 0, m_wipeIn = 0, m_wipeOut = 0, m_textOpacity = 0;
};

// The speaker's portrait: its art when the line names one, else the
// speaker's agent rendered by the portrait manager.
class ConvPortrait final : public CtlInstanceBase {
public:
    uint32_t GetAgentId() const { return m_agentId; }
    uint32_t GetArtFile() const;
    bool HasArt() const { return m_art.Count() > 1; }
    const CPortrait* GetToken() const { return m_token; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    TArray<char16_t> m_art;
    uint32_t m_agentId = 0;
    CPortrait* m_token = nullptr;
};

class ConvResponderPortrait final : public CtlInstanceBase {
public:
    uint32_t GetAgentId() const { return m_agentId; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_agentId = 0;
    CPortrait* m_token = nullptr;
};

class ConvSpeakerName final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

class ConvPrevResponse final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

}  // namespace Ui
