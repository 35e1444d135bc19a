#pragma once
// The tests that take the display's CLIPBOARD take turns, across the test processes that share
// the display: a pasteboard test holds a turn while another program owns the clipboard for it,
// and a program test holds one while it copies, so that its copy never lands in the middle of a
// pasteboard test.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace quirewell::testing {

class ClipboardTurn {
public:
    ClipboardTurn() {
        std::string name = "/tmp/qw-clipboard-test";
        const char* display = std::getenv("DISPLAY");
        for (char c : std::string(display ? display : ""))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        fd_ = ::open((name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~ClipboardTurn() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClipboardTurn(const ClipboardTurn&) = delete;
    ClipboardTurn& operator=(const ClipboardTurn&) = delete;

private:
    int fd_ = -1;
};

}  // namespace quirewell::testing
