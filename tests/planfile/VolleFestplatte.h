#pragma once
// A disk that fills up: while an object lives, the process can write no file beyond the given
// size (RLIMIT_FSIZE), and the signal that would end it is ignored, so the write fails with
// EFBIG as on a full disk. Works for root as well, whom permission bits do not stop.

#include <sys/resource.h>

#include <csignal>

namespace wevo::test {

class VolleFestplatte {
  public:
    explicit VolleFestplatte(rlim_t bytes) {
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &vorher_);
        rlimit grenze = vorher_;
        grenze.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &grenze);
    }
    ~VolleFestplatte() {
        ::setrlimit(RLIMIT_FSIZE, &vorher_);
        std::signal(SIGXFSZ, signal_);
    }
    VolleFestplatte(const VolleFestplatte&) = delete;
    VolleFestplatte& operator=(const VolleFestplatte&) = delete;

  private:
    rlimit vorher_{};
    void (*signal_)(int) = nullptr;
};

}  // namespace wevo::test
