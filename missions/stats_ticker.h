// StatsTicker: a UI component that scrolls a line of stats from right to left, names and values
// in turn, taken from the texts a static feed supplies. Without a feed it hides its object when
// enabled. Texts that leave the line are pooled and reused; at most 31 are added per frame.
// A text's width is its preferred width; the ticker's rectangle is its own RectTransform's.
// Depends on platform core and ui (Text, RectTransform).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace missions {

class StatsTicker : public platform::Component {
public:
    using Text = platform::ui::Text;

    // Weak references: a text destroyed from outside reads empty and leaves the line.
    platform::Ref<Text> templateText;
    platform::Ref<Text> templateValueText;
    std::vector<platform::Ref<Text>> activeStatsTexts;  // leftmost first
    std::vector<platform::Ref<Text>> textPoolTexts;
    std::vector<platform::Ref<Text>> valuePoolTexts;
    platform::Ref<platform::ui::RectTransform> rectTransform;
    std::vector<std::string> statsStrings;  // names at even positions, values at odd
    int firstTickerStatIndex = -1;
    int lastTickerStatIndex = -1;
    float spacing = 20.0f;
    float speed = 1.0f;

    static constexpr int kMaxAddsPerFrame = 31;
    static inline std::function<std::vector<std::string>()> GetTickerStatsFunc;

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;
    void OnDisabled() override;

    // The horizontal anchored position and width of a text on the line.
    static float PositionOf(const Text& text);
    static float WidthOf(const Text& text);

private:
    float GapAfter(std::size_t j) const;
    void AlignAfter(const Text& t1, std::size_t j, Text& t2) const;
    void AddText();
    Text* MakeCopy(const Text& tmpl);
    void DropDeadTexts();
};

}  // namespace missions
