// One host's stage on the row's context: the framebuffer it draws a plug-in
// into (with a depth-stencil buffer, as a VJ host's render target has) and
// an input texture for each input the plug-in takes, each a different
// picture that is not black. Every call goes out from a plain host's state
// (prepare), so that what one call leaves behind is judged once, by the
// frames row, and never spoils another row's frames.
#pragma once

#include "CheckedModule.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "RowJournal.h"
#include "TestPicture.h"
#include "WholeState.h"

#include <memory>
#include <string>
#include <vector>

class FrameStage
{
public:
    FrameStage(CheckedModule& module, int width, int height);
    ~FrameStage();
    FrameStage(const FrameStage&) = delete;
    FrameStage& operator=(const FrameStage&) = delete;

    // False when the framebuffer could not be made.
    bool ready() const { return complete; }
    int width() const { return stageWidth; }
    int height() const { return stageHeight; }

    // The picture of input k at a size (the stage's inputs are made from it).
    static TestPicture picture(int input, int width, int height);

    // FFGL's default state, everything else at GL's initial values, nothing
    // of the host's bound but its framebuffer, with the viewport at its size
    // (or the one set).
    void prepare() const;
    // A viewport inside the framebuffer, as a host that draws a layer into
    // part of a larger target sets it.
    void setViewport(int x, int y, int width, int height);
    // The framebuffer filled with the host's colour, which no plug-in
    // draws, so that a frame that draws nothing shows.
    void clear() const;
    static constexpr unsigned char hostColour[4] = {13, 242, 101, 77};

    // Code 17 as a host sends it, prepared, with the stage's inputs (or the
    // given ones); the GL errors it raises are kept.
    FFUInt32 frame(FFInstanceID instance);
    FFUInt32 frame(FFInstanceID instance, const std::vector<FFGLTextureStruct>& inputs);
    // Code 17 with a frame record made by the caller (the inputs row's).
    FFUInt32 frameWith(FFInstanceID instance, const ProcessOpenGLStruct* record);
    // Code 17 from the state the context is in, unprepared.
    FFUInt32 frameAsIs(FFInstanceID instance);

    // A call judged by the whole state before and after it and the GL errors
    // it raises, each finding written to the journal; answers what the call
    // answers. draws: the call may draw (code 17, 18), and so must hand back
    // FFGL's default state.
    template <typename Call>
    auto judged(RowJournal& journal, const std::string& call, bool draws, Call run) -> decltype(run())
    {
        std::vector<WholeState::Finding> findings;
        const auto answer = judged(findings, call, draws, hostObjects(), run);
        for (const auto& finding : findings)
            journal.fail(finding.text);
        return answer;
    }
    // The same with the findings kept (a GL error's item is the error), and
    // more host objects whose state counts.
    template <typename Call>
    auto judged(std::vector<WholeState::Finding>& findings, const std::string& call, bool draws,
                const WholeState::HostObjects& objects, Call run) -> decltype(run())
    {
        const WholeState before = WholeState::read(objects);
        const auto answer = module.errors().during(run);
        const WholeState after = WholeState::read(objects);
        for (auto& finding : after.handBackFindings(before, call, draws))
            findings.push_back(std::move(finding));
        for (const auto& error : takeErrors())
            findings.push_back({error, call + " raised " + error});
        return answer;
    }

    // The host's textures and framebuffer, whose state is the host's.
    WholeState::HostObjects hostObjects() const;
    // The framebuffer's RGBA8 pixels, bottom row first, tightly packed.
    std::vector<unsigned char> output() const;
    // Whether a picture is the host's colour throughout, or black
    // throughout (every colour channel below 8).
    static bool untouched(const std::vector<unsigned char>& pixels);
    static bool black(const std::vector<unsigned char>& pixels);
    // Pixels of a picture pictureWidth wide that are no longer the host's
    // colour outside the area at x, y of width x height.
    static std::size_t changedOutside(const std::vector<unsigned char>& pixels, int pictureWidth, int x, int y,
                                      int width, int height);
    // Pixels that differ by more than tolerance levels in a channel.
    static std::size_t differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                                 int tolerance = 0);

    const std::vector<FFGLTextureStruct>& inputs() const { return records; }
    const HostFramebuffer& target() const { return host; }
    // The GL errors the module's calls raised since the last take.
    std::vector<std::string> takeErrors();

private:
    CheckedModule& module;
    int stageWidth;
    int stageHeight;
    int viewport[4];
    bool complete = false;
    HostFramebuffer host;
    std::vector<std::unique_ptr<InputTexture>> textures;
    std::vector<FFGLTextureStruct> records;
};
