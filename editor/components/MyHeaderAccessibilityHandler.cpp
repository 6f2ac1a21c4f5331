/*
 * Links the header to the accessibility framework: a press calls toggle(), and the value is
 * fetched from getShownText() on each query, so no copy of the text can go stale.
 */
#include "editor/components/MyHeaderAccessibilityHandler.h"

#include "editor/components/MyHeaderTarvoB2.h"

class MyHeaderAccessibilityHandler::ShownText : public juce::AccessibilityTextValueInterface
{
public:
    explicit ShownText (const MyHeaderTarvoB2& h) : header (h) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return header.getShownText(); }
    // The interface requires a setter; this one ignores its input because the value is read-only.
    void setValueAsString (const juce::String&) override {}

private:
    const MyHeaderTarvoB2& header;
};

// The press action and ShownText both keep a reference to the header, so it must outlive this
// handler.
MyHeaderAccessibilityHandler::MyHeaderAccessibilityHandler (MyHeaderTarvoB2& header)
    : juce::AccessibilityHandler (header,
                                  juce::AccessibilityRole::button,
                                  juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                          [&header] { header.toggle(); }),
                                  juce::AccessibilityHandler::Interfaces { std::make_unique<ShownText> (header) })
{
}
