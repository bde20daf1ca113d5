// The one rule for a value that a user gives a parameter, whatever the way
// in: a command line's --set, --ramp and --event, a live script, a look
// file, a panel, a filter's properties; the same for every module.
//
// Names: a parameter goes by its host name or by its label (what a host
// shows, code 51), an option's element by its name. Each is matched exactly
// first, then regardless of case; a spelling that then fits more than one is
// refused with the spellings that fit. Booleans and events also take on/off,
// true/false and yes/no, regardless of case. An option takes an element's
// name first; a number is then an element's value. Any other number must be
// finite and within the range the module reports. A refusal says why in one
// message: the range, the elements, or the closest name.
#pragma once

#include "LoadedModule.h"

#include <string>
#include <vector>

class ParameterValue
{
public:
    // False, with the reason in error, for a value that is not finite, lies
    // outside the parameter's range or, for an option with elements, is no
    // element's value.
    static bool check(const LoadedModule::Parameter& parameter, double value, std::string& error);
    // Whether value is the module's own default for the parameter: a host
    // that holds every value (a look, a filter's settings) gives it back as
    // it is, even where the module reports it outside its range.
    static bool isDefault(const LoadedModule::Parameter& parameter, double value);

    // Text as a user types it: an option's element name, on/off (true/false,
    // yes/no) for booleans and events, or a number; the number then goes
    // through check().
    static bool parse(const LoadedModule::Parameter& parameter, const std::string& text, float& value,
                      std::string& error);

    // An option's element by name; a miss names the closest one.
    static bool element(const LoadedModule::Parameter& parameter, const std::string& name, float& value,
                        std::string& error);

    // A parameter by host name or label, then a name longer than the 16
    // bytes a host receives cut to them, then (when allowIndex) an index
    // 0..n-1. Labels count where they have been read (readLabels). Null with
    // error naming the closest spelling and listing the others on a miss.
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
