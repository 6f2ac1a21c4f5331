// Cost of one full repaint of the editor, drawn into an image with the
// software renderer the way the 50 ms timer redraws it. On Linux it needs a
// display (xvfb-run -a on a headless machine):
//
//   xvfb-run -a VeltranoBench --benchmark_filter=EditorPaint

#include "editor/VeltranoAudioProcessorEditor.h"
#include "processor/VeltranoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void editorPaintBench (benchmark::State& state)
{
#if JUCE_LINUX
    // Windows always has its desktop; an X client needs a server.
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs a display: run under xvfb-run -a");
        return;
    }
#endif

    juce::ScopedJuceInitialiser_GUI juce;
    VeltranoAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    // Values away from the ends so every arc and text is drawn.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.6f);

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (editorPaintBench)->Name ("EditorPaint_fullRepaint")->Unit (benchmark::kMicrosecond);
