#pragma once

// The test classes of one area are linked into one program, build/bin/test-<area>, which runs one
// of them per process: `test-views-plan backlog-section -v2` runs the class of
// tests/views/plan/test_backlog_section.cpp with QtTest's options. Each test source registers
// itself under its file's name with one of the macros below, in place of QtTest's QTEST_MAIN.
#include <QStringList>
#include <QtTest>

namespace quorvel::test {

// Runs one test program: QtTest's main for a class, or a test's own.
using TestEntry = int (*)(int argc, char** argv);

// Registers the test of one source file under the file's name (test_plan_logic.cpp: "plan-logic").
bool registerTest(const char* sourceFile, TestEntry entry);

// How to start the running test again in a child process (to run a function under another
// display, or the test's child role): the area's program, and the test's name before `arguments`.
struct TestCommand {
    QString program;
    QStringList arguments;
};
TestCommand thisTest(const QStringList& arguments = {});

// The program's main: runs the test named by the first argument with the arguments after it.
int runTest(int argc, char** argv);

} // namespace quorvel::test

// The body of QtTest's QTEST_MAIN and QTEST_GUILESS_MAIN, as a registered function.
#define QUORVEL_TEST_WITH_APP(TestObject, AppSetUp)                                                          \
    namespace {                                                                                              \
    int quorvelTestMain_##TestObject(int argc, char** argv) {                                                \
        QTest::Internal::callInitMain<TestObject>();                                                         \
        AppSetUp TestObject tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    [[maybe_unused]] const bool quorvelTestRegistered_##TestObject =                                         \
        quorvel::test::registerTest(__FILE__, quorvelTestMain_##TestObject);                                 \
    }

// A test class run with a QApplication (QtTest's QTEST_MAIN).
#define QUORVEL_TEST_MAIN(TestObject) QUORVEL_TEST_WITH_APP(TestObject, QTEST_MAIN_SETUP())
// A test class run with a QCoreApplication (QtTest's QTEST_GUILESS_MAIN).
#define QUORVEL_TEST_GUILESS_MAIN(TestObject)                                                                \
    QUORVEL_TEST_WITH_APP(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
// A test with a main of its own, `int function(int argc, char** argv)`: it makes the application.
#define QUORVEL_TEST_ENTRY(function)                                                                         \
    namespace {                                                                                              \
    [[maybe_unused]] const bool quorvelTestRegistered_##function =                                           \
        quorvel::test::registerTest(__FILE__, function);                                                     \
    }
