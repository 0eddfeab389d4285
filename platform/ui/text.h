// Text: a graphic that shows a string. The front end lays out and draws the glyphs; the model
// keeps the text and its settings and builds no mesh. Preferred sizes come from the same font
// metrics as the drawn glyphs (TextLayout), so layouts match headless and in the window; when
// the font cannot be read they are estimates: each character half the font size wide, each
// line the font size × lineSpacing high.
// Depends on: ui (graphic, layout anchors).
#pragma once

#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

namespace platform::ui {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic, public ILayoutElement {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string value);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; SetVerticesDirty(); }
    std::string font = "Arial";
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    bool alignByGeometry = false;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float preferredWidth() const override;
    float preferredHeight() const override;

    void OnBuildMesh(VertexHelper& vh) override { vh.Clear(); }

private:
    std::string text_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
};

}  // namespace platform::ui
