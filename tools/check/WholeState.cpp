/*
 * Snapshots the GL state that a plug-in call could change, and compares two snapshots. read lists
 * Items in a fixed order: each ffgldefault item with its FFGL default, then every context reader
 * the driver answers without an error, then the parameters of each host texture, then the
 * attachments and buffers of each host framebuffer. handBackFindings pairs items by position, so
 * both snapshots must be read with the same host objects. An item with a default is judged against
 * that default; an item without one is judged against its earlier value. Each read puts back the
 * bindings it moves, so reading does not itself change what is compared.
 */
#include "WholeState.h"

#include "FFGLDefaultState.h"
#include "GLNames.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
using Values = std::vector<double>;

// One named piece of context state: how its values are printed, the closure that queries them, and
// a default. The default is empty for items that are judged only by change.
struct Reader
{
    std::string name;
    WholeState::Shown shown;
    std::function<Values()> read;
    // FFGL's default, for an item the default state covers too.
    Values defaults;
};

// Returns 0 when the query writes nothing.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Takes up to 16 values. The buffer starts filled with -1, and any entry past the first that is
// still -1 takes the first entry's value. A query that writes one integer for a count of 4
// therefore gives {v, v, v, v}.
Values ints(GLenum name, std::size_t count = 1)
{
    GLint values[16];
    std::fill(std::begin(values), std::end(values), -1);
    glGetIntegerv(name, values);
    Values out;
    for (std::size_t k = 0; k < count; ++k)
        out.push_back(values[k] == -1 && k > 0 ? values[0] : values[k]);
    return out;
}

// Takes up to 16 values; any the query does not write stay 0.
Values floats(GLenum name, std::size_t count = 1)
{
    GLfloat values[16] = {};
    glGetFloatv(name, values);
    return Values(values, values + count);
}

// Gives 1 for on and 0 for off, the form that Shown::flag prints.
Values enabled(GLenum capability)
{
    return {glIsEnabled(capability) == GL_TRUE ? 1.0 : 0.0};
}

Values enabledAt(GLenum capability, GLuint index)
{
    return {glIsEnabledi(capability, index) == GL_TRUE ? 1.0 : 0.0};
}

Values intAt(GLenum name, GLuint index)
{
    GLint value = 0;
    glGetIntegeri_v(name, index, &value);
    return {static_cast<double>(value)};
}

Values wideAt(GLenum name, GLuint index)
{
    GLint64 value = 0;
    glGetInteger64i_v(name, index, &value);
    return {static_cast<double>(value)};
}

// Takes up to 4 components, each 1 or 0.
Values booleansAt(GLenum name, GLuint index, std::size_t count)
{
    GLboolean values[4] = {};
    glGetBooleani_v(name, index, values);
    Values out;
    for (std::size_t k = 0; k < count; ++k)
        out.push_back(values[k] == GL_TRUE ? 1.0 : 0.0);
    return out;
}

// GL_ACTIVE_TEXTURE is saved and restored around the read. Unit-bound queries answer for the
// active unit, and the active unit is itself an item in the snapshot.
Values onUnit(GLuint unit, GLenum name)
{
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0 + unit);
    const GLint value = integer(name);
    glActiveTexture(static_cast<GLenum>(active));
    return {static_cast<double>(value)};
}

// The framebuffer the host draws into, while a read is on: the stencil
// references come back clamped to the bits of the bound draw framebuffer's
// stencil buffer, so they are read with the host's own bound, and a
// framebuffer a plug-in leaves bound shows as that, not as a changed
// reference too.
GLuint referenceFramebuffer = 0;

// The draw binding is saved first and rebound last, whatever the read answers. When
// referenceFramebuffer is 0, the reference is read under the binding already in place.
Values stencilReference(GLenum name)
{
    const GLint draw = integer(GL_DRAW_FRAMEBUFFER_BINDING);
    if (referenceFramebuffer != 0)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, referenceFramebuffer);
    const Values value = ints(name);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    return value;
}

// Gives the pointer's address as a double, which shown prints in hex or as "null".
Values pointer(GLenum name)
{
    void* value = nullptr;
    glGetPointerv(name, &value);
    return {static_cast<double>(reinterpret_cast<std::uintptr_t>(value))};
}

// Gives the name of the query running on the target, or 0 when none is.
Values currentQuery(GLenum target)
{
    GLint value = 0;
    glGetQueryiv(target, GL_CURRENT_QUERY, &value);
    return {static_cast<double>(value)};
}

// Always gives four components.
Values vertexAttribute(GLuint index)
{
    GLfloat values[4] = {};
    glGetVertexAttribfv(index, GL_CURRENT_VERTEX_ATTRIB, values);
    return Values(values, values + 4);
}

// Stringises its argument, so each item is named by the enum's own spelling. The macro is
// undefined after contextReaders.
#define NAME(x) #x

// The context's own state, read by name. Made once per process from the
// first context's limits; what the driver does not report is dropped.
std::vector<Reader> contextReaders()
{
    using S = WholeState::Shown;
    // Each count taken from the context is capped: 16 clip distances, 16 draw buffers, 4 sample
    // mask words, 96 uniform bindings, 16 feedback bindings, 64 texture units and 32 attributes.
    // The caps bound the number of readers.
    std::vector<Reader> r;
    // Readers added through add have empty defaults, so handBackFindings reports them only when
    // they change. The two per-draw-buffer readers below are the only ones given defaults.
    const auto add = [&r](std::string name, S shown, std::function<Values()> read) {
        r.push_back({std::move(name), shown, std::move(read), {}});
    };
    // The enums and counts are captured by value because the closures run long after this function
    // returns.
    const auto addInts = [&](const char* name, GLenum pname, S shown, std::size_t count = 1)
    { add(name, shown, [pname, count] { return ints(pname, count); }); };
    const auto addFloats = [&](const char* name, GLenum pname, std::size_t count = 1)
    { add(name, S::floating, [pname, count] { return floats(pname, count); }); };
    const auto addEnabled = [&](const char* name, GLenum capability)
    { add(name, S::flag, [capability] { return enabled(capability); }); };

    // Framebuffers and the areas drawn to.
    addInts(NAME(GL_DRAW_FRAMEBUFFER_BINDING), GL_DRAW_FRAMEBUFFER_BINDING, S::number);
    addInts(NAME(GL_READ_FRAMEBUFFER_BINDING), GL_READ_FRAMEBUFFER_BINDING, S::number);
    addInts(NAME(GL_RENDERBUFFER_BINDING), GL_RENDERBUFFER_BINDING, S::number);
    addInts(NAME(GL_VIEWPORT), GL_VIEWPORT, S::number, 4);
    addFloats(NAME(GL_DEPTH_RANGE), GL_DEPTH_RANGE, 2);
    addInts(NAME(GL_SCISSOR_BOX), GL_SCISSOR_BOX, S::number, 4);

    // Capabilities outside the default state.
    addEnabled(NAME(GL_COLOR_LOGIC_OP), GL_COLOR_LOGIC_OP);
    addEnabled(NAME(GL_DEPTH_CLAMP), GL_DEPTH_CLAMP);
    addEnabled(NAME(GL_DITHER), GL_DITHER);
    addEnabled(NAME(GL_FRAMEBUFFER_SRGB), GL_FRAMEBUFFER_SRGB);
    addEnabled(NAME(GL_LINE_SMOOTH), GL_LINE_SMOOTH);
    addEnabled(NAME(GL_MULTISAMPLE), GL_MULTISAMPLE);
    addEnabled(NAME(GL_POLYGON_OFFSET_FILL), GL_POLYGON_OFFSET_FILL);
    addEnabled(NAME(GL_POLYGON_OFFSET_LINE), GL_POLYGON_OFFSET_LINE);
    addEnabled(NAME(GL_POLYGON_OFFSET_POINT), GL_POLYGON_OFFSET_POINT);
    addEnabled(NAME(GL_POLYGON_SMOOTH), GL_POLYGON_SMOOTH);
    addEnabled(NAME(GL_PRIMITIVE_RESTART), GL_PRIMITIVE_RESTART);
    addEnabled(NAME(GL_PROGRAM_POINT_SIZE), GL_PROGRAM_POINT_SIZE);
    addEnabled(NAME(GL_RASTERIZER_DISCARD), GL_RASTERIZER_DISCARD);
    addEnabled(NAME(GL_SAMPLE_ALPHA_TO_COVERAGE), GL_SAMPLE_ALPHA_TO_COVERAGE);
    addEnabled(NAME(GL_SAMPLE_ALPHA_TO_ONE), GL_SAMPLE_ALPHA_TO_ONE);
    addEnabled(NAME(GL_SAMPLE_COVERAGE), GL_SAMPLE_COVERAGE);
    addEnabled(NAME(GL_SAMPLE_MASK), GL_SAMPLE_MASK);
    addEnabled(NAME(GL_STENCIL_TEST), GL_STENCIL_TEST);
    addEnabled(NAME(GL_TEXTURE_CUBE_MAP_SEAMLESS), GL_TEXTURE_CUBE_MAP_SEAMLESS);
    addEnabled(NAME(GL_DEBUG_OUTPUT), GL_DEBUG_OUTPUT);
    addEnabled(NAME(GL_DEBUG_OUTPUT_SYNCHRONOUS), GL_DEBUG_OUTPUT_SYNCHRONOUS);
    const GLint clipDistances = std::min(integer(GL_MAX_CLIP_DISTANCES), 16);
    // A name is built for each distance, GL_CLIP_DISTANCE0 up to GL_CLIP_DISTANCE15 at most. add
    // copies it into a std::string before the temporary ends.
    for (GLint k = 0; k < clipDistances; ++k)
        addEnabled(("GL_CLIP_DISTANCE" + std::to_string(k)).c_str(), static_cast<GLenum>(GL_CLIP_DISTANCE0 + k));

    // Per draw buffer: blending and colour writes beyond buffer 0. The
    // default state's blending off and colour writes on are set for every
    // draw buffer at once (glDisable, glColorMask), so these are FFGL's too.
    const auto drawBuffers = static_cast<GLuint>(std::min(integer(GL_MAX_DRAW_BUFFERS), 16));
    // With a single draw buffer there is nothing beyond buffer 0, so neither reader is added.
    if (drawBuffers > 1)
    {
        const std::string range = " of draw buffers 1 to " + std::to_string(drawBuffers - 1);
        // With 8 draw buffers, this gives 7 blending flags defaulting to 0. The reader below gives
        // 28 colour-write components defaulting to 1.
        r.push_back({"blending" + range, S::flag,
                     [drawBuffers]
                     {
                         Values v;
                         for (GLuint k = 1; k < drawBuffers; ++k)
                             v.push_back(enabledAt(GL_BLEND, k)[0]);
                         return v;
                     },
                     Values(drawBuffers - 1, 0.0)});
        r.push_back({"colour writes" + range, S::boolean,
                     [drawBuffers]
                     {
                         Values v;
                         for (GLuint k = 1; k < drawBuffers; ++k)
                             for (const double part : booleansAt(GL_COLOR_WRITEMASK, k, 4))
                                 v.push_back(part);
                         return v;
                     },
                     Values(4 * (drawBuffers - 1), 1.0)});
    }

    // Stencil, depth, blend, clear and logic values.
    const std::pair<const char*, GLenum> stencil[] = {
        {NAME(GL_STENCIL_FUNC), GL_STENCIL_FUNC},
        {NAME(GL_STENCIL_VALUE_MASK), GL_STENCIL_VALUE_MASK},
        {NAME(GL_STENCIL_REF), GL_STENCIL_REF},
        {NAME(GL_STENCIL_FAIL), GL_STENCIL_FAIL},
        {NAME(GL_STENCIL_PASS_DEPTH_FAIL), GL_STENCIL_PASS_DEPTH_FAIL},
        {NAME(GL_STENCIL_PASS_DEPTH_PASS), GL_STENCIL_PASS_DEPTH_PASS},
        {NAME(GL_STENCIL_BACK_FUNC), GL_STENCIL_BACK_FUNC},
        {NAME(GL_STENCIL_BACK_VALUE_MASK), GL_STENCIL_BACK_VALUE_MASK},
        {NAME(GL_STENCIL_BACK_REF), GL_STENCIL_BACK_REF},
        {NAME(GL_STENCIL_BACK_FAIL), GL_STENCIL_BACK_FAIL},
        {NAME(GL_STENCIL_BACK_PASS_DEPTH_FAIL), GL_STENCIL_BACK_PASS_DEPTH_FAIL},
        {NAME(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_STENCIL_BACK_PASS_DEPTH_PASS},
        {NAME(GL_STENCIL_WRITEMASK), GL_STENCIL_WRITEMASK},
        {NAME(GL_STENCIL_BACK_WRITEMASK), GL_STENCIL_BACK_WRITEMASK},
        {NAME(GL_STENCIL_CLEAR_VALUE), GL_STENCIL_CLEAR_VALUE},
    };
    for (const auto& [name, pname] : stencil)
    {
        // Masks, references and the clear value print as numbers; the functions and operations
        // print as enum names.
        const bool isMaskOrValue = pname == GL_STENCIL_VALUE_MASK || pname == GL_STENCIL_REF ||
                                   pname == GL_STENCIL_BACK_VALUE_MASK || pname == GL_STENCIL_BACK_REF ||
                                   pname == GL_STENCIL_WRITEMASK || pname == GL_STENCIL_BACK_WRITEMASK ||
                                   pname == GL_STENCIL_CLEAR_VALUE;
        // The two references go through stencilReference, so they are read against the host's
        // framebuffer.
        if (pname == GL_STENCIL_REF || pname == GL_STENCIL_BACK_REF)
            add(name, S::number, [face = pname] { return stencilReference(face); });
        else
            addInts(name, pname, isMaskOrValue ? S::number : S::enumeration);
    }
    addInts(NAME(GL_DEPTH_FUNC), GL_DEPTH_FUNC, S::enumeration);
    addFloats(NAME(GL_DEPTH_CLEAR_VALUE), GL_DEPTH_CLEAR_VALUE);
    addFloats(NAME(GL_BLEND_COLOR), GL_BLEND_COLOR, 4);
    addFloats(NAME(GL_COLOR_CLEAR_VALUE), GL_COLOR_CLEAR_VALUE, 4);
    addInts(NAME(GL_LOGIC_OP_MODE), GL_LOGIC_OP_MODE, S::enumeration);
    addInts(NAME(GL_CLAMP_READ_COLOR), GL_CLAMP_READ_COLOR, S::enumeration);

    // Rasterisation and multisampling.
    addInts(NAME(GL_CULL_FACE_MODE), GL_CULL_FACE_MODE, S::enumeration);
    addFloats(NAME(GL_POINT_SIZE), GL_POINT_SIZE);
    addFloats(NAME(GL_POINT_FADE_THRESHOLD_SIZE), GL_POINT_FADE_THRESHOLD_SIZE);
    addInts(NAME(GL_POINT_SPRITE_COORD_ORIGIN), GL_POINT_SPRITE_COORD_ORIGIN, S::enumeration);
    addFloats(NAME(GL_LINE_WIDTH), GL_LINE_WIDTH);
    addFloats(NAME(GL_POLYGON_OFFSET_FACTOR), GL_POLYGON_OFFSET_FACTOR);
    addFloats(NAME(GL_POLYGON_OFFSET_UNITS), GL_POLYGON_OFFSET_UNITS);
    addInts(NAME(GL_PROVOKING_VERTEX), GL_PROVOKING_VERTEX, S::enumeration);
    addInts(NAME(GL_PRIMITIVE_RESTART_INDEX), GL_PRIMITIVE_RESTART_INDEX, S::number);
    addFloats(NAME(GL_SAMPLE_COVERAGE_VALUE), GL_SAMPLE_COVERAGE_VALUE);
    addInts(NAME(GL_SAMPLE_COVERAGE_INVERT), GL_SAMPLE_COVERAGE_INVERT, S::boolean);
    const GLint maskWords = std::min(integer(GL_MAX_SAMPLE_MASK_WORDS), 4);
    for (GLint k = 0; k < maskWords; ++k)
    {
        const auto index = static_cast<GLuint>(k);
        add("GL_SAMPLE_MASK_VALUE " + std::to_string(k), S::number,
            [index] { return intAt(GL_SAMPLE_MASK_VALUE, index); });
    }

    // Hints.
    addInts(NAME(GL_LINE_SMOOTH_HINT), GL_LINE_SMOOTH_HINT, S::enumeration);
    addInts(NAME(GL_POLYGON_SMOOTH_HINT), GL_POLYGON_SMOOTH_HINT, S::enumeration);
    addInts(NAME(GL_TEXTURE_COMPRESSION_HINT), GL_TEXTURE_COMPRESSION_HINT, S::enumeration);
    addInts(NAME(GL_FRAGMENT_SHADER_DERIVATIVE_HINT), GL_FRAGMENT_SHADER_DERIVATIVE_HINT, S::enumeration);

    // The pixel store and pixel buffers.
    const std::pair<const char*, GLenum> pixelStore[] = {
        {NAME(GL_PACK_SWAP_BYTES), GL_PACK_SWAP_BYTES},       {NAME(GL_PACK_LSB_FIRST), GL_PACK_LSB_FIRST},
        {NAME(GL_PACK_ROW_LENGTH), GL_PACK_ROW_LENGTH},       {NAME(GL_PACK_IMAGE_HEIGHT), GL_PACK_IMAGE_HEIGHT},
        {NAME(GL_PACK_SKIP_PIXELS), GL_PACK_SKIP_PIXELS},     {NAME(GL_PACK_SKIP_ROWS), GL_PACK_SKIP_ROWS},
        {NAME(GL_PACK_SKIP_IMAGES), GL_PACK_SKIP_IMAGES},     {NAME(GL_PACK_ALIGNMENT), GL_PACK_ALIGNMENT},
        {NAME(GL_UNPACK_SWAP_BYTES), GL_UNPACK_SWAP_BYTES},   {NAME(GL_UNPACK_LSB_FIRST), GL_UNPACK_LSB_FIRST},
        {NAME(GL_UNPACK_ROW_LENGTH), GL_UNPACK_ROW_LENGTH},   {NAME(GL_UNPACK_IMAGE_HEIGHT), GL_UNPACK_IMAGE_HEIGHT},
        {NAME(GL_UNPACK_SKIP_PIXELS), GL_UNPACK_SKIP_PIXELS}, {NAME(GL_UNPACK_SKIP_ROWS), GL_UNPACK_SKIP_ROWS},
        {NAME(GL_UNPACK_SKIP_IMAGES), GL_UNPACK_SKIP_IMAGES}, {NAME(GL_UNPACK_ALIGNMENT), GL_UNPACK_ALIGNMENT},
    };
    for (const auto& [name, pname] : pixelStore)
        addInts(name, pname, S::number);

    // Buffer bindings outside the default state, and the indexed ones.
    const std::pair<const char*, GLenum> buffers[] = {
        {NAME(GL_PIXEL_PACK_BUFFER_BINDING), GL_PIXEL_PACK_BUFFER_BINDING},
        {NAME(GL_PIXEL_UNPACK_BUFFER_BINDING), GL_PIXEL_UNPACK_BUFFER_BINDING},
        {NAME(GL_COPY_READ_BUFFER_BINDING), GL_COPY_READ_BUFFER_BINDING},
        {NAME(GL_COPY_WRITE_BUFFER_BINDING), GL_COPY_WRITE_BUFFER_BINDING},
        {NAME(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING), GL_TRANSFORM_FEEDBACK_BUFFER_BINDING},
        {"GL_TEXTURE_BUFFER binding", GL_TEXTURE_BUFFER},
    };
    for (const auto& [name, pname] : buffers)
        addInts(name, pname, S::number);
    // Each uniform binding reader gives three values: the buffer bound, its start and its size,
    // the last two read as 64-bit.
    const GLint uniformBindings = std::min(integer(GL_MAX_UNIFORM_BUFFER_BINDINGS), 96);
    for (GLint k = 0; k < uniformBindings; ++k)
    {
        const auto index = static_cast<GLuint>(k);
        add("GL_UNIFORM_BUFFER_BINDING " + std::to_string(k), S::number,
            [index]
            {
                Values v = intAt(GL_UNIFORM_BUFFER_BINDING, index);
                for (const double part : wideAt(GL_UNIFORM_BUFFER_START, index))
                    v.push_back(part);
                for (const double part : wideAt(GL_UNIFORM_BUFFER_SIZE, index))
                    v.push_back(part);
                return v;
            });
    }
    const GLint feedbackBindings = std::min(integer(GL_MAX_TRANSFORM_FEEDBACK_SEPARATE_ATTRIBS), 16);
    for (GLint k = 0; k < feedbackBindings; ++k)
    {
        const auto index = static_cast<GLuint>(k);
        add("GL_TRANSFORM_FEEDBACK_BUFFER_BINDING " + std::to_string(k), S::number,
            [index] { return intAt(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, index); });
    }

    // Textures on every unit, but unit 0's 2D texture (the default state's).
    const std::pair<const char*, GLenum> targets[] = {
        {NAME(GL_TEXTURE_BINDING_1D), GL_TEXTURE_BINDING_1D},
        {NAME(GL_TEXTURE_BINDING_2D), GL_TEXTURE_BINDING_2D},
        {NAME(GL_TEXTURE_BINDING_3D), GL_TEXTURE_BINDING_3D},
        {NAME(GL_TEXTURE_BINDING_1D_ARRAY), GL_TEXTURE_BINDING_1D_ARRAY},
        {NAME(GL_TEXTURE_BINDING_2D_ARRAY), GL_TEXTURE_BINDING_2D_ARRAY},
        {NAME(GL_TEXTURE_BINDING_RECTANGLE), GL_TEXTURE_BINDING_RECTANGLE},
        {NAME(GL_TEXTURE_BINDING_CUBE_MAP), GL_TEXTURE_BINDING_CUBE_MAP},
        {NAME(GL_TEXTURE_BINDING_BUFFER), GL_TEXTURE_BINDING_BUFFER},
        {NAME(GL_TEXTURE_BINDING_2D_MULTISAMPLE), GL_TEXTURE_BINDING_2D_MULTISAMPLE},
        {NAME(GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY), GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY},
        {NAME(GL_SAMPLER_BINDING), GL_SAMPLER_BINDING},
    };
    // Up to 64 units times 11 targets, less the one skipped below, which makes at most 703
    // readers.
    const GLint units = std::min(integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 64);
    for (GLint unit = 0; unit < units; ++unit)
        for (const auto& [name, pname] : targets)
        {
            if (unit == 0 && pname == GL_TEXTURE_BINDING_2D)
                continue;
            const auto u = static_cast<GLuint>(unit);
            const GLenum target = pname;
            add(std::string(name) + " on unit " + std::to_string(unit), S::number,
                [u, target] { return onUnit(u, target); });
        }

    // Queries left running.
    const std::pair<const char*, GLenum> queries[] = {
        {NAME(GL_SAMPLES_PASSED), GL_SAMPLES_PASSED},
        {NAME(GL_ANY_SAMPLES_PASSED), GL_ANY_SAMPLES_PASSED},
        {NAME(GL_PRIMITIVES_GENERATED), GL_PRIMITIVES_GENERATED},
        {NAME(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN), GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN},
        {NAME(GL_TIME_ELAPSED), GL_TIME_ELAPSED},
    };
    // One reader per query target, so any query a call leaves running shows as a changed name.
    for (const auto& [name, target] : queries)
    {
        const GLenum t = target;
        add(std::string("query running on ") + name, S::number, [t] { return currentQuery(t); });
    }

    // The current vertex attributes, which no vertex array holds.
    const GLint attributes = std::min(integer(GL_MAX_VERTEX_ATTRIBS), 32);
    // Up to 32 attributes, four floats each.
    for (GLint k = 0; k < attributes; ++k)
    {
        const auto index = static_cast<GLuint>(k);
        add("GL_CURRENT_VERTEX_ATTRIB " + std::to_string(k), S::floating, [index] { return vertexAttribute(index); });
    }

    // The host's debug output: its callback and its group stack.
    add(NAME(GL_DEBUG_CALLBACK_FUNCTION), S::address, [] { return pointer(GL_DEBUG_CALLBACK_FUNCTION); });
    add(NAME(GL_DEBUG_CALLBACK_USER_PARAM), S::address, [] { return pointer(GL_DEBUG_CALLBACK_USER_PARAM); });
    // A debug group that is pushed and not popped shows as a changed depth.
    addInts(NAME(GL_DEBUG_GROUP_STACK_DEPTH), GL_DEBUG_GROUP_STACK_DEPTH, S::number);
    // Returns every reader; workingReaders then drops the ones the driver rejects.
    return r;
}
#undef NAME

// The readers this driver answers without an error, found on the first read.
const std::vector<Reader>& workingReaders()
{
    // Built on the first call, from the context current at that time, and kept for the whole
    // process. Every later snapshot uses the same readers in the same order, which
    // handBackFindings needs in order to pair items.
    static const std::vector<Reader> working = []
    {
        std::vector<Reader> kept;
        // Errors already pending are drained so they are not charged to the first reader.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        for (auto& reader : contextReaders())
        {
            // The values are thrown away; only whether the read raised an error matters.
            reader.read();
            bool answered = true;
            // Drains every error, and any one of them drops the reader.
            while (glGetError() != GL_NO_ERROR)
                answered = false;
            if (answered)
                kept.push_back(std::move(reader));
        }
        return kept;
    }();
    return working;
}

// The print form follows the setter that FFGL's default state uses; setters not listed print as
// numbers.
WholeState::Shown shownFor(const ffgldefault::Item& item)
{
    using ffgldefault::Setter;
    switch (item.setter)
    {
    case Setter::capability:
        return WholeState::Shown::flag;
    case Setter::colourMask:
    case Setter::depthMask:
        return WholeState::Shown::boolean;
    case Setter::activeTexture:
    case Setter::blendEquation:
    case Setter::polygonMode:
    case Setter::frontFace:
        return WholeState::Shown::enumeration;
    case Setter::blendFunction:
        return WholeState::Shown::blendFactor;
    default:
        return WholeState::Shown::number;
    }
}

// Widens GLint values to the doubles that items hold.
Values toValues(const std::vector<GLint>& values)
{
    return Values(values.begin(), values.end());
}

// Items are named "host texture 1 (id)" and so on, counting from 1. A name that is no longer a
// texture gives a single item of -1 in place of the texture's parameters.
void readTexture(std::vector<WholeState::Item>& state, GLuint texture, std::size_t number)
{
    using S = WholeState::Shown;
    const std::string owner = "host texture " + std::to_string(number + 1) + " (" + std::to_string(texture) + ")";
    if (glIsTexture(texture) != GL_TRUE)
    {
        state.push_back({owner, S::number, {-1.0}, {}});
        return;
    }
    // The active unit and unit 0's 2D binding are saved here and restored at the end, in reverse
    // order, because both are compared items.
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    const GLint bound = integer(GL_TEXTURE_BINDING_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::pair<const char*, GLenum> integers[] = {
        {"GL_TEXTURE_MIN_FILTER", GL_TEXTURE_MIN_FILTER},
        {"GL_TEXTURE_MAG_FILTER", GL_TEXTURE_MAG_FILTER},
        {"GL_TEXTURE_WRAP_S", GL_TEXTURE_WRAP_S},
        {"GL_TEXTURE_WRAP_T", GL_TEXTURE_WRAP_T},
        {"GL_TEXTURE_WRAP_R", GL_TEXTURE_WRAP_R},
        {"GL_TEXTURE_BASE_LEVEL", GL_TEXTURE_BASE_LEVEL},
        {"GL_TEXTURE_MAX_LEVEL", GL_TEXTURE_MAX_LEVEL},
        {"GL_TEXTURE_COMPARE_MODE", GL_TEXTURE_COMPARE_MODE},
        {"GL_TEXTURE_COMPARE_FUNC", GL_TEXTURE_COMPARE_FUNC},
        {"GL_TEXTURE_SWIZZLE_R", GL_TEXTURE_SWIZZLE_R},
        {"GL_TEXTURE_SWIZZLE_G", GL_TEXTURE_SWIZZLE_G},
        {"GL_TEXTURE_SWIZZLE_B", GL_TEXTURE_SWIZZLE_B},
        {"GL_TEXTURE_SWIZZLE_A", GL_TEXTURE_SWIZZLE_A},
    };
    for (const auto& [name, pname] : integers)
    {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, pname, &value);
        // Base and max level are counts; the other parameters are enum values.
        const bool counted = pname == GL_TEXTURE_BASE_LEVEL || pname == GL_TEXTURE_MAX_LEVEL;
        state.push_back({owner + "'s " + name, counted ? S::number : S::enumeration, {static_cast<double>(value)}, {}});
    }
    const std::pair<const char*, GLenum> reals[] = {
        {"GL_TEXTURE_MIN_LOD", GL_TEXTURE_MIN_LOD},
        {"GL_TEXTURE_MAX_LOD", GL_TEXTURE_MAX_LOD},
        {"GL_TEXTURE_LOD_BIAS", GL_TEXTURE_LOD_BIAS},
    };
    for (const auto& [name, pname] : reals)
    {
        GLfloat value = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, pname, &value);
        state.push_back({owner + "'s " + name, S::floating, {value}, {}});
    }
    GLfloat border[4] = {};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    state.push_back({owner + "'s GL_TEXTURE_BORDER_COLOR", S::floating, Values(border, border + 4), {}});
    // Only level 0's size and format are read.
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    state.push_back({owner + "'s size", S::number, {static_cast<double>(width), static_cast<double>(height)}, {}});
    state.push_back({owner + "'s internal format", S::enumeration, {static_cast<double>(format)}, {}});
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(active));
}

// Attachments and the read buffer are read through the read binding. The draw buffers are read
// through the draw binding, because GL_DRAW_BUFFERi answers for the bound draw framebuffer. Each
// binding is put back after its reads. A name that is no longer a framebuffer gives a single item
// of -1.
void readFramebuffer(std::vector<WholeState::Item>& state, GLuint framebuffer, std::size_t number)
{
    using S = WholeState::Shown;
    const std::string owner =
        "host framebuffer " + std::to_string(number + 1) + " (" + std::to_string(framebuffer) + ")";
    if (glIsFramebuffer(framebuffer) != GL_TRUE)
    {
        state.push_back({owner, S::number, {-1.0}, {}});
        return;
    }
    // Both bindings are saved first. The read binding is restored after the attachments, and the
    // draw binding after the draw buffers.
    const GLint read = integer(GL_READ_FRAMEBUFFER_BINDING);
    const GLint draw = integer(GL_DRAW_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<std::pair<std::string, GLenum>> attachments = {{"depth attachment", GL_DEPTH_ATTACHMENT},
                                                               {"stencil attachment", GL_STENCIL_ATTACHMENT}};
    const GLint colours = std::min(integer(GL_MAX_COLOR_ATTACHMENTS), 16);
    for (GLint k = 0; k < colours; ++k)
        attachments.emplace_back("colour attachment " + std::to_string(k),
                                 static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + k));
    for (const auto& [name, attachment] : attachments)
    {
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &type);
        GLint object = 0, level = 0;
        // The object name is asked for only when an attachment is present, and the level only for
        // a texture. Otherwise both stay 0, so an empty attachment reads as GL_NONE, 0, 0.
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, attachment,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
        if (type == GL_TEXTURE)
            glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, attachment,
                                                  GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
        state.push_back({owner + "'s " + name + " (type, name, level)",
                         S::number,
                         {static_cast<double>(type), static_cast<double>(object), static_cast<double>(level)},
                         {}});
    }
    // Read while the host's framebuffer is bound to the read target.
    state.push_back({owner + "'s GL_READ_BUFFER", S::enumeration, {static_cast<double>(integer(GL_READ_BUFFER))}, {}});
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    // Bound to the draw target only for the GL_DRAW_BUFFERi queries.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const GLint drawBuffers = std::min(integer(GL_MAX_DRAW_BUFFERS), 16);
    Values targets;
    for (GLint k = 0; k < drawBuffers; ++k)
        targets.push_back(integer(static_cast<GLenum>(GL_DRAW_BUFFER0 + k)));
    state.push_back({owner + "'s GL_DRAW_BUFFERs", S::enumeration, targets, {}});
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}

// %.9g keeps nine significant digits, which is enough to tell any two floats apart. Values that
// differ therefore never print the same.
std::string number(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}
} // namespace

// referenceFramebuffer is set before any reader runs, since stencilReference binds it. It stays 0
// when there is no host framebuffer or when the first one is no longer a framebuffer.
WholeState WholeState::read(const HostObjects& objects)
{
    WholeState s;
    referenceFramebuffer = objects.framebuffers.empty() || glIsFramebuffer(objects.framebuffers.front()) != GL_TRUE
                               ? 0
                               : objects.framebuffers.front();
    // The default-state items come first, then the context readers, the host textures and the host
    // framebuffers. handBackFindings pairs items in this order.
    for (const auto& item : ffgldefault::items)
        s.state.push_back(
            {item.name, shownFor(item), toValues(ffgldefault::read(item)), toValues(ffgldefault::defaults(item))});
    // Each working reader runs again here for current values, and its defaults are copied as they
    // are.
    for (const auto& reader : workingReaders())
        s.state.push_back({reader.name, reader.shown, reader.read(), reader.defaults});
    // k counts host objects from 0, while the item names count from 1.
    for (std::size_t k = 0; k < objects.textures.size(); ++k)
        readTexture(s.state, objects.textures[k], k);
    for (std::size_t k = 0; k < objects.framebuffers.size(); ++k)
        readFramebuffer(s.state, objects.framebuffers[k], k);
    return s;
}

std::string WholeState::shown(Shown how, const std::vector<double>& values)
{
    // More than two equal values collapse into one: four flags of 1 print "on (all 4)". Two values
    // always print in full.
    if (values.size() > 2 && std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; }))
        return shown(how, {values[0]}) + " (all " + std::to_string(values.size()) + ")";
    std::string text;
    for (std::size_t k = 0; k < values.size(); ++k)
    {
        const double v = values[k];
        std::string part;
        switch (how)
        {
        case Shown::flag:
            part = v != 0.0 ? "on" : "off";
            break;
        case Shown::boolean:
            part = v != 0.0 ? "true" : "false";
            break;
        case Shown::enumeration:
            part = GLNames::of(static_cast<GLenum>(v));
            break;
        case Shown::blendFactor:
            part = GLNames::of(static_cast<GLenum>(v), "GL_ZERO");
            break;
        case Shown::address:
        {
            char address[32];
            std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(v));
            // Zero prints as "null"; any other address prints in hex.
            part = v == 0.0 ? "null" : address;
            break;
        }
        default:
            part = number(v);
            break;
        }
        text += (k == 0 ? "" : ", ") + part;
    }
    return text;
}

std::vector<WholeState::Finding> WholeState::handBackFindings(const WholeState& before, const std::string& call,
                                                              bool draws) const
{
    std::vector<Finding> findings;
    // Items are paired by position, up to the length of the shorter snapshot.
    const std::size_t count = std::min(state.size(), before.state.size());
    for (std::size_t k = 0; k < count; ++k)
    {
        const Item& now = state[k];
        const Item& was = before.state[k];
        if (!now.defaults.empty())
        {
            // An item at its default passes. When the call does not draw, an item it left
            // unchanged also passes, so a value the host set off the default is not charged to
            // that call. When the call draws, any value off the default is reported.
            if (now.values == now.defaults || (!draws && now.values == was.values))
                continue;
            // "left blending on", "left blending of draw buffers 1 to 7 on
            // (all 7)", "left the viewport at 0, 0, 64, 48".
            const bool onOff = now.shown == Shown::flag;
            findings.push_back({now.name, call + " left " + now.name + (onOff ? " " : " at ") +
                                              shown(now.shown, now.values) + "; FFGL's default is " +
                                              shown(now.shown, now.defaults)});
        }
        else if (now.values != was.values)
        {
            // Items with no default are reported only when they change, showing both the old and
            // the new values.
            findings.push_back({now.name, call + " changed the host's " + now.name + " from " +
                                              shown(now.shown, was.values) + " to " + shown(now.shown, now.values)});
        }
    }
    return findings;
}
