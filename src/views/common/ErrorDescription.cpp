#include "views/common/ErrorDescription.h"

#include "github/GitHubError.h"
#include "system/ShellError.h"

namespace quorvel {

QString errorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const GitHubClientError& e) {
        return e.description();
    } catch (const ShellError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("The operation couldn't be completed.");
}

} // namespace quorvel
