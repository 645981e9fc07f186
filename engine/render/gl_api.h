/*
 * Keeps one list of OpenGL functions and expands it with different macros, so the pointer
 * declarations here, their definitions and the lookups in Load can't drift apart. Callers write
 * gl::BindBuffer and so on, which calls through a global pointer shared by the whole program. Load
 * must run with a GL context current, and before the first such call, because until then the
 * pointers are null.
 */
#pragma once
// The OpenGL 3.3 core functions the renderer uses, fetched from the context's driver at start-up.
// Internal to engine/render: nothing outside this folder includes GL headers.
#include <string>

#include <GL/glcorearb.h>

// Each entry gives the name without its gl prefix, then the same name in capitals, since the
// preprocessor can't change case. X(BindBuffer, BINDBUFFER) becomes a pointer BindBuffer of type
// PFNGLBINDBUFFERPROC, looked up as "glBindBuffer". A new function needs only a new line here.
// Wrong capitals normally fail to compile for want of the type, but a wrong first name shows up
// only at run time. Every line but the last must end in a backslash.
#define RAILDUTY_GL_FUNCTIONS(X)                        \
    X(AttachShader, ATTACHSHADER)                       \
    X(BindBuffer, BINDBUFFER)                           \
    X(BindBufferBase, BINDBUFFERBASE)                   \
    X(BindFramebuffer, BINDFRAMEBUFFER)                 \
    X(BindVertexArray, BINDVERTEXARRAY)                 \
    X(BlendFunc, BLENDFUNC)                             \
    X(BufferData, BUFFERDATA)                           \
    X(BufferSubData, BUFFERSUBDATA)                     \
    X(Clear, CLEAR)                                     \
    X(ClearColor, CLEARCOLOR)                           \
    X(CompileShader, COMPILESHADER)                     \
    X(CreateProgram, CREATEPROGRAM)                     \
    X(CreateShader, CREATESHADER)                       \
    X(CullFace, CULLFACE)                               \
    X(DeleteBuffers, DELETEBUFFERS)                     \
    X(DeleteProgram, DELETEPROGRAM)                     \
    X(DeleteShader, DELETESHADER)                       \
    X(DeleteVertexArrays, DELETEVERTEXARRAYS)           \
    X(DepthFunc, DEPTHFUNC)                             \
    X(DepthMask, DEPTHMASK)                             \
    X(Disable, DISABLE)                                 \
    X(DrawArrays, DRAWARRAYS)                           \
    X(DrawArraysInstanced, DRAWARRAYSINSTANCED)         \
    X(DrawElements, DRAWELEMENTS)                       \
    X(DrawElementsInstanced, DRAWELEMENTSINSTANCED)     \
    X(Enable, ENABLE)                                   \
    X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY) \
    X(Finish, FINISH)                                   \
    X(FrontFace, FRONTFACE)                             \
    X(GenBuffers, GENBUFFERS)                           \
    X(GenVertexArrays, GENVERTEXARRAYS)                 \
    X(GetError, GETERROR)                               \
    X(GetIntegerv, GETINTEGERV)                         \
    X(GetProgramInfoLog, GETPROGRAMINFOLOG)             \
    X(GetProgramiv, GETPROGRAMIV)                       \
    X(GetShaderInfoLog, GETSHADERINFOLOG)               \
    X(GetShaderiv, GETSHADERIV)                         \
    X(GetString, GETSTRING)                             \
    X(GetUniformBlockIndex, GETUNIFORMBLOCKINDEX)       \
    X(GetUniformLocation, GETUNIFORMLOCATION)           \
    X(LinkProgram, LINKPROGRAM)                         \
    X(PixelStorei, PIXELSTOREI)                         \
    X(PolygonOffset, POLYGONOFFSET)                     \
    X(ReadBuffer, READBUFFER)                           \
    X(ReadPixels, READPIXELS)                           \
    X(ShaderSource, SHADERSOURCE)                       \
    X(Uniform1i, UNIFORM1I)                             \
    X(Uniform3fv, UNIFORM3FV)                           \
    X(UniformBlockBinding, UNIFORMBLOCKBINDING)         \
    X(UseProgram, USEPROGRAM)                           \
    X(VertexAttribDivisor, VERTEXATTRIBDIVISOR)         \
    X(VertexAttribPointer, VERTEXATTRIBPOINTER)         \
    X(Viewport, VIEWPORT)

namespace engine::render::gl {

// Declared extern because many sources may include this header, while the single definition of
// each pointer is in gl_api.cpp.
#define RAILDUTY_GL_DECLARE(name, upper) extern PFNGL##upper##PROC name;
RAILDUTY_GL_FUNCTIONS(RAILDUTY_GL_DECLARE)
#undef RAILDUTY_GL_DECLARE

// Fetches every function through SDL from the current context. Returns the names of any the
// driver does not give (empty when all were found).
std::string Load();
// False before the first Load and after one that missed even a single name, although the pointers
// that were found stay set.
bool Loaded();

}  // namespace engine::render::gl
