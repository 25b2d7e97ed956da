#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace quilvo::test {

// A disk that takes no more, for as long as this lives: the process may not make a file larger
// than `bytes`, and a write past that fails with EFBIG (the signal that would end the process is
// ignored). `active()` says whether the limit could be set. Windows has no such limit for a
// process: there `supported` is false and the tests that need it skip.
class FullDisk {
public:
#ifdef Q_OS_UNIX
    static constexpr bool supported = true;

    explicit FullDisk(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
            return;
        rlimit small = m_before;
        small.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    void lift() {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_before);
        m_active = false;
    }
#else
    static constexpr bool supported = false;

    explicit FullDisk(qint64) {}
    void lift() {}
#endif
    ~FullDisk() {
        lift();
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool active() const {
        return m_active;
    }

private:
#ifdef Q_OS_UNIX
    rlimit m_before{};
#endif
    bool m_active = false;
};

// At the start of a test that needs a full disk.
#define QUILVO_NEEDS_FULL_DISK()                                                                             \
    do {                                                                                                     \
        if (!quilvo::test::FullDisk::supported)                                                              \
            QSKIP("no per-process file-size limit on this system to stand in for a full disk");              \
    } while (false)

} // namespace quilvo::test
