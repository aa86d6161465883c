#pragma once
#include "unit/Unprivileged.h"
#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

// Some file systems cannot exchange two files in one step (renameat2 with
// RENAME_EXCHANGE answers EINVAL there). A process can be given the same
// answer for every renameat2 by a system-call filter, whatever its file
// system can do.
namespace withoutexchange
{
inline bool refuseRenameat2()
{
    sock_filter filter[] {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, (uint32_t) offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, (uint32_t) offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };

    return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Whether this system lets a process filter its system calls: tried in a
// child of its own.
inline bool isAvailable()
{
    const auto child = ::fork();

    if (child == 0)
        ::_exit (refuseRenameat2() ? 0 : 1);

    int status = 0;
    return child > 0 && ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace withoutexchange

// Runs body in a forked child process in which renameat2 fails with EINVAL,
// as on a file system that cannot exchange files.
inline void runWithoutRenameExchange (const std::function<void()>& body)
{
    runInForkedChild (withoutexchange::refuseRenameat2, body);
}
