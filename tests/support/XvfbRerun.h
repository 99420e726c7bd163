#pragma once

#include <QByteArray>
#include <QString>

class QObject;

namespace quorvel::test {

// Runs one test function of this test program again in a child process on an X server of its
// own (xvfb-run), for what only a real display does: drags with their own event loop, OpenGL.
struct XvfbRerun {
    bool available = false; // xvfb-run is installed
    bool passed = false;    // the child ended normally, with code 0, and reported the function passed
    QByteArray output;      // what the child printed, for the failure message
};

// `test` is the running test object: its class name, namespace included, is how QtTest reports it.
XvfbRerun rerunUnderXvfb(const QObject& test, const QString& function, int timeoutMs);

} // namespace quorvel::test
