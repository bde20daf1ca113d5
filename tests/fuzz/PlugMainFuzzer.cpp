// libFuzzer target: each input is a sequence of plugMain calls with any
// function code, index, value and record content, across module-level
// calls, the prototype and GL instances on a headless context, frames
// included. Records point at memory the fuzzer owns, or are null; instance
// identifiers are ones the module handed out, or null.
#include "FFGL.h"
#include "HeadlessGLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "TestPicture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// plugMain is called directly with whatever code, value and instance the input chooses; the module
// under test provides it.
extern "C" FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

namespace
{
// Reader turns the fuzz input into values and never fails. Past the end, byte() returns 0, so a
// short input still yields whole numbers, and empty() is what ends the call loop.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool empty() const { return offset >= size; }
    std::uint8_t byte() { return offset < size ? data[offset++] : 0; }
    // Little-endian: the bytes 01 02 03 04 give 0x04030201.
    std::uint32_t u32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return value;
    }
    float f32()
    {
        // A few telling values more often than chance would give them.
        const std::uint8_t pick = byte();
        // Picks 0–7 return fixed values. Picks 8–11 return a fraction from 0 to 1 in thousandths;
        // for example, bits 1500 gives 1500 % 1001 = 499, which is 0.499. Picks 12–15 pass the
        // four bytes through floatFromBits.
        switch (pick % 16)
        {
        case 0:
            return NAN;
        case 1:
            return INFINITY;
        case 2:
            return -INFINITY;
        case 3:
            return 0.5f;
        case 4:
            return 1e30f;
        case 5:
            return -1.0f;
        case 6:
            return 0.0f;
        case 7:
            return 1.0f;
        default:
        {
            const std::uint32_t bits = u32();
            return pick % 16 < 12 ? static_cast<float>(bits % 1001u) / 1000.0f : floatFromBits(bits);
        }
        }
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
};

struct GLResources
{
    HeadlessGLContext context;
    HostFramebuffer host;
    InputTexture input;
    bool ready = false;

    // If no context can be made, ready stays false and neither the framebuffer nor the texture is
    // created. GL codes are still sent without them.
    GLResources()
    {
        if (!context.create())
        {
            std::fprintf(stderr, "fuzzer: no GL context (%s); GL codes run without one\n", context.error().c_str());
            return;
        }
        host.create(64, 64);

        // Rings and a diagonal band: outlines of several kinds.
        TestPicture picture(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // d is the squared distance from the centre (32,32). A pixel is on where d/60 is
                // even. For example, (32,32) gives d = 0, which is on, and (40,32) gives d = 64
                // and 64/60 = 1, which is off unless it lies within 3 of the diagonal. Alpha is
                // x*4, at most 252, so it fits a byte.
                const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
                const auto on = static_cast<unsigned char>((d / 60) % 2 == 0 || std::abs(x - y) < 3 ? 255 : 0);
                picture.set(x, y, {on, on, on, static_cast<unsigned char>(x * 4)});
            }
        input.create(picture, GL_NEAREST);
        ready = true;
    }
};

GLResources& gl()
{
    // A function-local static: the context and its objects are made on the first input only and
    // shared by every later input.
    static GLResources resources;
    return resources;
}

FFMixed number(std::uint32_t value)
{
    FFMixed m;
    // Clearing PointerValue first zeroes the whole union, so a pointer-sized read sees no stray
    // bytes beside the 32-bit value.
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}

FFMixed pointer(void* p)
{
    FFMixed m;
    m.PointerValue = p;
    return m;
}

// Every record a code may take, all owned here.
union Records
{
    FFGLViewportStruct viewport;
    SetParameterStruct setParameter;
    GetParameterElementNameStruct element;
    SetParameterElementValueStruct setElement;
    SetBeatinfoStruct beat;
    SetHostinfoStruct host;
    GetRangeStruct range;
    GetThumbnailStruct thumbnail;
    GetParameterTextStruct text;
    GetFileExtensionStruct extension;
    GetParamEventsStruct events;
    double time;
    std::uint8_t bytes[64];
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GLResources& resources = gl();
    Reader in(data, size);
    std::vector<FFInstanceID> instances;
    ParamEventStruct eventSlots[4] = {};
    char hostName[8] = "fuzzer";
    char textBuffer[24] = {};
    // A thumbnail drawn at up to 16 x 16.
    FFUInt32 thumbnailWords[16 * 16] = {};

    // Each input makes at most 64 calls.
    for (int call = 0; call < 64 && !in.empty(); ++call)
    {
        const std::uint8_t op = in.byte();
        // Bytes below 240 pick a code from 0 to 51 (for example, 100 gives 48). Bytes 240 and
        // above read a full 32-bit code, so unknown codes are sent too.
        const FFUInt32 code = op < 240 ? op % 52u : in.u32();
        const std::uint8_t selector = in.byte();
        FFInstanceID instance = nullptr;
        // One selector value in four gives a null instance. Otherwise it indexes the live
        // instances.
        if (!instances.empty() && selector % 4 != 0)
            instance = instances[selector % instances.size()];
        // Uses the same selector byte, so the 16 highest values also send a null record.
        const bool nullRecord = selector >= 240;

        Records records;
        // Fields a case leaves unset, such as a thumbnail record when its coin comes up 0, reach
        // the module as zeros.
        std::memset(&records, 0, sizeof records);
        // Codes without a record get a small number from 0 to 39.
        FFMixed input = number(in.u32() % 40u);

        switch (code)
        {
        case FF_INSTANTIATE_GL:
        case FF_RESIZE:
            // Width and height run from 0 to 1024; the origin is unbounded.
            records.viewport = {in.u32(), in.u32(), in.u32() % 1025u, in.u32() % 1025u};
            input = pointer(nullRecord ? nullptr : &records.viewport);
            break;
        case FF_SET_PARAMETER:
            records.setParameter.ParameterNumber = in.u32() % 40u;
            records.setParameter.NewParameterValue = ffMixedFromFloat(in.f32());
            input = pointer(nullRecord ? nullptr : &records.setParameter);
            break;
        case FF_GET_PARAMETER_ELEMENT_NAME:
        case FF_GET_PARAMETER_ELEMENT_VALUE:
        case FF_GET_FILE_PARAMETER_EXTENSION:
            records.element = {in.u32() % 40u, in.u32() % 12u};
            input = pointer(nullRecord ? nullptr : &records.element);
            break;
        case FF_SET_PARAMETER_ELEMENT_VALUE:
            records.setElement = {in.u32() % 40u, in.u32() % 12u, in.f32()};
            input = pointer(nullRecord ? nullptr : &records.setElement);
            break;
        case FF_SET_BEATINFO:
            records.beat = {in.f32(), in.f32()};
            input = pointer(nullRecord ? nullptr : &records.beat);
            break;
        case FF_SET_HOSTINFO:
            records.host = {in.byte() % 2 ? hostName : nullptr, in.byte() % 2 ? hostName : nullptr};
            input = pointer(nullRecord ? nullptr : &records.host);
            break;
        case FF_GET_RANGE:
            records.range.parameterNumber = in.u32() % 40u;
            input = pointer(nullRecord ? nullptr : &records.range);
            break;
        case FF_GET_THUMBNAIL:
            if (in.byte() % 2 != 0)
                records.thumbnail = {in.u32() % 17u, in.u32() % 17u, thumbnailWords};
            input = pointer(nullRecord ? nullptr : &records.thumbnail);
            break;
        case FF_GET_PARAMETER_GROUP:
        case FF_GET_PARAMETER_DISPLAY_NAME:
            records.text = {
                in.u32() % 40u,
                {in.byte() % 8 == 0 ? nullptr : textBuffer, in.u32() % static_cast<FFUInt32>(sizeof textBuffer + 1)}};
            input = pointer(nullRecord ? nullptr : &records.text);
            break;
        case FF_GET_PARAMETER_EVENTS:
            // The count runs from 0 to 4, at most the four slots.
            records.events = {in.u32() % 5u, in.byte() % 2 ? eventSlots : nullptr};
            input = pointer(nullRecord ? nullptr : &records.events);
            break;
        case FF_SET_TIME:
            records.time = static_cast<double>(in.f32());
            input = pointer(nullRecord ? nullptr : &records.time);
            break;
        default:
            break;
        }

        // The frame record points at locals that live only in this block, so this code is sent
        // here. It skips the instance bookkeeping below.
        if (code == FF_PROCESS_OPENGL)
        {
            FFGLTextureStruct texture{in.u32() % 129u, in.u32() % 129u, in.u32() % 129u, in.u32() % 129u,
                                      resources.input.record().Handle};
            if (in.byte() % 8 == 0)
                texture.Handle = 0;
            // The second slot is always the texture, so the input count (0 to 2) can reach past a
            // null first slot.
            FFGLTextureStruct* textures[2] = {in.byte() % 8 == 0 ? nullptr : &texture, &texture};
            ProcessOpenGLStruct frame{in.u32() % 3u, in.byte() % 8 == 0 ? nullptr : textures,
                                      resources.host.framebuffer()};
            if (resources.ready)
                glBindFramebuffer(GL_FRAMEBUFFER, resources.host.framebuffer());
            plugMain(code, pointer(nullRecord ? nullptr : &frame), instance);
            continue;
        }

        // Instantiation always runs on the prototype, so its instance is null.
        const FFMixed answer = plugMain(code, input, code == FF_INSTANTIATE_GL ? nullptr : instance);
        // An answer counts as an instance only when it is neither FF_FAIL nor a null pointer.
        if (code == FF_INSTANTIATE_GL && answer.UIntValue != FF_FAIL && answer.PointerValue != nullptr)
        {
            // At most four instances stay alive; a fifth is torn down at once.
            if (instances.size() < 4)
                instances.push_back(answer.PointerValue);
            else
                plugMain(FF_DEINSTANTIATE_GL, number(0), answer.PointerValue);
        }
        if (code == FF_DEINSTANTIATE_GL && instance != nullptr)
            instances.erase(std::find(instances.begin(), instances.end(), instance));
    }

    // Every surviving instance is released and the module deinitialised, so the next input starts
    // from nothing.
    for (FFInstanceID instance : instances)
        plugMain(FF_DEINSTANTIATE_GL, number(0), instance);
    plugMain(FF_DEINITIALISE, number(0), nullptr);
    return 0;
}
