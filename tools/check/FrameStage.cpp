/*
 * Stages frames for the checks: it owns a host framebuffer of the given size and one test-picture
 * texture per module input. Before each module call it restores default GL state, the host
 * framebuffer and the chosen viewport, and it compares read-back RGBA pixels against the host
 * clear colour, against black or against another picture. frame and frameWith prepare first;
 * frameAsIs does not, so its caller must call prepare itself. Every module call runs inside the
 * module's error capture, whose errors takeErrors hands back and clears.
 */
#include "FrameStage.h"

#include "FFGLDefaultState.h"
#include "HostileState.h"

#include <algorithm>
#include <cstdlib>

// The viewport starts as the whole stage; records holds each texture's record in input order, and
// framebuffer 0 is left bound once creation ends.
FrameStage::FrameStage(CheckedModule& module, int width, int height)
    : module(module), stageWidth(width), stageHeight(height), viewport{0, 0, width, height}
{
    complete = host.create(width, height, true);
    for (int k = 0; k < module.inputs(); ++k)
    {
        textures.push_back(std::make_unique<InputTexture>());
        textures.back()->create(picture(k, width, height), GL_LINEAR);
        records.push_back(textures.back()->record());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// prepare runs first, so the textures and framebuffer are released only after takeContextBack and
// with the default state restored.
FrameStage::~FrameStage()
{
    prepare();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (auto& texture : textures)
        texture->release();
    host.release();
}

// Coordinates scale with the size, e.g. at 1280 x 720 the square spans 320 to 960 by 180 to 540;
// every input other than 0 gets the bar picture.
TestPicture FrameStage::picture(int input, int width, int height)
{
    // Input 0: a light square on dark blue; input 1: an orange bar on grey.
    if (input == 0)
        return TestPicture(width, height, {20, 30, 90, 255})
            .box(width / 4, height / 4, 3 * width / 4, 3 * height / 4, {230, 230, 210, 255});
    return TestPicture(width, height, {110, 110, 110, 255})
        .box(0, height / 3, width, 2 * height / 3, {250, 140, 20, 255});
}

void FrameStage::prepare() const
{
    takeContextBack();
    ffgldefault::setAll();
    host.bind();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Only stored: it takes effect at the next prepare.
void FrameStage::setViewport(int x, int y, int width, int height)
{
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
}

// Does not prepare, so the module sees whatever state the caller left, and a caller can time or
// count just this call.
FFUInt32 FrameStage::frameAsIs(FFInstanceID instance)
{
    return module.errors().during([&] { return module.module().processFrame(instance, records, host.framebuffer()); });
}

// Lists the host's own GL objects: every input texture's handle and the host framebuffer.
WholeState::HostObjects FrameStage::hostObjects() const
{
    WholeState::HostObjects objects;
    for (const auto& record : records)
        objects.textures.push_back(record.Handle);
    objects.framebuffers.push_back(host.framebuffer());
    return objects;
}

// Clears colour, depth and stencil to the host colour, 1.0 and 0, then sets the clear colour back
// to zero.
void FrameStage::clear() const
{
    prepare();
    glClearColor(hostColour[0] / 255.0f, hostColour[1] / 255.0f, hostColour[2] / 255.0f, hostColour[3] / 255.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

FFUInt32 FrameStage::frame(FFInstanceID instance)
{
    return frame(instance, records);
}

// Takes its inputs explicitly, so a case can pass texture records other than the stage's own.
FFUInt32 FrameStage::frame(FFInstanceID instance, const std::vector<FFGLTextureStruct>& inputs)
{
    prepare();
    return module.errors().during([&] { return module.module().processFrame(instance, inputs, host.framebuffer()); });
}

// Sends FF_PROCESS_OPENGL through callPointer with a record pointer of the caller's choosing,
// instead of one that processFrame builds.
FFUInt32 FrameStage::frameWith(FFInstanceID instance, const ProcessOpenGLStruct* record)
{
    prepare();
    return module.errors().during([&] { return module.module().callPointer(FF_PROCESS_OPENGL, record, instance); });
}

// Reads the whole stage whatever viewport was set; pack alignment 1 packs rows tightly at width
// times 4 bytes, and the default of 4 is restored afterwards.
std::vector<unsigned char> FrameStage::output() const
{
    prepare();
    glViewport(0, 0, stageWidth, stageHeight);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stageWidth) * static_cast<std::size_t>(stageHeight) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, stageWidth, stageHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// True only if every whole pixel equals the host colour; trailing bytes short of a pixel are
// ignored, and an empty vector counts as untouched.
bool FrameStage::untouched(const std::vector<unsigned char>& pixels)
{
    for (std::size_t k = 0; k + 3 < pixels.size(); k += 4)
        if (!std::equal(pixels.begin() + static_cast<std::ptrdiff_t>(k),
                        pixels.begin() + static_cast<std::ptrdiff_t>(k + 4), hostColour))
            return false;
    return true;
}

// Alpha is ignored; a channel below 8 counts as black, e.g. (7, 7, 7, 255) is black and (8, 0, 0,
// 0) is not.
bool FrameStage::black(const std::vector<unsigned char>& pixels)
{
    for (std::size_t k = 0; k + 3 < pixels.size(); k += 4)
        if (pixels[k] >= 8 || pixels[k + 1] >= 8 || pixels[k + 2] >= 8)
            return false;
    return true;
}

// Counts pixels outside the rectangle from x, y of size width by height that differ from the host
// colour; the rows come from the size, e.g. 3,686,400 bytes at width 1280 give 720 rows, and width
// 0 gives none.
std::size_t FrameStage::changedOutside(const std::vector<unsigned char>& pixels, int pictureWidth, int x, int y,
                                       int width, int height)
{
    std::size_t changed = 0;
    const auto columns = static_cast<std::size_t>(pictureWidth);
    const std::size_t rows = columns == 0 ? 0 : pixels.size() / 4 / columns;
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t column = 0; column < columns; ++column)
        {
            const auto px = static_cast<int>(column), py = static_cast<int>(row);
            if (px >= x && px < x + width && py >= y && py < y + height)
                continue;
            const auto* pixel = &pixels[(row * columns + column) * 4];
            changed += std::equal(pixel, pixel + 4, hostColour) ? 0 : 1;
        }
    return changed;
}

std::size_t FrameStage::differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                                  int tolerance)
{
    // Pictures of differing sizes count every pixel of the larger one as differing.
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 4;
    std::size_t count = 0;
    // A pixel counts once when any of its channels differs by more than tolerance; tolerance 0
    // demands an exact match.
    for (std::size_t k = 0; k + 3 < a.size(); k += 4)
        for (std::size_t c = 0; c < 4; ++c)
            if (std::abs(static_cast<int>(a[k + c]) - static_cast<int>(b[k + c])) > tolerance)
            {
                ++count;
                break;
            }
    return count;
}

// Clearing after the copy means each call returns only the errors captured since the previous one.
std::vector<std::string> FrameStage::takeErrors()
{
    std::vector<std::string> errors = module.errors().errors();
    module.errors().clear();
    return errors;
}
