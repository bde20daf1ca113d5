// Heap use of whole frames through plugMain. This program defines the
// global operator new and delete, and the loaded module takes them from the
// process as it takes libstdc++'s, so every allocation of the module's C++
// code passes through the counters below. (The GL driver's own malloc calls
// are not counted: they are not the plug-in's; neither are the allocations
// of the driver's threads.)
#include "EffectInstance.h"
#include "GLTest.h"
#include "HostedModule.h"
#include "Scenes.h"

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace
{
// Only the host's thread counts: llvmpipe's own threads allocate (its
// shader compiler is C++) while they rasterise, at times of their choosing.
thread_local bool counting = false;
long allocations = 0;
// Bytes allocated less bytes freed while counting.
long liveBytes = 0;

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t))
    {
        if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0)
            p = nullptr;
    }
    else
        p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    if (counting)
    {
        ++allocations;
        liveBytes += static_cast<long>(malloc_usable_size(p));
    }
    return p;
}

void release(void* p) noexcept
{
    if (p == nullptr)
        return;
    if (counting)
        liveBytes -= static_cast<long>(malloc_usable_size(p));
    std::free(p);
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}

namespace
{
constexpr int width = 640;
constexpr int height = 360;
constexpr FFUInt32 numParticlesParam = 5;
constexpr FFUInt32 updateParam = 10;

class FrameAllocationTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        std::string error;
        ASSERT_TRUE(module.open(SKEINFLY_MODULE_PATH, error)) << error;
        effect = std::make_unique<EffectInstance>(module, "FrameAllocationTest", "1");
        const cv::Size size(width, height);
        ASSERT_EQ(effect->start(size, size, false, error, GL_NEAREST), EffectInstance::Start::ok) << error;
        effect->upload(scenes::busyPicture(width, height).data);
    }

    void TearDown() override
    {
        if (context().valid())
        {
            effect.reset();
            module.close();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        GLTest::TearDown();
    }

    // Runs one frame (code 17) with the counters on.
    void countedFrame()
    {
        counting = true;
        const FFUInt32 result = effect->processFrame();
        counting = false;
        ASSERT_EQ(result, FF_SUCCESS);
    }

    HostedModule module;
    std::unique_ptr<EffectInstance> effect;
};
} // namespace

TEST_F(FrameAllocationTest, FramesWithoutACaptureAllocateNothing)
{
    // The first frame captures; the counters must see that it allocates,
    // or they would not be seeing the module at all.
    allocations = 0;
    countedFrame();
    EXPECT_GT(allocations, 0) << "the counters do not see the module's allocations";

    for (float numParticles : {0.25f, 1.0f, 0.0f})
    {
        effect->setParameter(numParticlesParam, numParticles);
        allocations = 0;
        for (int frame = 0; frame < 20; ++frame)
            countedFrame();
        EXPECT_EQ(allocations, 0) << "Num particles " << numParticles;
    }
}

TEST_F(FrameAllocationTest, RepeatedCapturesOfTheSamePictureDoNotGrowMemory)
{
    effect->setParameter(updateParam, 1.0f);
    countedFrame();
    liveBytes = 0;
    countedFrame();
    // What one capture allocates and frees again: its contours and paths.
    const long perCapture = allocations;
    liveBytes = 0;
    for (int frame = 0; frame < 40; ++frame)
        countedFrame();
    // Each capture replaces the last one's contours and paths. A few dozen
    // bytes may come and go with the GL driver's bookkeeping when the
    // machine is busy; a leak of the capture would hold far more.
    EXPECT_GT(perCapture, 0);
    EXPECT_LE(liveBytes, 256) << "bytes held after 40 more captures";
}
