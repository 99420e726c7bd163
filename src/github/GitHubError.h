#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvel {

// Base of every failure the GitHub client and sign-in report. `description()` is the readable
// text callers show; `what()` is the same text in UTF-8.
class GitHubClientError : public std::exception {
public:
    explicit GitHubClientError(QString description);
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// A GitHub request that failed at the HTTP or API level.
class GitHubError : public GitHubClientError {
public:
    enum class Kind { httpError, apiValidationError, graphqlError, parseError };

    static GitHubError httpError(qint64 status);
    static GitHubError apiValidationError(qint64 status, const QString& message);
    static GitHubError graphqlError(const QString& message);
    static GitHubError parseError(const QString& detail);

    Kind kind() const { return m_kind; }
    // Status of httpError and apiValidationError, 0 otherwise.
    qint64 status() const { return m_status; }
    // Payload text: the message of apiValidationError and graphqlError, the detail of parseError.
    const QString& message() const { return m_message; }

private:
    GitHubError(Kind kind, qint64 status, QString message, QString description);

    Kind m_kind;
    qint64 m_status;
    QString m_message;
};

// The request never got a whole HTTP reply: no network, refused connection, time-out, a
// connection that broke half way, a reply too large to read.
class NetworkError : public GitHubClientError {
public:
    NetworkError(int code, const QString& description, bool mayHaveReachedServer = false);
    // The QNetworkReply::NetworkError that ended it.
    int code() const { return m_code; }
    // False only when the request certainly never left (refused, no such host): otherwise GitHub
    // may have carried it out although no answer came back, and a write must not simply be sent again.
    bool mayHaveReachedServer() const { return m_mayHaveReachedServer; }

private:
    int m_code;
    bool m_mayHaveReachedServer;
};

// A create that may have happened on GitHub although no answer confirmed it (a time-out, a
// connection that broke): sending it again could make a duplicate. GitHubService looks for it at
// its next poll.
class UncertainCreateError : public GitHubClientError {
public:
    UncertainCreateError(const QString& what, const NetworkError& cause);
    const NetworkError& cause() const { return m_cause; }

private:
    NetworkError m_cause;
};

// A reply body that does not decode into the expected record.
class DecodingError : public GitHubClientError {
public:
    explicit DecodingError(const QString& detail);
};

// A repository owner or name, or a reference, that cannot safely form a request address.
// Nothing is sent when this is raised.
class InvalidAddressError : public GitHubClientError {
public:
    explicit InvalidAddressError(const QString& description);
};

} // namespace quorvel
