#pragma once

#include <csignal>
#include <sys/resource.h>

namespace quilvo::test {

// A disk that takes no more, for as long as this lives: the process may not make a file larger
// than `bytes`, and a write past that fails with EFBIG (the signal that would end the process is
// ignored). `active()` says whether the limit could be set.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
            return;
        rlimit small = m_before;
        small.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk() { lift(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool active() const { return m_active; }
    void lift() {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_before);
        m_active = false;
    }

private:
    rlimit m_before{};
    bool m_active = false;
};

} // namespace quilvo::test
