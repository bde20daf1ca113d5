// The inputs real hosts hand a plug-in besides a texture of the viewport's
// size: the checker's inputs row tries each, and the host-behaviour tests
// of Skeinfly fly the swarm over the same ones. A habit makes the frame's
// input records from the stage's good ones; what it makes lives until the
// habit's release.
#pragma once

#include "FFGL.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

struct InputHabit
{
    // A few words for the report.
    std::string what;
    // The inputs of the frame record.
    std::vector<FFGLTextureStruct> inputs;
    // A null list, or a null entry where an input should be.
    bool nullList = false;
    int nullEntry = -1;
};

class InputHabits
{
public:
    // Broken inputs made from a plug-in's good ones (one per input it
    // takes): null records, a null list, none at all, too few, zero sizes,
    // texture 0, a deleted name, a hardware size below the picture or 0. A
    // careful plug-in may refuse these frames; it must neither crash nor
    // raise a GL error. Makes deleted texture names (context current).
    static std::vector<InputHabit> broken(const std::vector<FFGLTextureStruct>& good);
    // Their names alone, in the same order; makes no GL object.
    static std::vector<std::string> names(const std::vector<FFGLTextureStruct>& good);
    // The records of a frame with a habit's inputs; pointers into the habit.
    struct Record
    {
        std::vector<FFGLTextureStruct> textures;
        std::vector<FFGLTextureStruct*> pointers;
        ProcessOpenGLStruct frame{};
    };
    static void fill(InputHabit& habit, FFUInt32 hostFramebuffer, Record& record);

private:
    static std::vector<InputHabit> make(const std::vector<FFGLTextureStruct>& good, bool withDeletedName);
};
