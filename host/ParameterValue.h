// The one rule for a value that a user gives a parameter, whatever the way
// in: a command line's --set and --ramp, a look file, a panel, a filter's
// properties. A number must be finite and within the range the module
// reports (a module's own default is always taken, even where it lies
// outside that range); an option's element must be named exactly. A refusal
// says why in one message: the range, or the closest name.
#pragma once

#include "LoadedModule.h"

#include <string>
#include <vector>

class ParameterValue
{
public:
    // False, with the range in error, for a value that is not finite or lies
    // outside the parameter's range.
    static bool check(const LoadedModule::Parameter& parameter, double value, std::string& error);

    // Text as a user types it: an option's element name (exactly as the
    // module spells it), on/off (true/false, yes/no) for booleans and
    // events, or a number; the number then goes through check().
    static bool parse(const LoadedModule::Parameter& parameter, const std::string& text, float& value,
                      std::string& error);

    // An option's element by its exact name; a miss names the closest one.
    static bool element(const LoadedModule::Parameter& parameter, const std::string& name, float& value,
                        std::string& error);

    // A parameter by host name: exactly, then ignoring case, then a name
    // longer than the 16 bytes a host receives cut to them, then (when
    // allowIndex) an index 0..n-1. Null with error naming the closest name
    // and listing the others on a miss.
    static const LoadedModule::Parameter* find(const std::vector<LoadedModule::Parameter>& parameters,
                                               const std::string& name, bool allowIndex, std::string& error);

    // The candidate nearest to text (edit distance, case ignored), or "" when
    // none is near enough to be a likely typo.
    static std::string closest(const std::string& text, const std::vector<std::string>& candidates);

    // Whether the parameter holds a number at all (text and file parameters
    // do not, nor does a buffer: its values are its elements, which the host
    // sets from what it analyses).
    static bool carriesNumber(const LoadedModule::Parameter& parameter);
};
