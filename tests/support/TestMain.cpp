#include "support/TestMain.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace quorvel::test {

namespace test_main {

// Filled while the program's static objects are made, before main.
std::map<std::string, TestEntry>& registry() {
    static std::map<std::string, TestEntry> tests;
    return tests;
}

std::string& runningName() {
    static std::string name;
    return name;
}

// ".../tests/views/plan/test_plan_logic.cpp" -> "plan-logic"
std::string testName(const char* sourceFile) {
    std::string name = QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName().toStdString();
    if (name.starts_with("test_"))
        name.erase(0, 5);
    for (char& c : name)
        if (c == '_')
            c = '-';
    return name;
}

} // namespace test_main

bool registerTest(const char* sourceFile, TestEntry entry) {
    const auto [at, added] = test_main::registry().emplace(test_main::testName(sourceFile), entry);
    if (!added)
        std::fprintf(stderr, "two tests are named %s\n", at->first.c_str());
    return added;
}

TestCommand thisTest(const QStringList& arguments) {
    return {QCoreApplication::applicationFilePath(),
            QStringList{QString::fromStdString(test_main::runningName())} + arguments};
}

int runTest(int argc, char** argv) {
    const auto& tests = test_main::registry();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        const std::string program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
        std::fprintf(stderr, "usage: %s TEST [QtTest options]\n", program.c_str());
        if (argc > 1)
            std::fprintf(stderr, "no test is named %s\n", argv[1]);
        std::fprintf(stderr, "tests:");
        for (const auto& [name, entry] : tests)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    test_main::runningName() = found->first;
    // The test sees its own options only; the program keeps its path as the first argument.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}

} // namespace quorvel::test
