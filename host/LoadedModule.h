// An FFGL module as a host sees it: loaded by the system's loader,
// reached only through its plugMain. Typed wrappers for the codes a host
// sends.
#pragma once

#include "FFGL.h"
#include "ModuleLibrary.h"

#include <optional>
#include <string>
#include <vector>

class LoadedModule
{
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // False with error() set when the file cannot be loaded or has no plugMain.
    bool load(const std::string& path);
    void unload();
    bool loaded() const { return plugMain != nullptr; }
    const std::string& error() const { return lastError; }

    FFMixed call(FFUInt32 code, FFMixed input = ffMixedFromUInt(0), FFInstanceID instance = nullptr) const;
    FFUInt32 callUInt(FFUInt32 code, FFUInt32 input = 0, FFInstanceID instance = nullptr) const;
    FFUInt32 callPointer(FFUInt32 code, const void* input, FFInstanceID instance = nullptr) const;

    const PluginInfoStruct* info() const;
    const PluginExtendedInfoStruct* extendedInfo() const;

    struct Parameter
    {
        FFUInt32 index = 0;
        std::string name; // up to 16 bytes, as the host reads it
        FFUInt32 type = 0;
        float defaultValue = 0.0f;
        float minimum = 0.0f;
        float maximum = 1.0f;
        std::vector<std::pair<std::string, float>> elements; // option parameters only
        bool visible = true;
        // What the elements carry (code 32) and how many there are (code
        // 31): a buffer's count of values, an option's of choices, else 1.
        FFUInt32 usage = FF_USAGE_STANDARD;
        FFUInt32 elementCount = 1;
        // The section a host shows it in (code 50); "" for none.
        std::string group;
        // What a host shows instead of the name (code 51); "" shows the
        // name. Unknown until read from an instance (readLabels).
        std::optional<std::string> label;
    };
    // Parameter queries 4, 5, 6, 15, 31, 32, 35, 36, 41, 45 and 50, in that
    // order.
    std::vector<Parameter> parameters() const;
    // Code 51 for each parameter: labels are an instance's to answer.
    void readLabels(FFInstanceID instance, std::vector<Parameter>& parameters) const;

    // Code 42: the size of the picture the module offers for a host's
    // browser; false when it offers none.
    bool thumbnailSize(FFUInt32& width, FFUInt32& height) const;
    // The picture at that size, words 0xRRGGBBAA, rows from the top; empty
    // when the module draws none.
    std::vector<FFUInt32> thumbnail(FFUInt32 width, FFUInt32 height) const;

    // Code 34 (initialise) and code 2 (deinitialise), the first and last
    // module-level calls of a host session.
    FFUInt32 initialise() const;
    FFUInt32 deinitialise() const;
    // Code 10: FF_SUPPORTED, FF_UNSUPPORTED or FF_FAIL.
    FFUInt32 capability(FFUInt32 capability) const;

    // Code 18; null when the module refuses.
    FFInstanceID instantiate(FFUInt32 width, FFUInt32 height) const;
    FFUInt32 deinstantiate(FFInstanceID instance) const;
    FFUInt32 setParameter(FFInstanceID instance, FFUInt32 index, float value) const;
    float getParameter(FFInstanceID instance, FFUInt32 index) const;
    FFUInt32 setTime(FFInstanceID instance, double seconds) const;
    // Code 37: one element of a buffer parameter.
    FFUInt32 setElement(FFInstanceID instance, FFUInt32 index, FFUInt32 element, float value) const;
    // Code 38: the host's tempo and where it is in the bar, in [0, 1).
    FFUInt32 setBeat(FFInstanceID instance, float bpm, float barPhase) const;
    // Code 40: the sample rate of the sound the host analyses, in Hz.
    FFUInt32 setSampleRate(FFInstanceID instance, FFUInt32 hertz) const;
    // Code 39; the texts must outlive the call only (the module copies them).
    FFUInt32 setHostInfo(FFInstanceID instance, const char* name, const char* version) const;
    FFUInt32 resize(FFInstanceID instance, FFUInt32 width, FFUInt32 height) const;
    // Code 17 with one input texture drawn into hostFramebuffer.
    FFUInt32 processFrame(FFInstanceID instance, const FFGLTextureStruct& input, FFUInt32 hostFramebuffer) const;
    // Code 17 with as many inputs as the plug-in takes: none for a source,
    // two for a mixer.
    FFUInt32 processFrame(FFInstanceID instance, const std::vector<FFGLTextureStruct>& inputs,
                          FFUInt32 hostFramebuffer) const;

    // What the module, or a library it brought in, exports under name; null
    // when nothing does.
    void* symbol(const char* name) const { return library.symbol(name); }

    // "standard", "option", "hue", ... for an FFGL parameter type code.
    static std::string typeName(FFUInt32 type);
    // "standard" or "fft" for a parameter usage code.
    static std::string usageName(FFUInt32 usage);
    // "effect", "source", "mixer" for a plug-in type.
    static std::string pluginTypeName(FFUInt32 type);
    // Fixed-width, possibly unterminated text field of an FFGL record.
    static std::string fieldText(const char* field, std::size_t width);

private:
    // Code 50 or 51 for one parameter: the text the module copied, "" when
    // it answers failure.
    std::string parameterText(FFUInt32 code, FFUInt32 index, FFInstanceID instance) const;

    ModuleLibrary library;
    FFPlugMainFunc plugMain = nullptr;
    std::string lastError;
};
