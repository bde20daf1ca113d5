// The effect's host parameters: one table, in FFGL parameter ID order, with
// everything the host is told and the uniform each value feeds. The effect
// registers it whole, and the frame reads values by these IDs.
#pragma once

#include "ParameterDefinition.h"

#include <cstddef>
#include <iterator>

enum class SkeinflyParameter : FFUInt32
{
    speed,
    strictness,
    wobble,
    flyover,
    scale,
    numParticles,
    sampleChannel,
    threshold,
    sampleScale,
    autoUpdate,
    update,
    singleShape,
    speedfactor,
    totalFade,
    taleSize,
    tale,
    blurA,
    blurB,
    blend,
    color1,
    color1Saturation,
    color1Brightness,
    color1Alpha,
    color2,
    color2Saturation,
    color2Brightness,
    color2Alpha,
    color3,
    color3Saturation,
    color3Brightness,
    color3Alpha,
    contentAlpha,
    beatUpdate,
    beatPulse,
    audioAmount,
    audioGain,
    audioSmoothing,
    audioSpectrum,
    outlineSource,
};

namespace skeinflyparameters
{
// The FFGL parameter ID, as the host knows it.
constexpr FFUInt32 idOf(SkeinflyParameter p)
{
    return static_cast<FFUInt32>(p);
}

// The channel the sample pass traces; the main program tells them apart by value.
inline constexpr OptionElement sampleChannels[] = {
    {"Luminance", 0.05f}, {"Red", 0.15f}, {"Green", 0.25f},       {"Blue", 0.35f},
    {"Intensity", 0.45f}, {"Hue", 0.55f}, {"Saturtation", 0.65f}, {"Alpha", 0.75f},
};

// Above 0.5 the particles add, otherwise they blend with alpha.
inline constexpr OptionElement blendModes[] = {
    {"Alpha", 0.0f},
    {"Add", 1.0f},
};

struct Row
{
    SkeinflyParameter id;
    ParameterDefinition definition;
};

constexpr UniformWriter walk = UniformWriter::parameterWalk;
constexpr const OptionElement* noElements = nullptr;
// The colours' saturation and brightness start at 2: the colour conversion
// takes them unlimited, and the particle program clips the result, which
// gives the deep, slightly shifted hues of the look. Their range reaches 2 so
// that the default is a value a host may set and store like any other.
constexpr float upToTwo = 2.0f;
// The particle look: written by the effect into the particle program only.
constexpr UniformWriter particles = UniformWriter::effect;

// The sections a host shows the parameters in, in table order.
constexpr const char* motion = "Motion";
constexpr const char* swarm = "Particles";
constexpr const char* capture = "Capture";
constexpr const char* trails = "Trails and glow";
constexpr const char* colours = "Colours";
constexpr const char* picture = "Picture";
constexpr const char* music = "Audio and beat";
// No label: the host shows the name, which says enough.
constexpr const char* asNamed = "";

// How often the host's beat renews the outlines. The values spread over 0..1
// so that a host that shows an option as a slider moves through them in order.
inline constexpr OptionElement beatUpdates[] = {
    {"Off", 0.0f},
    {"Every bar", 1.0f / 3.0f},
    {"Every beat", 2.0f / 3.0f},
    {"Every half beat", 1.0f},
};

// What the outlines follow: the level of "Sample channel" against
// "Threshold", or the edges of that channel, found by an edge detector whose
// thresholds come from "Threshold" and closed into outlines.
inline constexpr OptionElement outlineSources[] = {
    {"Levels", 0.0f},
    {"Edges", 1.0f},
};

// The host's spectrum: 64 magnitudes, lowest band first.
constexpr std::size_t spectrumBands = 64;

// Several parameters name one uniform ("offset", "scale"): the walk writes
// them all in ID order, so the highest ID's value is the one that stays. A
// colour group's alpha member feeds no uniform; the walk fills red, green
// and blue from hue, saturation and brightness. The names stay as hosts
// have stored them; the labels say what the unclear ones do. Everything
// from "Beat update" on came later and, at its default, changes nothing;
// "Outline source" belongs to the capture but was appended (see below).
// clang-format off
inline constexpr Row table[] = {
    // id                                       host name              label                   group     type                    default  uniform        writer
    {SkeinflyParameter::speed,            {"Speed",               asNamed,                motion,   FF_TYPE_STANDARD,   0.2f,   "offset",      walk}},
    {SkeinflyParameter::strictness,       {"Strictness",          asNamed,                motion,   FF_TYPE_STANDARD,   0.1f,   "offset",      walk}},
    {SkeinflyParameter::wobble,           {"Wobble",              asNamed,                motion,   FF_TYPE_STANDARD,   0.1f,   "offset",      walk}},
    {SkeinflyParameter::flyover,          {"Flyover",             asNamed,                motion,   FF_TYPE_STANDARD,   0.11f,  "offset",      walk}},
    {SkeinflyParameter::scale,            {"Scale",               "Particle size",        swarm,    FF_TYPE_STANDARD,   0.35f,  "scale",       walk}},
    {SkeinflyParameter::numParticles,     {"Num particles",       "Particle count",       swarm,    FF_TYPE_STANDARD,   0.25f,  "scale",       walk}},
    {SkeinflyParameter::sampleChannel,    {"Sample channel",      "Shape channel",        capture,  FF_TYPE_OPTION,     0.05f,  "",            walk, sampleChannels, std::size(sampleChannels)}},
    {SkeinflyParameter::threshold,        {"Threshold",           "Shape threshold",      capture,  FF_TYPE_STANDARD,   0.5f,   "threshold",   walk}},
    {SkeinflyParameter::sampleScale,      {"Sample scale",        "Capture detail",       capture,  FF_TYPE_STANDARD,   0.25f,  "",            walk}},
    {SkeinflyParameter::autoUpdate,       {"Auto update",         asNamed,                capture,  FF_TYPE_BOOLEAN,    0.0f,   "",            walk}},
    {SkeinflyParameter::update,           {"update",              "Update outlines",      capture,  FF_TYPE_EVENT,      0.0f,   "",            walk}},
    {SkeinflyParameter::singleShape,      {"Single Shape",        "Outer outlines only",  capture,  FF_TYPE_BOOLEAN,    0.0f,   "offset",      walk}},
    {SkeinflyParameter::speedfactor,      {"speedfactor",         "Speed streaks",        trails,   FF_TYPE_STANDARD,   0.02f,  "speedfactor", particles}},
    {SkeinflyParameter::totalFade,        {"totalFade",           "Particle opacity",     trails,   FF_TYPE_STANDARD,   1.0f,   "totalFade",   particles}},
    {SkeinflyParameter::taleSize,         {"Tale Size",           "Trail width",          trails,   FF_TYPE_STANDARD,   0.3f,   "taleSize",    particles}},
    {SkeinflyParameter::tale,             {"Tale",                "Trail length",         trails,   FF_TYPE_STANDARD,   0.8f,   "tale",        particles}},
    {SkeinflyParameter::blurA,            {"Blur A",              "Glow",                 trails,   FF_TYPE_STANDARD,   0.0f,   "a",           particles}},
    {SkeinflyParameter::blurB,            {"Blur B",              "Edge softness",        trails,   FF_TYPE_STANDARD,   0.06f,  "b",           particles}},
    {SkeinflyParameter::blend,            {"Blend",               "Blend mode",           trails,   FF_TYPE_OPTION,     0.0f,   "",            walk, blendModes, std::size(blendModes)}},
    {SkeinflyParameter::color1,           {"Color 1",             asNamed,                colours,  FF_TYPE_HUE,        0.123f, "c1r",         walk}},
    {SkeinflyParameter::color1Saturation, {"Color 1_saturation",  "Color 1 saturation",   colours,  FF_TYPE_SATURATION, 2.0f,   "c1g",         walk, noElements, 0, upToTwo}},
    {SkeinflyParameter::color1Brightness, {"Color 1_brighthness", "Color 1 brightness",   colours,  FF_TYPE_BRIGHTNESS, 2.0f,   "c1b",         walk, noElements, 0, upToTwo}},
    {SkeinflyParameter::color1Alpha,      {"Color 1_alpha",       "Color 1 alpha",        colours,  FF_TYPE_ALPHA,      1.0f,   "",            walk}},
    {SkeinflyParameter::color2,           {"Color 2",             asNamed,                colours,  FF_TYPE_HUE,        0.234f, "c2r",         walk}},
    {SkeinflyParameter::color2Saturation, {"Color 2_saturation",  "Color 2 saturation",   colours,  FF_TYPE_SATURATION, 2.0f,   "c2g",         walk, noElements, 0, upToTwo}},
    {SkeinflyParameter::color2Brightness, {"Color 2_brighthness", "Color 2 brightness",   colours,  FF_TYPE_BRIGHTNESS, 2.0f,   "c2b",         walk, noElements, 0, upToTwo}},
    {SkeinflyParameter::color2Alpha,      {"Color 2_alpha",       "Color 2 alpha",        colours,  FF_TYPE_ALPHA,      1.0f,   "",            walk}},
    {SkeinflyParameter::color3,           {"Color 3",             asNamed,                colours,  FF_TYPE_HUE,        0.345f, "c3r",         walk}},
    {SkeinflyParameter::color3Saturation, {"Color 3_saturation",  "Color 3 saturation",   colours,  FF_TYPE_SATURATION, 2.0f,   "c3g",         walk, noElements, 0, upToTwo}},
    {SkeinflyParameter::color3Brightness, {"Color 3_brighthness", "Color 3 brightness",   colours,  FF_TYPE_BRIGHTNESS, 2.0f,   "c3b",         walk, noElements, 0, upToTwo}},
    {SkeinflyParameter::color3Alpha,      {"Color 3_alpha",       "Color 3 alpha",        colours,  FF_TYPE_ALPHA,      1.0f,   "",            walk}},
    {SkeinflyParameter::contentAlpha,     {"Content Alpha",       "Picture brightness",   picture,  FF_TYPE_STANDARD,   0.25f,  "alpha",       walk}},
    {SkeinflyParameter::beatUpdate,       {"Beat update",         asNamed,                music,    FF_TYPE_OPTION,     0.0f,   "",            walk, beatUpdates, std::size(beatUpdates)}},
    {SkeinflyParameter::beatPulse,        {"Beat pulse",          asNamed,                music,    FF_TYPE_STANDARD,   0.0f,   "",            walk}},
    {SkeinflyParameter::audioAmount,      {"Audio amount",        asNamed,                music,    FF_TYPE_STANDARD,   0.0f,   "audioAmount", particles}},
    {SkeinflyParameter::audioGain,        {"Audio gain",          asNamed,                music,    FF_TYPE_STANDARD,   0.5f,   "",            walk}},
    {SkeinflyParameter::audioSmoothing,   {"Audio smoothing",     asNamed,                music,    FF_TYPE_STANDARD,   0.5f,   "",            walk}},
    {SkeinflyParameter::audioSpectrum,    {"Audio spectrum",      asNamed,                music,    FF_TYPE_BUFFER,     0.0f,   "",            walk, noElements, spectrumBands, 1.0f, FF_USAGE_FFT}},
    {SkeinflyParameter::outlineSource,    {"Outline source",      asNamed,                capture,  FF_TYPE_OPTION,     0.0f,   "",            walk, outlineSources, std::size(outlineSources)}},
};
// clang-format on

inline constexpr std::size_t count = std::size(table);

// Each row sits at its own ID, so the IDs the frame reads are the ones the
// host was told.
constexpr bool rowsInIdOrder()
{
    for (std::size_t k = 0; k < count; ++k)
        if (static_cast<std::size_t>(table[k].id) != k)
            return false;
    return true;
}
static_assert(rowsInIdOrder(), "the parameter table lists its rows in ID order");

constexpr bool sameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// A host folds consecutive parameters of one group into one section: a group
// that came back after another would show as two sections of one name. A
// parameter added to an existing group cannot sit with it without moving the
// IDs that hosts have stored; it is appended, and the programs here show it
// under its group's heading. Every other row keeps its group in one run.
inline constexpr std::size_t firstJoiningRow = static_cast<std::size_t>(SkeinflyParameter::outlineSource);

constexpr bool groupsAreContiguous()
{
    for (std::size_t k = 1; k < firstJoiningRow; ++k)
    {
        if (sameText(table[k].definition.group, table[k - 1].definition.group))
            continue;
        for (std::size_t j = 0; j + 1 < k; ++j)
            if (sameText(table[j].definition.group, table[k].definition.group))
                return false;
    }
    return true;
}
static_assert(groupsAreContiguous(), "each group is one run of rows");

// A joining row names a group that the rows before it have.
constexpr bool joiningRowsHaveTheirGroup()
{
    for (std::size_t k = firstJoiningRow; k < count; ++k)
    {
        bool found = false;
        for (std::size_t j = 0; j < firstJoiningRow; ++j)
            found = found || sameText(table[j].definition.group, table[k].definition.group);
        if (!found)
            return false;
    }
    return true;
}
static_assert(joiningRowsHaveTheirGroup(), "an appended row joins a group that exists");
static_assert(static_cast<std::size_t>(SkeinflyParameter::outlineSource) + 1 == count,
              "every parameter ID has its row");
} // namespace skeinflyparameters
