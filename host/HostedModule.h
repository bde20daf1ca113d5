// A module as a host holds it for a whole session: loaded through the
// system's loader, checked to be an FFGL 2.1 plug-in of a kind the host
// drives (an effect; a host that can also gives a source no input and a
// mixer two), initialised (code 34), its capabilities and parameter table
// read once; deinitialised (code 2) and unloaded when it goes. Instances
// (EffectInstance) are made from it and must be gone before it is closed.
#pragma once

#include "LoadedModule.h"

#include <string>
#include <vector>

class HostedModule
{
public:
    HostedModule() = default;
    ~HostedModule();
    HostedModule(const HostedModule&) = delete;
    HostedModule& operator=(const HostedModule&) = delete;

    // The kinds of plug-in a host drives.
    enum class Kinds
    {
        effects,             // one input
        effectsSourcesMixers // one, none or two
    };

    // Loads the file and checks it (codes 0, 13, 34, 10 and the parameter
    // queries). False with error set when it is no FFGL 2.1 plug-in of the
    // kinds this host drives; nothing stays loaded then.
    bool open(const std::string& path, std::string& error, Kinds kinds = Kinds::effects);
    // Code 2 and unload; harmless twice.
    void close();

    bool isOpen() const { return plugin.loaded(); }
    const LoadedModule& module() const { return plugin; }
    const std::string& path() const { return modulePath; }
    // The parameter table; labels are in it once readLabels has run.
    const std::vector<LoadedModule::Parameter>& parameters() const { return parameterTable; }
    // The labels (code 51) are an instance's to answer: a short-lived one on
    // a headless context of its own gives them to the table, so that a user
    // may name parameters as a host shows them before the program's own
    // instance exists. False with error set when no instance can be made;
    // the table then keeps host names alone.
    bool readLabels(std::string& error);
    // The name of code 0, "?" before a module is open.
    std::string name() const;
    // The four-character identifier of code 0, "" before a module is open.
    std::string identifier() const;
    // Capability 5: the module reads the host's time (code 20).
    bool usesTime() const { return timeUsed; }
    // The inputs a frame hands it: none for a source, one for an effect, two
    // for a mixer.
    int inputs() const;
    // "effect", "source" or "mixer".
    std::string kind() const;

private:
    bool refuse(const std::string& reason, std::string& error);

    LoadedModule plugin;
    std::string modulePath;
    std::vector<LoadedModule::Parameter> parameterTable;
    bool initialised = false;
    bool timeUsed = false;
    FFUInt32 pluginType = FF_EFFECT;
};
