/*
 * Writes validation failures and over-long texts to the caller's stream, one line each, and
 * nothing when there are none.
 */
#include "cli/checks.h"

#include <ostream>

#include "base/assets.h"

namespace rookvale::cli {

void printFailures(std::ostream& out, const ValidationResult& result) {
    for (const CheckResult& check : result.failures()) out << failureWords(result, check) << '\n';
}

// Lines keep the order of `texts`; no count comes back.
void printTooLong(std::ostream& out, const std::vector<TooLongText>& texts) {
    for (const TooLongText& text : texts) out << fieldWords(text.field, text.asset) << ": " << text.mark << '\n';
}

}  // namespace rookvale::cli
