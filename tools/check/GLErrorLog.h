// The errors a debug context reports through its message callback, kept only
// while a module's call runs: the checking host's own set-up (a hostile
// state made on purpose, say) raises errors of its own, and only those
// raised inside the module's calls count.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

class GLErrorLog
{
public:
    // The callback holds this log's address: uninstall before it goes.
    GLErrorLog() = default;
    ~GLErrorLog() = default;
    GLErrorLog(const GLErrorLog&) = delete;
    GLErrorLog& operator=(const GLErrorLog&) = delete;

    // Installs the callback on the current context, reporting synchronously
    // (on the thread and within the call that raised the error). False when
    // the context cannot report (no debug output).
    bool install();
    // Removes it again (the same context current); harmless twice.
    void uninstall();

    // Runs call, keeping the errors it raises.
    template <typename Call> auto during(Call call) -> decltype(call())
    {
        const Recording recording(*this);
        return call();
    }

    // The messages kept so far ("GL error: <text>"), oldest first.
    const std::vector<std::string>& errors() const { return kept; }
    void clear() { kept.clear(); }

private:
    class Recording
    {
    public:
        explicit Recording(GLErrorLog& log) : log(log) { log.recording = true; }
        ~Recording() { log.recording = false; }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        GLErrorLog& log;
    };

    static void GLAPIENTRY receive(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                   const GLchar* message, const void* self);

    bool installed = false;
    bool recording = false;
    std::vector<std::string> kept;
};
