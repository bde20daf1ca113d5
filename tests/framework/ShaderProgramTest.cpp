/*
 * Tests ShaderProgram's build, compileStage and link, how each reports failure through the debug
 * log, and its map from uniform names to locations. SetUp routes every log message into messages,
 * so each test can count and check the text of the reports. TearDown removes the observer before
 * releasing the program.
 */
#include "ShaderProgram.h"
#include "DebugLog.h"
#include "GLTest.h"

#include <string>
#include <vector>

namespace
{
const char* const vertexText = R"(#version 330 core
layout(location = 0) in vec3 position;
out vec2 coordinate;
void main() { coordinate = position.xy; gl_Position = vec4(position, 1.0); }
)";

const char* const fragmentText = R"(#version 330 core
in vec2 coordinate;
out vec4 colour;
uniform float level;
void main() { colour = vec4(level, coordinate, 1.0); }
)";

// Calls a function that no stage defines: compiles, does not link.
const char* const unmatchedFragmentText = R"(#version 330 core
out vec4 colour;
vec4 nowhere();
void main() { colour = nowhere(); }
)";

class ShaderProgramTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Collects every log message for the current test.
        setDebugLogObserver([this](const std::string& message) { messages.push_back(message); });
    }
    void TearDown() override
    {
        // Removed first so the callback that holds this does not outlive the fixture.
        setDebugLogObserver({});
        program.release();
        GLTest::TearDown();
    }

    ShaderProgram program;
    std::vector<std::string> messages;
};
} // namespace

TEST_F(ShaderProgramTest, BuildsAndSetsUniformsByName)
{
    ASSERT_TRUE(program.build(vertexText, fragmentText));
    ASSERT_NE(program.name(), 0u);
    EXPECT_TRUE(messages.empty());

    glUseProgram(program.handle());
    program.setFloat("level", 0.25f);
    program.setFloat("unused", 1.0f); // not an active uniform: ignored, not reported
    GLfloat level = 0.0f;
    glGetUniformfv(program.name(), program.uniformLocation("level"), &level);
    glUseProgram(0);
    EXPECT_EQ(level, 0.25f);
    EXPECT_EQ(program.uniformLocation("unused"), -1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ShaderProgramTest, BuildWithAnEmptyTextMakesNoProgramAndSaysNothing)
{
    // An empty text fails without creating a program or logging anything.
    EXPECT_FALSE(program.build("", fragmentText));
    EXPECT_FALSE(program.build(vertexText, ""));
    EXPECT_EQ(program.name(), 0u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ShaderProgramTest, CompileErrorIsLoggedWithTheVertexPrefixWhateverTheStage)
{
    EXPECT_FALSE(program.build(vertexText, "#version 330 core\nvoid main() { this is not glsl }\n"));
    EXPECT_EQ(program.name(), 0u) << "a failed build deletes the program";
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 tests whether the message starts with the prefix.
    EXPECT_EQ(messages[0].rfind("Vertex Shader error: ", 0), 0u) << messages[0];
    EXPECT_GT(messages[0].size(), std::string("Vertex Shader error: ").size()) << "GL's log follows";

    messages.clear();
    // A failing geometry stage is logged under the same vertex prefix.
    EXPECT_FALSE(program.compileStage("#version 330 core\nlayout(points) in; oops", GL_GEOMETRY_SHADER));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Vertex Shader error: ", 0), 0u);
    EXPECT_EQ(program.name(), 0u) << "a failed stage creates no program";
}

TEST_F(ShaderProgramTest, LinkFailureDropsTheProgramInBuildButKeepsItInLink)
{
    EXPECT_FALSE(program.build(vertexText, unmatchedFragmentText));
    EXPECT_EQ(program.name(), 0u);
    ASSERT_EQ(messages.size(), 1u);
    // A link failure is logged under the fragment prefix.
    EXPECT_EQ(messages[0].rfind("Fragment Shader error: ", 0), 0u) << messages[0];

    messages.clear();
    ASSERT_TRUE(program.compileStage(vertexText, GL_VERTEX_SHADER));
    ASSERT_TRUE(program.compileStage(unmatchedFragmentText, GL_FRAGMENT_SHADER));
    EXPECT_FALSE(program.link());
    // Unlike build, link alone keeps the program after a failure.
    EXPECT_NE(program.name(), 0u) << "link alone keeps the program";
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ShaderProgramTest, LongLinkLogIsCutTo1022Characters)
{
    // Varyings whose types differ between the stages: one link error each.
    std::string vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0);\n";
    std::string vertexDeclarations = "#version 330 core\n";
    std::string fragment = "#version 330 core\nout vec4 colour;\n";
    std::string sum = "vec4(0.0)";
    for (int i = 0; i < 60; ++i)
    {
        const std::string name = "mismatchedVaryingWithAFairlyLongName" + std::to_string(i);
        vertexDeclarations += "out vec3 " + name + ";\n";
        vertex += name + " = vec3(0.0);\n";
        fragment += "in vec4 " + name + ";\n";
        sum += " + " + name;
    }
    // Moves the declarations ahead of main by replacing the body's own version line.
    vertex = vertexDeclarations + vertex.substr(std::string("#version 330 core\n").size()) + "}\n";
    fragment += "void main() { colour = " + sum + "; }\n";
    ASSERT_TRUE(program.compileStage(vertex.c_str(), GL_VERTEX_SHADER));
    ASSERT_TRUE(program.compileStage(fragment.c_str(), GL_FRAGMENT_SHADER));
    GLint fullLength = 0;
    EXPECT_FALSE(program.link());
    glGetProgramiv(program.name(), GL_INFO_LOG_LENGTH, &fullLength);
    // Unless the full log exceeds 1024 characters, the cut cannot show.
    ASSERT_GT(fullLength, 1024) << "the driver's log is too short to show the cut";
    ASSERT_EQ(messages.size(), 1u);
    // The message is the prefix followed by exactly 1022 characters of the log.
    EXPECT_EQ(messages[0].size(), std::string("Fragment Shader error: ").size() + 1022);
}

TEST_F(ShaderProgramTest, HandleCreatesOnceAndReleaseIsHarmlessTwice)
{
    // handle creates the program on its first call and returns the same name on later calls.
    const GLuint first = program.handle();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(program.handle(), first);
    program.release();
    EXPECT_EQ(program.name(), 0u);
    EXPECT_FALSE(glIsProgram(first));
    program.release();
    EXPECT_EQ(program.name(), 0u);
}

TEST_F(ShaderProgramTest, CompiledStagesLiveOnlyInsideTheProgram)
{
    ASSERT_TRUE(program.build(vertexText, fragmentText));
    GLint attached = 0;
    glGetProgramiv(program.name(), GL_ATTACHED_SHADERS, &attached);
    ASSERT_EQ(attached, 2);
    GLuint shaders[2] = {};
    glGetAttachedShaders(program.name(), 2, nullptr, shaders);
    GLint flagged = GL_FALSE;
    glGetShaderiv(shaders[0], GL_DELETE_STATUS, &flagged);
    // An attached shader flagged for deletion is freed with its program, as the two checks after
    // release show.
    EXPECT_EQ(flagged, GL_TRUE);
    program.release();
    EXPECT_FALSE(glIsShader(shaders[0]));
    EXPECT_FALSE(glIsShader(shaders[1]));
}

TEST_F(ShaderProgramTest, UniformNamesResolveAtEachLinkAndWritesGoBySlot)
{
    // A name used twice shares its location; "" and a name the texts lack
    // resolve to none.
    program.setUniformNames({"level", "", "unused", "level"});
    EXPECT_FALSE(program.uniforms().resolved()) << "nothing is resolved before a link";
    ASSERT_TRUE(program.build(vertexText, fragmentText));
    const UniformMap& uniforms = program.uniforms();
    ASSERT_TRUE(uniforms.resolved());
    const GLint level = glGetUniformLocation(program.name(), "level");
    ASSERT_NE(level, UniformMap::none);
    EXPECT_EQ(uniforms.location(0), level);
    EXPECT_EQ(uniforms.location(1), UniformMap::none);
    EXPECT_EQ(uniforms.location(2), UniformMap::none);
    EXPECT_EQ(uniforms.location(3), level);
    // Asking for slot 4, past the four names, gives none.
    EXPECT_EQ(uniforms.location(4), UniformMap::none) << "a slot beyond the names";

    glUseProgram(program.name());
    uniforms.setFloat(3, 0.75f);
    GLfloat value = 0.0f;
    glGetUniformfv(program.name(), level, &value);
    EXPECT_EQ(value, 0.75f);
    // With no program current any uniform write, even at -1, is an error:
    // a write to none is not sent at all.
    glUseProgram(0);
    // Clears earlier errors so that only the writes below are checked.
    drainErrors();
    uniforms.setFloat(2, 1.0f);
    uniforms.setVec2(1, 1.0f, 2.0f);
    EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR));

    // The names outlive the program; the locations do not.
    program.release();
    // Release unresolves the map but keeps the names for the next link.
    EXPECT_FALSE(uniforms.resolved());
    EXPECT_EQ(uniforms.location(0), UniformMap::none);
    ASSERT_TRUE(program.build(vertexText, fragmentText));
    EXPECT_EQ(uniforms.location(0), glGetUniformLocation(program.name(), "level"));
}

TEST_F(ShaderProgramTest, AFailedLinkLeavesEveryUniformAtNone)
{
    program.setUniformNames({"level"});
    ASSERT_TRUE(program.compileStage(vertexText, GL_VERTEX_SHADER));
    ASSERT_TRUE(program.compileStage(unmatchedFragmentText, GL_FRAGMENT_SHADER));
    EXPECT_FALSE(program.link());
    EXPECT_FALSE(program.uniforms().resolved());
    // A failed link resolves nothing, so every slot reads none.
    EXPECT_EQ(program.uniforms().location(0), UniformMap::none);
}
