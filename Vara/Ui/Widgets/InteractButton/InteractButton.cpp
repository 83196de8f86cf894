// The interact prompt.

#include "Vara/Ui/Widgets/InteractButton/InteractButton.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/Interaction/Interaction.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/UiConst.h"

namespace Ui {

namespace {

// Turns what is known of the interaction target into one prompt: facts are read, an offer of art
// and words is chosen from them, and a wipe shows or hides it. Refresh runs that path on creation,
// on mouse-over messages and on every update; Use reads the facts again before it acts. The facts
// come from GameFacts or from a reader shared by all prompts. An offer's art id doubles as its
// mark, zero meaning none. The wipe feeds back into IsAvailable, so a prompt mostly wiped out
// can't be used.
constexpr uint32_t TEXT_PROMPT = 57439, TEXT_REQUEST = 318697, TEXT_CURRENT_LOOT = 47001, TEXT_AUTO_LOOT = 252585;
// Indexed by loot type, so its length is the bound InteractChooseOffer checks first; types 0 and 1
// share a text.
constexpr uint32_t LOOT_TEXTS[INTERACT_LOOT_TYPES] = {48703, 48703, 46607, 49514, 46586, 46536};
constexpr uint32_t TEXT_DEFAULT = 46686, TEXT_GADGET = 48103, TEXT_OWN_GADGET = 47087, TEXT_ATTACK = 47476;
constexpr uint32_t TEXT_HELP_NOW = 629697, TEXT_HELP = 48691, TEXT_FINISH_NOW = 629136, TEXT_FINISH = 48220;
constexpr uint32_t TEXT_CONTAINER_HELD = 48071, TEXT_CONTAINER_MISSING = 47738, TEXT_ITEM = 46321;
constexpr uint32_t ART_LOOT = 0x305BA, ART_REQUEST = 0x305B8, ART_OWN_GADGET = 0x305B6, ART_ATTACK = 0x305B2;
constexpr uint32_t ART_HELP = 0x46B9A, ART_FINISH = 0x305C5, ART_TALK = 0x305C7, ART_ITEM = 0x305C3;
// The ids step by two because the id after each one is its hovered form, see Art.
constexpr uint32_t ART_NODES[3] = {0x305BD, 0x305BF, 0x305C1};
constexpr uint32_t UI_FLAG_AUTO_LOOT = 1;
// A literal line, and the parameter kinds of a literal and coded strings.
constexpr uint32_t TEXT_PLAIN_LINE = 49787, TEXT_PARAM_LITERAL = 7, TEXT_PARAM_CODED = 13;
constexpr float OPACITY_SMOOTH = 0.1f, WIPE_SECONDS = 0.4f, WIPE_UNAVAILABLE = 0.6f;
constexpr Rect2f NATIVE{0, 29, 243, 100};
constexpr Coord2f PROMPT_ART{256, 128};

InteractReader s_interactReader = nullptr;

// The game's facts through the interaction service's view of the world.
bool GameFacts(InteractFacts* out) {
    IInteractionEnv* env = InteractionGetEnv();
    if (!env)
        return false;
    // Nothing is written before this point, so without an environment the facts keep the defaults
    // Read gave them and the prompt counts as unavailable.
    out->available = env->ControlledAgent() != 0;
    out->target = env->InteractionSelection();
    uint32_t kind = 0;
    // A selection whose kind can't be told is dropped, but the read still succeeds: the player is
    // there, only the target is not.
    if (!out->target || !env->AgentKind(out->target, &kind)) {
        out->target = 0;
        return true;
    }
    const InteractionLoot loot = env->Loot(out->target);
    out->lootable = loot != INTERACTION_LOOT_NONE;
    out->lootCurrent = loot == INTERACTION_LOOT_THIS_OPEN;
    switch (kind) {
    case INTERACTION_AGENT_CHARACTER: {
        out->kind = INTERACT_KIND_CHARACTER;
        InteractionCharacter c;
        if (env->Character(out->target, &c)) {
            // Relations 0 and 3 count as friendly. The same test splits help from finish, so one
            // character can't be both: relation 3 and downed gives help unless blocked, relation 1
            // and downed gives finish if finishable.
            const bool friendly = c.relation == 0 || c.relation == 3;
            out->helpable = friendly && (c.downed || c.defeated) && !c.helpBlocked;
            out->finishable = !friendly && c.downed && c.finishable;
            out->attackable = c.attackable;
        }
        break;
    }
    case INTERACTION_AGENT_GADGET: {
        out->kind = INTERACT_KIND_GADGET;
        InteractionGadget g;
        // When the lookup fails gadgetKnown is false, and GadgetOffer stops on it before it looks
        // at the fields copied below.
        out->gadgetKnown = env->Gadget(out->target, &g);
        out->ownGadget = g.ownGadget;
        out->gadgetKind = g.kind;
        out->hasNode = g.hasNode;
        out->nodeType = g.nodeKind;
        // Derived from the kind, so with this reader a container passes GadgetOffer's record test;
        // an installed reader can set the two apart.
        out->hasContainer = g.kind == INTERACT_GADGET_CONTAINER;
        break;
    }
    case INTERACTION_AGENT_ITEM: out->kind = INTERACT_KIND_ITEM; break;
    // Other kinds pass through as they are; TargetOffer has no case for them, though loot on such
    // a target is still offered.
    default: out->kind = kind; break;
    }
    return true;
}

// Clears the facts first, so a reader need set only what it knows and nothing of the last target
// remains. Refresh and Use ignore the result and go by the facts.
bool Read(InteractFacts* out) {
    *out = InteractFacts{};
    return s_interactReader ? s_interactReader(out) : GameFacts(out);
}

// The hovered picture is the id after the plain one: 0x305BA becomes 0x305BB.
void Art(InteractOffer* out, uint32_t plain, bool hovered) { out->art = hovered ? plain + 1 : plain; }

// May return false with part of the offer filled in; InteractChooseOffer wipes it then.
bool GadgetOffer(const InteractFacts& f, bool hovered, InteractOffer* out) {
    if (!f.gadgetKnown)
        return false;
    if (f.ownGadget) {
        Art(out, ART_OWN_GADGET, hovered);
        out->textId = TEXT_OWN_GADGET;
        return true;
    }
    // Set before the cases below, which either pair it with text id 0, so that the name stands
    // alone, or replace it with the required item.
    out->coded = f.gadgetName;
    if (f.gadgetKind == INTERACT_GADGET_RESOURCE_NODE) {
        if (!f.hasNode)
            return false;
        // The bound keeps the index inside ART_NODES: type 1 takes 0x305BF, while type 3 and above
        // take the loot art.
        Art(out, f.nodeType < 3 ? ART_NODES[f.nodeType] : ART_LOOT, hovered);
        out->textId = f.gadgetName ? 0 : f.nodeType == 3 ? TEXT_GADGET : TEXT_DEFAULT;
        return true;
    }
    Art(out, ART_LOOT, hovered);
    if (f.gadgetKind == INTERACT_GADGET_CONTAINER) {
        if (!f.hasContainer)
            return false;
        // The gadget's own name wins over the item it asks for. Without a name the text says
        // whether the item is held, with the item as its parameter.
        if (f.requiresItem && !f.gadgetName) {
            out->textId = f.holdsItem ? TEXT_CONTAINER_HELD : TEXT_CONTAINER_MISSING;
            out->coded = f.requiredItem;
            return true;
        }
    }
    out->textId = f.gadgetName ? 0 : TEXT_GADGET;
    return true;
}

// The order of the character tests is their priority: help, then finish, then attack, and the talk
// art for the rest. A character who is both finishable and attackable is thus offered as a finish.
bool TargetOffer(const InteractFacts& f, bool hovered, InteractOffer* out) {
    switch (f.kind) {
    case INTERACT_KIND_CHARACTER:
        if (f.helpable) {
            Art(out, ART_HELP, hovered);
            out->textId = f.helpNow ? TEXT_HELP_NOW : TEXT_HELP;
        } else if (f.finishable) {
            Art(out, ART_FINISH, hovered);
            out->textId = f.finishNow ? TEXT_FINISH_NOW : TEXT_FINISH;
        } else if (f.attackable) {
            Art(out, ART_ATTACK, hovered);
            out->textId = TEXT_ATTACK;
        } else {
            Art(out, ART_TALK, hovered);
            // Both are needed: a name without the flag, or the flag without a name, gives the
            // default text.
            if (f.named && f.name)
                out->plain = f.name;
            else
                out->textId = TEXT_DEFAULT;
        }
        return true;
    case INTERACT_KIND_GADGET: return GadgetOffer(f, hovered, out);
    case INTERACT_KIND_ITEM:
        Art(out, ART_ITEM, hovered);
        out->textId = TEXT_ITEM;
        // May be null; Refresh then shows the text id without a parameter.
        out->plain = f.itemName;
        return true;
    default:
        // An agent of a kind the prompt has nothing for (the server's).
        return false;
    }
}

}  // namespace

// Takes effect at the next read, with no refresh forced here; null brings GameFacts back.
void InteractButtonSetReader(InteractReader reader) { s_interactReader = reader; }

// Depends on its arguments alone. The order is the rule: loot on the target comes first, then a
// pending request, then the target itself. Use follows the same order, so a change here needs one
// there.
bool InteractChooseOffer(const InteractFacts& f, bool hovered, bool autoLoot, InteractOffer* out) {
    *out = InteractOffer{};
    if (!f.available)
        return false;
    if (f.target && f.lootable) {
        // The loot type is the server's: one without a text offers nothing.
        if (!f.lootCurrent && f.lootType >= INTERACT_LOOT_TYPES)
            return false;
        Art(out, ART_LOOT, hovered);
        out->loot = true;
        // A resource node is never looted automatically.
        out->automatic = autoLoot && !(f.kind == INTERACT_KIND_GADGET && f.gadgetKind == INTERACT_GADGET_RESOURCE_NODE);
        // The current lootable wins over the automatic text, and both win over the type's. Type 2
        // without auto loot reads 46607; with it, the automatic text, unless the target is a
        // resource node. A current lootable may have a type out of range, as the table is not
        // reached for it.
        out->textId = f.lootCurrent ? TEXT_CURRENT_LOOT : out->automatic ? TEXT_AUTO_LOOT : LOOT_TEXTS[f.lootType];
        return true;
    }
    if (f.pendingRequest) {
        Art(out, ART_REQUEST, hovered);
        out->textId = TEXT_REQUEST;
        return true;
    }
    if (!f.target)
        return false;
    // An item the character's filter refuses is no target.
    if (f.kind == INTERACT_KIND_ITEM && f.itemRefused)
        return false;
    // Clears what a refused target has already written, since GadgetOffer can set art before it
    // gives up and a non-zero art would pass for an offer.
    if (!TargetOffer(f, hovered, out)) {
        *out = InteractOffer{};
        return false;
    }
    return true;
}

// ---- the prompt ----

void CInteractButton::OnCreate(void*) {
    // The wipe's state and the text child must both be in place before Refresh, which picks the
    // next state from the current one and asserts that the child exists.
    m_wipe.Init(WIPE_SECONDS, WIPE_SECONDS, this);
    m_wipe.SetState(WIPE_STATE_HIDDEN);
    const uint32_t text = FrameCreate(m_frameId, 48, INTERACT_CHILD_TEXT, CtlDialogTextProc, nullptr);
    CtlTextSetFont(text, 0);
    CtlTextSetDrawFlags(text, 64);
    FrameSetMouseInput(m_frameId, 0);
    Refresh();
}

void CInteractButton::OnDestroy() {
    // The anchor is known by a fixed number and not by this frame, so its flag is cleared by hand
    // when the prompt goes.
    AnchorPointSetFlags(INTERACT_ANCHOR, 0);
    CtlArtForget(m_frameId);
}

// Goes by the facts last read, so callers read first. Wiping out at 0.5 the prompt can still be
// used; at 0.7 it can't, even with a target.
bool CInteractButton::IsAvailable() const {
    if (m_wipe.GetWipeState() == WIPE_STATE_OUT && m_wipe.OutTween() > WIPE_UNAVAILABLE)
        return false;
    return m_facts.available && (m_facts.pendingRequest || m_facts.target);
}

void CInteractButton::Refresh() {
    // Kept before the offer is cleared: it tells below whether the picture must be redrawn and
    // whether an offer has just gone.
    const uint32_t oldArt = m_offer.art;
    Read(&m_facts);
    m_offer = InteractOffer{};
    const uint32_t text = FrameGetChild(m_frameId, INTERACT_CHILD_TEXT);
    ASSERTMSG(text != 0, "childTextId != 0");
    // While the prompt is unavailable the offer stays empty. A new target that comes late in a
    // wipe out therefore waits until the wipe leaves that state, then wipes in.
    if (IsAvailable())
        InteractChooseOffer(m_facts, FrameHasMouseFocus(m_frameId), CtlUiIsFlagSet(UI_FLAG_AUTO_LOOT), &m_offer);
    if (m_offer.art != oldArt)
        FrameInvalidate(m_frameId);
    const uint32_t state = m_wipe.GetWipeState();
    // Acts only when the wipe is heading the wrong way. As this runs every update, setting the
    // state without the test would ask for the same wipe again and again.
    if (m_offer.art && (state == WIPE_STATE_OUT || state == WIPE_STATE_HIDDEN))
        m_wipe.SetState(WIPE_STATE_IN);
    else if (!m_offer.art && (state == WIPE_STATE_IN || state == WIPE_STATE_SHOWN))
        m_wipe.SetState(WIPE_STATE_OUT);
    // Without an offer the prompt takes no mouse input, though its frame stays.
    FrameSetMouseInput(m_frameId, IsAvailable() && m_offer.art ? 0x101 : 0);
    if (!text)
        return;
    // Without an offer the words go too, once, when the offer goes.
    if (!m_offer.art) {
        if (oldArt)
            CtlTextSetCodedText(text, u"");
        return;
    }
    // The offer's words, then the interact key's name.
    char16_t key[64];
    // Asked for at each refresh, so a changed binding shows without any notice to the prompt.
    UiActionKeyName(INTERACT_ACTION, key, 64);
    TArray<char16_t> words;
    // Four forms in order of preference: a plain name that passes validation, set in the offer's
    // text or in a bare line; a text with a coded parameter; a text alone; a coded string alone. A
    // name that fails validation falls through to the others.
    if (m_offer.plain && TextValidateLiteral(m_offer.plain))
        TextSetBufferStrWithParams(&words, m_offer.textId ? m_offer.textId : TEXT_PLAIN_LINE,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL, TextLiteral{m_offer.plain})});
    else if (m_offer.textId && m_offer.coded)
        TextSetBufferStrWithParams(&words, m_offer.textId, {TextParam::Coded(TEXT_PARAM_CODED, TextCoded{m_offer.coded})});
    else if (m_offer.textId)
        TextSetBufferStr(&words, m_offer.textId);
    else if (m_offer.coded)
        words.Append(m_offer.coded, StrLen(m_offer.coded) + 1);
    // Happens when, for instance, a character's name fails validation and there is no text id; the
    // child then keeps the words it had.
    if (!words.Count())
        return;
    // The key's name is plain, but the prompt text takes coded parameters, so it is first wrapped
    // in a literal line. The offer's words go in as parameter 13 and the key as 14.
    TArray<char16_t> keyWords;
    TextSetBufferStrWithParams(&keyWords, TEXT_PLAIN_LINE, {TextParam::Literal(TEXT_PARAM_LITERAL, TextLiteral{key})});
    CtlTextSetCodedText(text, TextEncodeStrWithParams(TEXT_PROMPT, {TextParam::Coded(TEXT_PARAM_CODED, TextCoded{words.Data()}),
                                                                     TextParam::Coded(TEXT_PARAM_CODED + 1,
                                                                                      TextCoded{keyWords.Data()})})
                                  .words);
}

bool CInteractButton::Use() {
    Read(&m_facts);
    if (!IsAvailable())
        return false;
    // A pending request holds back the interaction with a target unless that target is lootable,
    // matching the order in InteractChooseOffer.
    if (m_facts.target && (m_facts.lootable || !m_facts.pendingRequest))
        return InteractionInteractWith(m_facts.target);
    return false;
}

void CInteractButton::TextOpacity() {
    const uint32_t text = FrameGetChild(m_frameId, INTERACT_CHILD_TEXT);
    ASSERTMSG(text != 0, "textFrameId != 0");
    // The words keep to the wipe's ends: they come in over the last 0.15 of the way in and go over
    // the first 0.15 of the way out. An in tween of 0.925 gives 0.5, as does an out tween of
    // 0.075; the lower of the two wins.
    const float i = std::clamp((m_wipe.InTween() - 0.85f) / 0.15f, 0.0f, 1.0f);
    const float u = std::clamp((0.15f - m_wipe.OutTween()) / 0.15f, 0.0f, 1.0f);
    float opacity = 0;
    switch (m_wipe.GetWipeState()) {
    case WIPE_STATE_SHOWN: opacity = 1; break;
    case WIPE_STATE_IN:
    case WIPE_STATE_OUT: opacity = std::min(i, u); break;
    default: opacity = 0; break;
    }
    if (text)
        FrameSetOpacity(text, opacity);
}

void CInteractButton::OnWipeStateChanged(uint32_t) {
    const uint32_t state = m_wipe.GetWipeState();
    // The flag is up only while the prompt is fully shown, so it drops as soon as a wipe out
    // begins.
    AnchorPointSetFlags(INTERACT_ANCHOR, state == WIPE_STATE_SHOWN ? 1 : 0);
    TextOpacity();
    FrameInvalidate(m_frameId);
}

void CInteractButton::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{INTERACT_WIDTH, INTERACT_HEIGHT};
}

void CInteractButton::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    // The anchor follows the middle of the frame and is set again at each arrange: 121.5, 35.5 for
    // a 243 x 71 area.
    AnchorPointSetFromFrame(m_frameId, INTERACT_ANCHOR, Coord2f{(R.x1 - R.x0) / 2, (R.y1 - R.y0) / 2});
    const uint32_t text = FrameGetChild(m_frameId, INTERACT_CHILD_TEXT);
    const Coord2f size = FrameMeasureOrZero(text, Coord2f{154, 22});
    // Keeps the words centred on y 40 whatever their height: 22 high starts at 29, 16 high starts
    // at 32.
    FrameSetPosSize(text, Coord2f{53, (22 - size.y) / 2 + 29}, size);
}

void CInteractButton::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    if (!m_offer.art)
        return;
    Rect2f model;
    // NATIVE is the 243 x 71 part of the 256 x 128 art that the frame's own size stands for, so
    // the whole art is drawn larger than the frame.
    UiMathRectMapSize(&model, rect, PROMPT_ART, NATIVE);
    // The wipe fades the art in and out.
    const float shown = m_wipe.InTween() * (1 - m_wipe.OutTween());
    // The tint stays white and only alpha changes: fully in and half out gives 0.5, which rounds
    // to 128, or 0x80FFFFFF.
    const auto alpha = static_cast<uint32_t>(std::lround(std::clamp(shown, 0.0f, 1.0f) * 255));
    AgentStatus::AsDrawArtWhole(m_frameId, 0, model, alpha << 24 | 0xFFFFFF, m_offer.art, PROMPT_ART);
}

void CInteractButton::OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) {
    // Other messages leave the caller's result untouched; these two write 0 or 1.
    if (hdr->msgId != INTERACT_MSG_USE && hdr->msgId != INTERACT_MSG_RELEASE)
        return;
    ASSERTMSG(out != nullptr, "data != NULL");
    // Nothing arms the release: it never acts.
    const bool acted = hdr->msgId == INTERACT_MSG_USE && Use();
    if (out)
        *static_cast<uint32_t*>(out) = acted ? 1 : 0;
}

void CInteractButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_DOWN:
        if (static_cast<const FrameMouseRecord*>(in)->button == 0)
            Use();
        break;
    case FRAME_MSG_MOUSE_OVER: Refresh(); break;
    case FRAME_MSG_UPDATE: {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        // The opacity starts at its target of 1; this is the whole frame's, apart from the text's
        // own in TextOpacity.
        CtlSpringStep(OPACITY_SMOOTH, dt, 1.0f, &m_opacity, &m_opacityVelocity);
        FrameSetOpacity(m_frameId, m_opacity);
        // Advanced before Refresh, so that IsAvailable judges by this frame's tween and not the
        // last one's.
        m_wipe.Advance(dt);
        // The prompt reads the interaction target afresh every frame: a new
        // target, a lootable opened, a character downed all show at once.
        Refresh();
        break;
    }
    default: break;
    }
}

void InteractButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CInteractButton>::Proc(hdr, in, out);
}

}  // namespace Ui
