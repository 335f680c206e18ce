#pragma once
// What went wrong, in the one shape that every layer reports it in: the
// Windows error code it comes with (0 when it has none: Steam's answer, a
// refusal, a check that failed) and the reason for people. A step that can
// fail gives `std::optional<Failure>`: nothing when it succeeded.
#include <cstdint>
#include <optional>
#include <string>

namespace rookvale {

struct Failure {
    std::uint32_t code = 0;  // platform::error; 0: not the system's
    std::string reason;      // for people
    bool operator==(const Failure&) const = default;
};

// The failure of a system call that gave Windows error `code`, in the
// system's words ("Directory not empty"); nothing for code 0.
std::optional<Failure> systemFailure(std::uint32_t code);

}  // namespace rookvale
