/*
 * Pairs a Windows error code with its text, treating success as no failure.
 */
#include "platform/failure.h"

#include "platform/files.h"

namespace rookvale {

std::optional<Failure> systemFailure(std::uint32_t code) {
    if (code == platform::error::kSuccess) return std::nullopt;
    return Failure{code, platform::errorText(code)};
}

}  // namespace rookvale
