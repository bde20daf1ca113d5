/*
 * Keeps the GL errors that a debug context reports through its synchronous callback, recorded only
 * while a Recording made by during() is alive. Install it before any call to during, and uninstall
 * it with the same context current before the log goes.
 */
#include "GLErrorLog.h"

bool GLErrorLog::install()
{
    // A value of 43 from epoxy_gl_version means OpenGL 4.3, where debug output is part of the
    // core.
    if (!(epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")))
        return false;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(receive, this);
    installed = true;
    return true;
}

void GLErrorLog::uninstall()
{
    if (!installed)
        return;
    glDebugMessageCallback(nullptr, nullptr);
    glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    installed = false;
}

void GLAPIENTRY GLErrorLog::receive(GLenum, GLenum type, GLuint, GLenum, GLsizei length, const GLchar* message,
                                    const void* self)
{
    auto* log = static_cast<GLErrorLog*>(const_cast<void*>(self));
    if (!log->recording || type != GL_DEBUG_TYPE_ERROR)
        return;
    log->kept.push_back("GL error: " +
                        (length >= 0 ? std::string(message, static_cast<std::size_t>(length)) : std::string(message)));
}
