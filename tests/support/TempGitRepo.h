#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::test {

// A real git working copy in a temporary folder, cloned from a bare repository that
// serves as its "origin". The working copy starts with one commit on "main", pushed.
class TempGitRepo {
public:
    TempGitRepo();

    QString path() const { return m_work; }
    QString originPath() const { return m_origin; }
    QString root() const { return m_root.path(); }

    // Runs git in the working copy (or in `directory`) and returns its standard output.
    // A failing command fails the test program with git's message.
    QString git(const QStringList& arguments, const QString& directory = {}) const;
    // Writes a file in the working copy (folders created as needed).
    void write(const QString& relative, const QByteArray& contents) const;
    // Writes, stages and commits one file; returns the new commit's hash.
    QString commitFile(const QString& relative, const QByteArray& contents, const QString& message) const;
    // Makes a second clone of origin (for pushing from "somewhere else").
    QString cloneElsewhere(const QString& name) const;
    // From a fresh clone elsewhere, commits `contents` as `relative` and pushes it to origin's
    // `branch` (on top of it, or made from main when origin lacks it).
    void pushFromElsewhere(const QString& branch, const QString& relative, const QByteArray& contents) const;

private:
    QTemporaryDir m_root;
    mutable int m_clones = 0;
    QString m_origin;
    QString m_work;
};

// Runs a program and returns its exit status; output in `out` and `err` when given.
int runProgram(const QString& program, const QStringList& arguments, const QString& directory,
               QString* out = nullptr, QString* err = nullptr);

} // namespace quorvel::test
