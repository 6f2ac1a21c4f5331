// The editor's controls as UI Automation reads them on Windows: the
// framework's providers asked directly, as the UI Automation core asks them
// for a screen reader. Each dial's value reads as the dial shows it, and its
// large step (the page keys') is larger than its small step (the arrows').
#include "editor/VeltranoAudioProcessorEditor.h"
#include "processor/VeltranoAudioProcessor.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

#include <iostream>
#include <string>

// The two control patterns a slider offers, as UI Automation declares them;
// mingw-w64's headers leave them out.
struct __declspec(uuid ("c7935180-6fb3-4201-b174-7df73adbf64a")) IValueProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue (LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value (BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly (BOOL* readOnly) = 0;
};
__CRT_UUID_DECL (IValueProvider, 0xc7935180, 0x6fb3, 0x4201, 0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a)

struct __declspec(uuid ("36dc7aef-33e6-4691-afe1-2be7274b3d33")) IRangeValueProvider : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue (double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value (double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly (BOOL* readOnly) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Maximum (double* maximum) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Minimum (double* minimum) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LargeChange (double* change) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SmallChange (double* change) = 0;
};
__CRT_UUID_DECL (IRangeValueProvider, 0x36dc7aef, 0x33e6, 0x4691, 0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33)

namespace
{
constexpr PATTERNID valuePattern = 10002, rangeValuePattern = 10003;

// The provider the framework hands UI Automation for a control; its first
// interface is IRawElementProviderSimple.
IRawElementProviderSimple* providerOf (juce::Component& control)
{
    auto* handler = control.getAccessibilityHandler();
    return handler != nullptr ? reinterpret_cast<IRawElementProviderSimple*> (handler->getNativeImplementation()) : nullptr;
}

template <typename Pattern>
Pattern* patternOf (IRawElementProviderSimple& provider, PATTERNID id)
{
    IUnknown* unknown = nullptr;
    if (FAILED (provider.GetPatternProvider (id, &unknown)) || unknown == nullptr)
        return nullptr;

    Pattern* pattern = nullptr;
    unknown->QueryInterface (__uuidof(Pattern), reinterpret_cast<void**> (&pattern));
    unknown->Release();
    return pattern;
}

std::string readValue (IValueProvider& value)
{
    BSTR text = nullptr;
    if (FAILED (value.get_Value (&text)) || text == nullptr)
        return "(none)";
    const auto utf8 = juce::String (text).toStdString();
    SysFreeString (text);
    return utf8;
}
} // namespace

TEST (UiAutomationProviders, DialsReadAsShownWithASmallAndALargeStep)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VeltranoAudioProcessor processor;
    {
        VeltranoAudioProcessorEditor editor (processor, processor.getValueTreeState());

        // The providers belong to a window. Just after Wine starts on a
        // fresh display its first window may not be made: try again.
        struct OnDesktop
        {
            juce::Component& component;
            ~OnDesktop() { component.removeFromDesktop(); }
        } onDesktop { editor };
        for (int attempt = 0; attempt < 100 && editor.getWindowHandle() == nullptr; ++attempt)
        {
            editor.removeFromDesktop();
            Sleep (100);
            editor.addToDesktop (0);
        }
        ASSERT_NE (editor.getWindowHandle(), nullptr) << "the editor's window was never made";
        editor.setVisible (true);

        // Rate on a value that lies on a rounding boundary of its text.
        editor.getRateDial().setValueAsGesture ((double) 0.165f);

        std::cout << "| Control | Value (IValueProvider) | Shown | SmallChange | LargeChange |\n|---|---|---|---|---|\n";
        for (auto* control : { (MySlider*) &editor.getShapeSelector(), (MySlider*) &editor.getRateDial(),
                               (MySlider*) &editor.getDepthDial(), (MySlider*) &editor.getDryWetDial(),
                               (MySlider*) &editor.getVolumeDial() })
        {
            auto* provider = providerOf (*control);
            ASSERT_NE (provider, nullptr) << control->getTitle();
            auto* value = patternOf<IValueProvider> (*provider, valuePattern);
            auto* range = patternOf<IRangeValueProvider> (*provider, rangeValuePattern);
            ASSERT_NE (value, nullptr) << control->getTitle();
            ASSERT_NE (range, nullptr) << control->getTitle();

            double small = 0.0, large = 0.0;
            EXPECT_EQ (range->get_SmallChange (&small), S_OK);
            EXPECT_EQ (range->get_LargeChange (&large), S_OK);
            const auto read = readValue (*value);

            std::cout << "| " << control->getTitle() << " | " << read << " | " << control->getValueText() << " | "
                      << small << " | " << large << " |\n";

            EXPECT_EQ (read, control->getValueText().toStdString()) << control->getTitle();
            if (control == &editor.getShapeSelector())
                EXPECT_EQ (large, small) << "the selector's page keys do nothing; its steps are whole choices";
            else
            {
                EXPECT_DOUBLE_EQ (small, MySlider::travelStep) << control->getTitle();
                EXPECT_DOUBLE_EQ (large, MySlider::largeTravelStep) << control->getTitle();
            }

            value->Release();
            range->Release();
        }
    }
}
