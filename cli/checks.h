#pragma once
// The upload and export checks in the user's words: the command line names
// a field as the user knows it ("the Dead sprite (dead.png)"), never by the
// window's control.
#include <cstddef>
#include <iosfwd>
#include <string>

#include "app/publishing.h"
#include "editor/validation.h"

namespace rookvale::cli {

// A field in words: rookvale::fieldWords (editor/validation.h).

// One line per failing check of `result`: "the Dead sprite (dead.png) is
// missing", "description 2 is empty", "the character name is empty".
void printFailures(std::ostream& out, const ValidationResult& result);

// One line per field that Steam would refuse: "the Workshop title: Steam
// accepts at most 128 characters".
void printTooLong(std::ostream& out, const std::vector<TooLongText>& texts);

}  // namespace rookvale::cli
