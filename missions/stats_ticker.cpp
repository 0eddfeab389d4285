/*
 * Scrolls a row of texts to the left, alternating names and values from a feed of strings that is
 * fetched on each enable. OnCreate finds and hides two template texts; AddText puts copies of them
 * at the right end, and OnFrame moves the row and retires the leftmost once it is out of view.
 * Retired texts wait in one pool per kind for reuse. firstTickerStatIndex is the feed position of
 * the leftmost text and lastTickerStatIndex that of the next one to add, so both must move in step
 * with the active list. OnDisabled destroys the copies, and the next enable starts afresh.
 */
#include "missions/stats_ticker.h"

#include <climits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace missions {

namespace {

using platform::ui::RectTransform;
using Text = StatsTicker::Text;

// Null when the parent, the child or its Text is missing, so callers need a single check.
Text* TextOf(platform::SceneObject* parent, const char* name) {
    platform::SceneObject* child = parent ? parent->Find(name) : nullptr;
    return child ? child->GetComponent<Text>() : nullptr;
}

RectTransform* RectOf(const Text& text) { return text.owner() ? text.owner()->GetComponent<RectTransform>() : nullptr; }

// Changes only x and keeps the height; a text without a RectTransform is left alone.
void SetX(Text& text, float x) {
    if (RectTransform* rt = RectOf(text)) {
        platform::Vector2 p = rt->anchoredPosition();
        p.x = x;
        rt->SetAnchoredPosition(p);
    }
}

}  // namespace

float StatsTicker::PositionOf(const Text& text) {
    const RectTransform* rt = RectOf(text);
    return rt ? rt->anchoredPosition().x : 0.0f;
}

float StatsTicker::WidthOf(const Text& text) { return text.preferredWidth(); }

void StatsTicker::OnCreate() {
    templateText = TextOf(owner(), "NameText");
    templateValueText = TextOf(owner(), "ValueText");
    if (!templateText.get() || !templateValueText.get())
        platform::Log("StatsTicker: the children \"NameText\" and \"ValueText\" need a Text; the ticker shows nothing.");
    // Checked one by one because either template may exist without the other. They serve only as
    // patterns and are never part of the moving row.
    if (templateText.get()) templateText->owner()->SetActive(false);
    if (templateValueText.get()) templateValueText->owner()->SetActive(false);
    rectTransform = owner()->GetComponent<RectTransform>();
}

void StatsTicker::OnEnabled() {
    // Without a feed function the object switches itself off.
    if (!GetTickerStatsFunc) {
        owner()->SetActive(false);
        return;
    }
    statsStrings = GetTickerStatsFunc();
    // Both indices return to 0 to match a row that starts empty.
    firstTickerStatIndex = 0;
    lastTickerStatIndex = 0;
    // Fills the row at once instead of leaving it blank until the next frame.
    OnFrame();
}

float StatsTicker::GapAfter(std::size_t j) const {
    // After a value the full gap, after a name a third of it.
    const long long position = static_cast<long long>(j) + firstTickerStatIndex;
    return position % 2 != 0 ? spacing : 0.33f * spacing;
}

// With t1 a name at x 10, 50 wide, and spacing 30, t2 goes to 10 + 50 + 9.9 = 69.9.
void StatsTicker::AlignAfter(const Text& t1, std::size_t j, Text& t2) const {
    SetX(t2, PositionOf(t1) + WidthOf(t1) + GapAfter(j));
}

// Removes references whose text no longer exists. OnFrame and AddText dereference the entries
// without a check, so this has to run first.
void StatsTicker::DropDeadTexts() {
    for (auto* list : {&activeStatsTexts, &textPoolTexts, &valuePoolTexts})
        std::erase_if(*list, [](const platform::Ref<Text>& t) { return !t.get(); });
}

void StatsTicker::OnFrame() {
    // An empty feed shows nothing.
    if (statsStrings.empty() || !templateText.get() || !templateValueText.get()) return;
    DropDeadTexts();
    if (activeStatsTexts.empty()) AddText();
    if (activeStatsTexts.empty()) return;

    Text& first = *activeStatsTexts.front().get();
    // Only the first text moves by speed; at speed 60 and a 0.02 s frame it shifts 1.2 to the
    // left. The others are then placed after it, so the gaps cannot drift apart.
    SetX(first, PositionOf(first) - speed * static_cast<float>(platform::Time::deltaTime()));
    for (std::size_t j = 1; j < activeStatsTexts.size(); ++j)
        AlignAfter(*activeStatsTexts[j - 1].get(), j - 1, *activeStatsTexts[j].get());

    const float width = rectTransform.get() ? rectTransform->rect().width : 0.0f;
    // Adds texts until the last one starts at or beyond the right edge. The limit per frame ends
    // the loop even if the texts have no width to advance by.
    for (int added = 0; added < kMaxAddsPerFrame && PositionOf(*activeStatsTexts.back().get()) < width; ++added) AddText();

    Text* leftmost = activeStatsTexts.front().get();
    // True once the right end has passed x = 0: at -51 with width 50 it lies at -1. At most one
    // text is retired per frame.
    if (PositionOf(*leftmost) < -WidthOf(*leftmost)) {
        (firstTickerStatIndex % 2 == 0 ? textPoolTexts : valuePoolTexts).push_back(leftmost);
        activeStatsTexts.erase(activeStatsTexts.begin());
        leftmost->owner()->SetActive(false);
        // Advances together with the erase, so that index 0 of the row still matches its feed
        // entry. With four strings, 3 is followed by 0.
        firstTickerStatIndex = (firstTickerStatIndex + 1) % static_cast<int>(statsStrings.size());
    }
}

// Copies the look and the rectangle of a template onto a new child of the ticker. The string and
// the position are left to AddText.
Text* StatsTicker::MakeCopy(const Text& tmpl) {
    platform::SceneObject* copy = engine().CreateObject(tmpl.owner()->name(), owner());
    copy->SetLocalRotation(tmpl.owner()->localRotation());
    copy->SetLocalScale(tmpl.owner()->localScale());
    auto* rt = copy->AddComponent<RectTransform>();
    if (const RectTransform* from = RectOf(tmpl)) {
        rt->SetAnchors(from->anchorMin(), from->anchorMax());
        rt->SetPivot(from->pivot());
        rt->SetSizeDelta(from->sizeDelta());
    }
    auto* text = copy->AddComponent<Text>();
    text->SetFontSize(tmpl.fontSize());
    text->SetAlignment(tmpl.alignment());
    text->SetColor(tmpl.color());
    text->font = tmpl.font;
    text->fontStyle = tmpl.fontStyle;
    text->lineSpacing = tmpl.lineSpacing;
    text->supportRichText = tmpl.supportRichText;
    text->horizontalOverflow = tmpl.horizontalOverflow;
    text->verticalOverflow = tmpl.verticalOverflow;
    text->raycastTarget = tmpl.raycastTarget;
    return text;
}

void StatsTicker::AddText() {
    const int count = static_cast<int>(statsStrings.size());
    if (count == 0) return;
    // With six strings and a running number of 7, k is 1, so a value is added.
    const int k = lastTickerStatIndex % count;
    const bool isName = k % 2 == 0;
    Text* tmpl = (isName ? templateText : templateValueText).get();
    // Separate pools ensure that a reused text already has the look of its template.
    auto& pool = isName ? textPoolTexts : valuePoolTexts;

    Text* text = nullptr;
    if (!pool.empty()) {
        text = pool.front().get();
        pool.erase(pool.begin());
    } else {
        text = MakeCopy(*tmpl);
    }
    text->owner()->SetActive(true);
    text->SetText(statsStrings[static_cast<std::size_t>(k)]);
    // Gives the template's height and, for the first text of an empty row, its starting x.
    // AlignAfter then replaces x when there is a text before it.
    text->owner()->SetPosition(tmpl->owner()->position());
    // Must come before the push: back() and size() - 1 have to mean the previous text, not this
    // one.
    if (!activeStatsTexts.empty()) AlignAfter(*activeStatsTexts.back().get(), activeStatsTexts.size() - 1, *text);
    activeStatsTexts.push_back(text);
    // A running number; only its remainder matters, so it is folded before it could overflow.
    if (lastTickerStatIndex >= INT_MAX - 1) lastTickerStatIndex %= count;
    ++lastTickerStatIndex;
}

// Destroys the active and pooled copies but not the templates. Objects already being destroyed are
// skipped, as happens when the whole ticker is torn down.
void StatsTicker::OnDisabled() {
    for (auto* list : {&activeStatsTexts, &textPoolTexts, &valuePoolTexts}) {
        for (const auto& ref : *list)
            if (Text* t = ref.get(); t && t->owner() && !t->owner()->isBeingDestroyed()) engine().Destroy(t->owner());
        list->clear();
    }
}

}  // namespace missions
