#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace karun
{
// The standalone app's JACK device type ("JACK"): one client named after the app, with a MIDI
// input port "midi_in" and two audio outputs "out_1" and "out_2". The devices it lists are the
// other clients that take audio; opening one connects the outputs to its first two inputs.
// Its MIDI reaches the processor through jackCycleMidi() (standalone/CycleMidi.h). libjack is
// loaded when the type first scans, so the app starts on machines without it.
std::unique_ptr<juce::AudioIODeviceType> createJackDeviceType();
} // namespace karun
