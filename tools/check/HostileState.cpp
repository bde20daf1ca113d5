/*
 * Lists the hostile host states as named rows, each with a function that sets its state in the
 * current context, and provides takeContextBack, which puts every one of them back. pixelStore is
 * shared: the two pixel-store rows call it with hostile true, and takeContextBack calls it with
 * false for pack and for unpack. Rows that bind objects take them from a HostObjects, so those
 * objects must have been created before any leave function is called. A row that changes state not
 * reset in takeContextBack carries that state into whatever runs next.
 */
#include "HostileState.h"

namespace
{
// Every pack or unpack value: the hostile ones, or with hostile false GL's
// initial values.
void pixelStore(bool pack, bool hostile)
{
    // With RGBA bytes, row length 4096 with 5 skipped rows and 3 skipped pixels puts the first
    // pixel at (5 × 4096 + 3) × 4 = 81932 bytes, far past the 256-byte pack buffer a host may also
    // have bound.
    glPixelStorei(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, hostile ? 4096 : 0);
    glPixelStorei(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS, hostile ? 5 : 0);
    glPixelStorei(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS, hostile ? 3 : 0);
    // Initial alignment is 4, so false restores 4 here, not 0.
    glPixelStorei(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, hostile ? 8 : 4);
    glPixelStorei(pack ? GL_PACK_IMAGE_HEIGHT : GL_UNPACK_IMAGE_HEIGHT, hostile ? 300 : 0);
    glPixelStorei(pack ? GL_PACK_SKIP_IMAGES : GL_UNPACK_SKIP_IMAGES, hostile ? 2 : 0);
    glPixelStorei(pack ? GL_PACK_SWAP_BYTES : GL_UNPACK_SWAP_BYTES, hostile ? GL_TRUE : GL_FALSE);
    glPixelStorei(pack ? GL_PACK_LSB_FIRST : GL_UNPACK_LSB_FIRST, hostile ? GL_TRUE : GL_FALSE);
}

// clang-format off
const std::vector<HostileState> rows = {
    {"PackRowLengthAndSkips",
     "GL_PACK_ROW_LENGTH 4096, skip rows 5, skip pixels 3, alignment 8, image height and skip images, byte swapping and LSB first",
     [](const HostObjects&) { pixelStore(true, true); }},
    {"UnpackRowLengthAndSkips",
     "GL_UNPACK_ROW_LENGTH 4096, skip rows 5, skip pixels 3, alignment 8, image height and skip images, byte swapping and LSB first",
     [](const HostObjects&) { pixelStore(false, true); }},
    {"PixelPackBuffer", "a buffer bound to GL_PIXEL_PACK_BUFFER",
     [](const HostObjects& o) { glBindBuffer(GL_PIXEL_PACK_BUFFER, o.packBuffer); }},
    {"PixelUnpackBuffer", "a buffer bound to GL_PIXEL_UNPACK_BUFFER",
     [](const HostObjects& o) { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, o.unpackBuffer); }},
    {"ScissorTest", "the scissor test on with a 2 x 2 box",
     [](const HostObjects&) { glEnable(GL_SCISSOR_TEST); glScissor(1, 1, 2, 2); }},
    {"DepthTestNever", "the depth test on with GL_NEVER",
     [](const HostObjects&) { glEnable(GL_DEPTH_TEST); glDepthFunc(GL_NEVER); }},
    {"StencilTestFailing", "the stencil test on with a function that always fails",
     [](const HostObjects&) { glEnable(GL_STENCIL_TEST); glStencilFunc(GL_NEVER, 1, 0xff); }},
    {"CullingFrontAndBack", "culling of front and back faces, clockwise front faces",
     [](const HostObjects&) { glEnable(GL_CULL_FACE); glCullFace(GL_FRONT_AND_BACK); glFrontFace(GL_CW); }},
    {"WritesMasked", "colour and depth writes all off",
     [](const HostObjects&) { glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); glDepthMask(GL_FALSE); }},
    {"PolygonModeLine", "polygon mode GL_LINE",
     [](const HostObjects&) { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
    {"FramebufferSRGB", "GL_FRAMEBUFFER_SRGB on",
     [](const HostObjects&) { glEnable(GL_FRAMEBUFFER_SRGB); }},
    {"RasterizerDiscard", "rasterizer discard on",
     [](const HostObjects&) { glEnable(GL_RASTERIZER_DISCARD); }},
    {"PrimitiveRestart", "primitive restart on at index 0",
     [](const HostObjects&) { glEnable(GL_PRIMITIVE_RESTART); glPrimitiveRestartIndex(0); }},
    {"LogicOpClear", "the colour logic op on with GL_CLEAR",
     [](const HostObjects&) { glEnable(GL_COLOR_LOGIC_OP); glLogicOp(GL_CLEAR); }},
    {"BlendingOn", "blending on with GL_FUNC_REVERSE_SUBTRACT and GL_ZERO, GL_ONE",
     [](const HostObjects&) {
         // Reverse subtract with source factor 0 and destination factor 1 gives dst × 1 − src × 0
         // = dst, so a draw leaves the framebuffer as it was.
         glEnable(GL_BLEND);
         glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
         glBlendFunc(GL_ZERO, GL_ONE);
     }},
    {"TexturesOnFourUnits", "textures bound on units 0 to 3, unit 2 active",
     [](const HostObjects& o) {
         // Binds the host's textures 0 to 3 on units 0 to 3; making unit 2 active afterwards means
         // a plug-in that binds without choosing a unit binds on unit 2.
         for (GLenum unit = 0; unit < 4; ++unit)
         {
             glActiveTexture(GL_TEXTURE0 + unit);
             glBindTexture(GL_TEXTURE_2D, o.textures[unit]);
         }
         glActiveTexture(GL_TEXTURE2);
     }},
    {"ProgramAndBuffers", "a program, a vertex array with its element buffer, an array and a uniform buffer",
     [](const HostObjects& o) {
         // The vertex array carries the element buffer bound into it in HostObjects::create; array
         // and uniform buffer bindings are not part of it and are bound separately.
         glUseProgram(o.program);
         glBindVertexArray(o.vertexArray);
         glBindBuffer(GL_ARRAY_BUFFER, o.arrayBuffer);
         glBindBuffer(GL_UNIFORM_BUFFER, o.uniformBuffer);
     }},
    {"SamplerNeedingMipmaps", "a sampler object on unit 0 whose filtering needs mipmaps",
     [](const HostObjects& o) { glBindSampler(0, o.sampler); }},
    {"Renderbuffer", "a renderbuffer bound",
     [](const HostObjects& o) { glBindRenderbuffer(GL_RENDERBUFFER, o.renderbuffer); }},
};
// clang-format on
} // namespace

const std::vector<HostileState>& hostileStates()
{
    return rows;
}

// The pixel-store values, capabilities, functions and masks go back to GL's initial values, and
// every binding a row makes goes back to 0.
void takeContextBack()
{
    pixelStore(true, false);
    pixelStore(false, false);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (GLenum capability : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_FRAMEBUFFER_SRGB,
                              GL_RASTERIZER_DISCARD, GL_PRIMITIVE_RESTART, GL_COLOR_LOGIC_OP, GL_BLEND})
        glDisable(capability);
    glDepthFunc(GL_LESS);
    // Reference 0 and a mask of all ones are GL's initial stencil values.
    glStencilFunc(GL_ALWAYS, 0, 0xffffffffu);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Index 0 is also GL's initial restart index, so only disabling the switch changes anything
    // here.
    glPrimitiveRestartIndex(0);
    glLogicOp(GL_COPY);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    // The loop leaves unit 3 active, so unit 0 is made active again afterwards, as it is
    // initially.
    for (GLenum unit = 0; unit < 4; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    // Only unit 0 needs clearing, the one unit a row binds a sampler on.
    glBindSampler(0, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}
