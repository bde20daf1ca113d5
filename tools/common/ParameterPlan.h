// The value of every module parameter on every frame, built from the
// command line's --set, --event and --ramp against the parameter table that
// the module reported. It says which values the host must send before each
// frame.
#pragma once

#include "LoadedModule.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ParameterPlan
{
public:
    // False with error set for an unknown parameter or element (the message
    // names the closest and lists the names that exist), a value the
    // parameter's range refuses, a malformed value or an event frame outside
    // 0..frames-1. look holds (index, value) pairs of a --preset
    // file, already checked against the table; --set, --event and --ramp
    // override them.
    bool build(const std::vector<LoadedModule::Parameter>& parameters, const std::vector<std::string>& sets,
               const std::vector<std::string>& events, const std::vector<std::string>& ramps, int frames,
               std::string& error, const std::vector<std::pair<FFUInt32, float>>& look = {});

    // Whether the command line or the look gave the parameter a value.
    bool chosen(FFUInt32 index) const;
    // A host's own choice for a parameter that nobody chose: sent on the
    // first frame like a value from the command line.
    void setHostDefault(FFUInt32 index, float value);

    float value(FFUInt32 index, int frame) const;
    // What a pre-roll before frame 0 runs with: every parameter the command
    // line named at its frame-0 value, but no event raised (an event on
    // frame 0 happens on frame 0).
    std::vector<std::pair<FFUInt32, float>> prerollValues() const;
    // (index, value) pairs to send before the frame: on frame 0 every
    // parameter the command line named, later the ones whose value changes.
    std::vector<std::pair<FFUInt32, float>> changes(int frame) const;

private:
    bool find(const std::string& name, const char* option, std::size_t& index, std::string& error) const;
    bool parseValue(std::size_t index, const std::string& text, float& value, std::string& error) const;

    std::vector<LoadedModule::Parameter> table;
    std::vector<float> base;
    std::set<std::size_t> named;
    std::map<std::size_t, std::pair<float, float>> rampValues;
    std::map<std::size_t, std::set<int>> eventFrames;
    int frameCount = 1;
};
