/*
 * Paints the panel as one default-style card over its bounds, using the panel's corner size.
 */
#include "InfoPanel.h"

#include "CardPainter.h"

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = CardStyle::makeDefault();
    style.cornerSize = cornerSize;
    paintCard (g, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight()), style);
}
