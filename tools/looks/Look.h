// A look: the identity of an effect module and the value of every one of its
// parameters, kept as a JSON file. skeinfly-live saves looks and both
// skeinfly-live and skeinfly-render load them, so a look designed live
// renders offline unchanged.
#pragma once

#include "LoadedModule.h"

#include <string>
#include <utility>
#include <vector>

class Look
{
public:
    // The JSON text of a look: the module's four-character identifier and
    // name, and each parameter by index and host name with its type, its
    // value and, for option parameters, the element name. Text and file
    // parameters carry no number and are left out.
    static std::string write(const std::string& identifier, const std::string& moduleName,
                             const std::vector<LoadedModule::Parameter>& parameters, const std::vector<float>& values);
    // The name a look is saved under: path, with ".json" added when its
    // file name has no extension (a bare "neon" would otherwise be a file
    // that no --preset reads as such).
    static std::string savedName(const std::string& path);
    // Writes write()'s text to path; false with error set when it cannot.
    static bool save(const std::string& path, const std::string& identifier, const std::string& moduleName,
                     const std::vector<LoadedModule::Parameter>& parameters, const std::vector<float>& values,
                     std::string& error);

    // Reads a look's text against a module: the values to send as (index,
    // value) pairs. False with one message in error, and values untouched,
    // for malformed JSON, a look of another module, a parameter the module
    // does not have, a value outside the parameter's range or an element the
    // option does not have.
    static bool read(const std::string& text, const std::string& identifier,
                     const std::vector<LoadedModule::Parameter>& parameters,
                     std::vector<std::pair<FFUInt32, float>>& values, std::string& error);
    // read() on the contents of a file.
    static bool load(const std::string& path, const std::string& identifier,
                     const std::vector<LoadedModule::Parameter>& parameters,
                     std::vector<std::pair<FFUInt32, float>>& values, std::string& error);
};
