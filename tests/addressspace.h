// SPDX-License-Identifier: GPL-3.0-or-later
// A cap on the test process's address space, so that a decoder that asks for what a crafted
// header or a bomb would need fails instead of passing unseen. Linux only, and not under the
// sanitizers, which reserve vast address space of their own.
#pragma once

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DUSKVALE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define DUSKVALE_SANITIZED 1
#endif
#endif

namespace testing {

// The process may not grow by more than `headroom` bytes of address space while this lives.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(qint64 headroom) {
#if defined(Q_OS_LINUX) && !defined(DUSKVALE_SANITIZED)
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || ::getrlimit(RLIMIT_AS, &saved_) != 0) return;
        const qint64 used =
            statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
        rlimit cap = saved_;
        cap.rlim_cur = rlim_t(used + headroom);
        if (saved_.rlim_max != RLIM_INFINITY && cap.rlim_cur > saved_.rlim_max) return;
        active_ = ::setrlimit(RLIMIT_AS, &cap) == 0;
#else
        Q_UNUSED(headroom);
#endif
    }
    ~AddressSpaceCap() {
#if defined(Q_OS_LINUX) && !defined(DUSKVALE_SANITIZED)
        if (active_) ::setrlimit(RLIMIT_AS, &saved_);
#endif
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
#if defined(Q_OS_LINUX) && !defined(DUSKVALE_SANITIZED)
    rlimit saved_{};
#endif
};

}  // namespace testing
