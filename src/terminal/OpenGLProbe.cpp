#include "terminal/OpenGLProbe.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace quorvel {

bool isSoftwareRenderer(const QString& renderer) {
    return renderer.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive) ||
           renderer.contains(QLatin1String("softpipe"), Qt::CaseInsensitive) ||
           renderer.contains(QLatin1String("Software Rasterizer"), Qt::CaseInsensitive);
}

const OpenGLProbe& openGLProbe() {
    static const OpenGLProbe probe = [] {
        OpenGLProbe result;
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
            return result;
        result.available = true;
        const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        result.renderer = QString::fromLatin1(name ? name : "");
        result.software = isSoftwareRenderer(result.renderer);
        context.doneCurrent();
        return result;
    }();
    return probe;
}

} // namespace quorvel
