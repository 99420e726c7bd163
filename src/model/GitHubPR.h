#pragma once

#include "model/EnumCoding.h"
#include "model/RecordFields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The display status of a pull request; the raw value is the label the views show.
enum class PRStatus { open, draft, closed, merged };

template <>
struct EnumTable<PRStatus> {
    static constexpr std::pair<PRStatus, const char*> entries[] = {{PRStatus::open, "Open"},
                                                                   {PRStatus::draft, "Draft"},
                                                                   {PRStatus::closed, "Closed"},
                                                                   {PRStatus::merged, "Merged"}};
};

// One open pull request as GitHub's REST interface returns it.
struct GitHubPR {
    struct BranchRef {
        QString ref;

        static std::optional<BranchRef> fromJson(const QJsonObject& object, QString* error = nullptr);
        QJsonObject toJson() const;
    };

    qint64 id = 0;
    qint64 number = 0;
    QString title;
    QString state;
    bool draft = false;
    QString htmlUrl;
    BranchRef head;
    BranchRef base;
    std::optional<bool> merged;

    // Merged first, then draft, then a state of exactly "closed", else open.
    PRStatus status() const;

    static std::optional<GitHubPR> fromJson(const QJsonObject& object, QString* error = nullptr);
    QJsonObject toJson() const;
    // A whole list reply: one entry that fails makes the whole list fail.
    static std::optional<QList<GitHubPR>> listFromJson(const QJsonArray& array, QString* error = nullptr);
};

} // namespace quorvel
