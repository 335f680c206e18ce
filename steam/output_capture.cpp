/*
 * Points standard output and error at a memory file and puts them back. The constructor flushes
 * the program's own output, keeps duplicates of both descriptors and redirects them; finish()
 * flushes what was buffered since, restores them and reads the file. A file_ of -1 means nothing
 * is being captured, so a second finish() returns an empty string.
 */
#include "steam/output_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace rookvale::steam {

namespace {

constexpr std::size_t kMaxCaught = 64 * 1024;

// What the program itself has buffered goes out before the streams move.
void flushOwnOutput() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

}  // namespace

OutputCapture::OutputCapture() {
    flushOwnOutput();
    file_ = ::memfd_create("steam-output", MFD_CLOEXEC);
    if (file_ < 0) return;
    for (int stream = 0; stream < 2; ++stream) {
        // The floor of 3 keeps the copy off the standard descriptors.
        saved_[stream] = ::fcntl(stream + 1, F_DUPFD_CLOEXEC, 3);
        if (saved_[stream] >= 0) ::dup2(file_, stream + 1);
    }
}

OutputCapture::~OutputCapture() { (void)finish(); }

std::string OutputCapture::finish() {
    if (file_ < 0) return {};
    std::fflush(nullptr);
    for (int stream = 0; stream < 2; ++stream) {
        if (saved_[stream] < 0) continue;
        ::dup2(saved_[stream], stream + 1);
        ::close(saved_[stream]);
        saved_[stream] = -1;
    }
    std::string caught(kMaxCaught, '\0');
    // Reads from offset 0, since the writes left the shared file position at their end.
    const ssize_t got = ::pread(file_, caught.data(), caught.size(), 0);
    caught.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    ::close(file_);
    file_ = -1;
    return caught;
}

}  // namespace rookvale::steam
