#include "editor/VeltranoAudioProcessorEditor.h"
#include "processor/VeltranoAudioProcessor.h"

// The processor's one use of the editor, defined here because only the
// editor's library sees both: the processor's library cannot include editor/.
juce::AudioProcessorEditor* VeltranoAudioProcessor::createEditor()
{
    return new VeltranoAudioProcessorEditor (*this, valueTreeState);
}
