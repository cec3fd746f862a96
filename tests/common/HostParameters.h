#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Moves a parameter as a host does: in its own units, with the listeners told.
inline void setPlainValue(juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
}

// The parameter's current value in its own units.
inline float getPlainValue(const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1(parameter.getValue());
}
