#pragma once

#include <QString>

#include <exception>

namespace quorvel {

// The readable text of a failure thrown by a service (GitHub, git).
QString errorDescription(const std::exception_ptr& error);

} // namespace quorvel
