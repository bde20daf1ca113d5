#include "GLWaitCounter.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// What is known of a pack buffer's newest contents: written by a read with
// no fence behind it yet, fenced by a fence not yet seen signalled, or landed.
struct PackBuffer
{
    GLsync fence = nullptr;
    bool landed = false;
};

// libepoxy's dispatch pointer and the driver's own entry point of one call.
template <typename Proc> struct Entry
{
    Proc* pointer;
    Proc saved = nullptr;
    Proc real = nullptr;
};

struct Counter
{
    GLWaitCounter::Counts counts;
    std::unordered_map<GLuint, PackBuffer> packBuffers;
    std::unordered_set<GLsync> liveFences;
    // Puts each swapped pointer back, in the order they were swapped.
    std::vector<std::function<void()>> restores;

    Entry<PFNGLREADPIXELSPROC> readPixels{&epoxy_glReadPixels};
    Entry<PFNGLREADNPIXELSPROC> readnPixels{&epoxy_glReadnPixels};
    Entry<PFNGLGETTEXIMAGEPROC> getTexImage{&epoxy_glGetTexImage};
    Entry<PFNGLGETTEXTUREIMAGEPROC> getTextureImage{&epoxy_glGetTextureImage};
    Entry<PFNGLFINISHPROC> finish{&epoxy_glFinish};
    Entry<PFNGLFENCESYNCPROC> fenceSync{&epoxy_glFenceSync};
    Entry<PFNGLDELETESYNCPROC> deleteSync{&epoxy_glDeleteSync};
    Entry<PFNGLCLIENTWAITSYNCPROC> clientWaitSync{&epoxy_glClientWaitSync};
    Entry<PFNGLGETSYNCIVPROC> getSynciv{&epoxy_glGetSynciv};
    Entry<PFNGLMAPBUFFERPROC> mapBuffer{&epoxy_glMapBuffer};
    Entry<PFNGLMAPBUFFERRANGEPROC> mapBufferRange{&epoxy_glMapBufferRange};
    Entry<PFNGLGETBUFFERSUBDATAPROC> getBufferSubData{&epoxy_glGetBufferSubData};
};

Counter* active = nullptr;

GLuint boundPackBuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &name);
    return static_cast<GLuint>(name);
}

// A pixel read: into client memory it waits; into a pack buffer it is
// queued, and the buffer's contents are new.
void pixelRead()
{
    const GLuint buffer = boundPackBuffer();
    if (buffer == 0)
        ++active->counts.clientReads;
    else
        active->packBuffers[buffer] = PackBuffer{};
}

void sawSignalled(GLsync fence)
{
    for (auto& [name, buffer] : active->packBuffers)
        if (buffer.fence == fence)
            buffer.landed = true;
}

// Reading a pack buffer's contents before its read has been seen to land
// makes the driver finish that read first.
void packBufferRead(GLenum target)
{
    if (target != GL_PIXEL_PACK_BUFFER)
        return;
    const auto found = active->packBuffers.find(boundPackBuffer());
    if (found != active->packBuffers.end() && !found->second.landed)
        ++active->counts.earlyMaps;
}

void EPOXY_CALLSPEC countedReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels)
{
    pixelRead();
    active->readPixels.real(x, y, w, h, format, type, pixels);
}

void EPOXY_CALLSPEC countedReadnPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLsizei size,
                                       void* pixels)
{
    pixelRead();
    active->readnPixels.real(x, y, w, h, format, type, size, pixels);
}

void EPOXY_CALLSPEC countedGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels)
{
    pixelRead();
    active->getTexImage.real(target, level, format, type, pixels);
}

void EPOXY_CALLSPEC countedGetTextureImage(GLuint texture, GLint level, GLenum format, GLenum type, GLsizei size,
                                           void* pixels)
{
    pixelRead();
    active->getTextureImage.real(texture, level, format, type, size, pixels);
}

void EPOXY_CALLSPEC countedFinish()
{
    ++active->counts.finishes;
    active->finish.real();
}

GLsync EPOXY_CALLSPEC countedFenceSync(GLenum condition, GLbitfield flags)
{
    const GLsync fence = active->fenceSync.real(condition, flags);
    if (fence == nullptr)
        return fence;
    active->liveFences.insert(fence);
    for (auto& [name, buffer] : active->packBuffers)
        if (buffer.fence == nullptr && !buffer.landed)
            buffer.fence = fence;
    return fence;
}

void EPOXY_CALLSPEC countedDeleteSync(GLsync fence)
{
    active->liveFences.erase(fence);
    // A deleted fence's address may be handed out again: what it covered
    // counts as unfenced from now on.
    for (auto& [name, buffer] : active->packBuffers)
        if (buffer.fence == fence && !buffer.landed)
            buffer.fence = nullptr;
    active->deleteSync.real(fence);
}

GLenum EPOXY_CALLSPEC countedClientWaitSync(GLsync fence, GLbitfield flags, GLuint64 timeout)
{
    if (timeout > 0)
        ++active->counts.timedWaits;
    const GLenum result = active->clientWaitSync.real(fence, flags, timeout);
    if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED)
        sawSignalled(fence);
    return result;
}

void EPOXY_CALLSPEC countedGetSynciv(GLsync fence, GLenum pname, GLsizei count, GLsizei* length, GLint* values)
{
    active->getSynciv.real(fence, pname, count, length, values);
    if (pname == GL_SYNC_STATUS && count > 0 && values != nullptr && values[0] == GL_SIGNALED)
        sawSignalled(fence);
}

void* EPOXY_CALLSPEC countedMapBuffer(GLenum target, GLenum access)
{
    packBufferRead(target);
    return active->mapBuffer.real(target, access);
}

void* EPOXY_CALLSPEC countedMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    packBufferRead(target);
    return active->mapBufferRange.real(target, offset, length, access);
}

void EPOXY_CALLSPEC countedGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data)
{
    packBufferRead(target);
    active->getBufferSubData.real(target, offset, size, data);
}

// libepoxy's pointers start at resolvers that overwrite the pointer on their
// first call, which would drop the counting entry; the driver's own entry
// point is called instead.
template <typename Proc> void install(Entry<Proc>& entry, const char* name, Proc counted)
{
    entry.saved = *entry.pointer;
    entry.real = reinterpret_cast<Proc>(eglGetProcAddress(name));
    if (entry.real == nullptr)
    {
        std::fprintf(stderr, "GLWaitCounter: the driver has no %s\n", name);
        std::abort();
    }
    *entry.pointer = counted;
    active->restores.emplace_back([&entry] { *entry.pointer = entry.saved; });
}
} // namespace

GLWaitCounter::GLWaitCounter()
{
    assert(active == nullptr);
    active = new Counter;
    install(active->readPixels, "glReadPixels", &countedReadPixels);
    install(active->readnPixels, "glReadnPixels", &countedReadnPixels);
    install(active->getTexImage, "glGetTexImage", &countedGetTexImage);
    install(active->getTextureImage, "glGetTextureImage", &countedGetTextureImage);
    install(active->finish, "glFinish", &countedFinish);
    install(active->fenceSync, "glFenceSync", &countedFenceSync);
    install(active->deleteSync, "glDeleteSync", &countedDeleteSync);
    install(active->clientWaitSync, "glClientWaitSync", &countedClientWaitSync);
    install(active->getSynciv, "glGetSynciv", &countedGetSynciv);
    install(active->mapBuffer, "glMapBuffer", &countedMapBuffer);
    install(active->mapBufferRange, "glMapBufferRange", &countedMapBufferRange);
    install(active->getBufferSubData, "glGetBufferSubData", &countedGetBufferSubData);
}

GLWaitCounter::~GLWaitCounter()
{
    for (const auto& restore : active->restores)
        restore();
    delete active;
    active = nullptr;
}

GLWaitCounter::Counts GLWaitCounter::counts() const
{
    return active->counts;
}

void GLWaitCounter::reset()
{
    active->counts = {};
}

std::size_t GLWaitCounter::liveFences() const
{
    return active->liveFences.size();
}
