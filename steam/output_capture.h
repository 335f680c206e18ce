#pragma once
// Keeps what a library prints on the standard streams while it loads or
// starts (Steam's "[S_API] ..." lines) out of the program's own output and
// the terminal: both streams go to a memory file until finish().
#include <string>

namespace rookvale::steam {

class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();  // gives the streams back, dropping what was caught
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Gives the streams back; what was printed meanwhile (both streams in
    // the order written), at most 64 KB of it.
    std::string finish();

private:
    int file_ = -1;
    int saved_[2] = {-1, -1};  // the program's standard output and error
};

}  // namespace rookvale::steam
