#pragma once

#include "Preset.h"

#include <string>
#include <vector>

// The 100 built-in presets, in program order: 13 category runs, each opened by its template.
std::vector<Preset> buildFactoryBank();

// Defaults with the category's base sound written over them; defaults alone for an unknown category.
ParamValues makeTemplate(const std::string& category);

// Writes one value and returns the map, so that writes can be chained.
ParamValues& set(ParamValues& values, const char* id, float value);

// Section setters: one call writes a fixed group of ids, in the argument order below.
ParamValues& setLayer1(ParamValues& values, float tune, float decay, float penv, float ptime, float drive);
ParamValues& setLayer2(ParamValues& values, float tune, float decay, float vol, float drive);
ParamValues& setLayer3(ParamValues& values, float tune, float decay, float color, float vol);
ParamValues& setOverdrive(ParamValues& values, float mode, float drive, float tone, float mix);
ParamValues& setRumble(ParamValues& values, float amount, float decay, float lowpass, float duck);
ParamValues& setDirt(ParamValues& values, float crush, float rate, float cutoff, float reso);
ParamValues& setStereo(ParamValues& values, float width, float time, float feedback, float wet);
ParamValues& setEq(ParamValues& values, float low, float lowmid, float highmid, float high);
ParamValues& setLimiter(ParamValues& values, float ceiling, float release, float drive);
