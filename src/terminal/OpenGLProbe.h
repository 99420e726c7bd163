#pragma once

#include <QString>

namespace quorvel {

// What OpenGL this process can have, found once (creating a context costs tens of
// milliseconds, and the answer does not change while the process runs).
struct OpenGLProbe {
    // A context could be created and made current.
    bool available = false;
    // The context's renderer (GL_RENDERER), e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    QString renderer;
    // The renderer draws in software on the CPU (Mesa's llvmpipe, softpipe or swrast), where
    // drawing through OpenGL costs more memory and time than drawing on the CPU directly.
    bool software = false;
};

const OpenGLProbe& openGLProbe();

// Whether a GL_RENDERER string names one of Mesa's software renderers.
bool isSoftwareRenderer(const QString& renderer);

} // namespace quorvel
