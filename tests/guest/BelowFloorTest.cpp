// Below the floor the effect promises: on an OpenGL 3.1 context (Mesa held
// to 3.1 by the ctest environment; there is no 3.1 core profile, and Mesa
// gives the plain 3.1 context) instantiation fails, with a log line that
// says why, instead of an instance whose programs fail and whose frames are
// black.
#include "CapturedStderr.h"
#include "GLTest.h"
#include "ModuleTest.h"

#include <string>

namespace
{
class BelowFloor : public GLTest
{
protected:
    ContextRequest contextRequest() const override { return {3, 1, false}; }
};
} // namespace

TEST_F(BelowFloor, InstantiationFailsAndSaysWhy)
{
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    ASSERT_EQ(major * 10 + minor, 31) << "ctest runs this program with MESA_GL_VERSION_OVERRIDE=3.1";

    LoadedModule& module = skeinflyModule();
    ASSERT_TRUE(module.loaded());
    const CapturedStderr log;
    // Every attempt is refused and logged, not only the first.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(module.instantiate(64, 48), nullptr) << "attempt " << attempt;
    const std::string text = log.text();
    const std::string line = "Skeinfly needs OpenGL 3.2 core or later; this context is 3.1";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find(line, text.find(line) + 1), std::string::npos) << "the second refusal: " << text;
    module.callUInt(FF_DEINITIALISE);
}
