#include "github/GitHubError.h"

#include <utility>

namespace quorvel {

GitHubClientError::GitHubClientError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8()) {}

GitHubError::GitHubError(Kind kind, qint64 status, QString message, QString description)
    : GitHubClientError(std::move(description))
    , m_kind(kind)
    , m_status(status)
    , m_message(std::move(message)) {}

GitHubError GitHubError::httpError(qint64 status) {
    return GitHubError(Kind::httpError, status, {},
                       QStringLiteral("GitHub API returned status ") + QString::number(status));
}

GitHubError GitHubError::apiValidationError(qint64 status, const QString& message) {
    return GitHubError(Kind::apiValidationError, status, message, message);
}

GitHubError GitHubError::graphqlError(const QString& message) {
    return GitHubError(Kind::graphqlError, 0, message, QStringLiteral("GitHub GraphQL error: ") + message);
}

GitHubError GitHubError::parseError(const QString& detail) {
    return GitHubError(Kind::parseError, 0, detail, QStringLiteral("GitHub API parse error: ") + detail);
}

NetworkError::NetworkError(int code, const QString& description, bool mayHaveReachedServer)
    : GitHubClientError(description)
    , m_code(code)
    , m_mayHaveReachedServer(mayHaveReachedServer) {}

UncertainCreateError::UncertainCreateError(const QString& what, const NetworkError& cause)
    : GitHubClientError(cause.description() + QStringLiteral(" The ") + what +
                        QStringLiteral(" may have been created: it is looked for at the next refresh."))
    , m_cause(cause) {}

DecodingError::DecodingError(const QString& detail)
    : GitHubClientError(QStringLiteral("The data couldn't be read because it isn't in the correct format: ") +
                        detail) {}

InvalidAddressError::InvalidAddressError(const QString& description)
    : GitHubClientError(description) {}

} // namespace quorvel
