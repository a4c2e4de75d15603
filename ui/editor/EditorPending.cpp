#include "GlimorTambriloAudioProcessorEditor.h"

void GlimorTambriloAudioProcessorEditor::openPresetBrowser() {}
void GlimorTambriloAudioProcessorEditor::loadPreset (const juce::String&) {}
