/*
 * Gives loadPreset, deleteCurrentPreset and showSavePresetDialog empty bodies, so each call
 * returns at once.
 */
#include "GlimorTambriloAudioProcessorEditor.h"

void GlimorTambriloAudioProcessorEditor::loadPreset (const juce::String&) {}
void GlimorTambriloAudioProcessorEditor::deleteCurrentPreset() {}
void GlimorTambriloAudioProcessorEditor::showSavePresetDialog() {}
