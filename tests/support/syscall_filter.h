// Test support: a seccomp filter that makes chosen system calls fail with a
// chosen errno, as a container runtime's filter does for calls it does not
// know. It reaches error branches that a real disk seldom gives. A filter
// stays for the life of the process, so install it in a forked child only
// (forked_child.h).
#ifndef ORVALMERE_TESTS_SUPPORT_SYSCALL_FILTER_H_
#define ORVALMERE_TESTS_SUPPORT_SYSCALL_FILTER_H_

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstddef>
#include <vector>

// The architecture whose system call numbers the filter compares. The
// numbers differ between architectures, so a call made with another
// architecture's numbers kills the process rather than pass unchecked.
#if defined(__x86_64__)
#define ORVALMERE_TEST_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define ORVALMERE_TEST_AUDIT_ARCH AUDIT_ARCH_AARCH64
#elif defined(__i386__)
#define ORVALMERE_TEST_AUDIT_ARCH AUDIT_ARCH_I386
#elif defined(__riscv) && __riscv_xlen == 64
#define ORVALMERE_TEST_AUDIT_ARCH AUDIT_ARCH_RISCV64
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ORVALMERE_TEST_AUDIT_ARCH AUDIT_ARCH_PPC64LE
#elif defined(__s390x__)
#define ORVALMERE_TEST_AUDIT_ARCH AUDIT_ARCH_S390X
#endif

// Makes each call in `numbers` fail with `err` for the rest of this
// process's life; every other call passes. 0, or the errno of installing
// the filter (EINVAL: the kernel takes no filters; ENOSYS: an unknown
// architecture).
inline int failSyscalls(const std::vector<long>& numbers, int err) {
#ifdef ORVALMERE_TEST_AUDIT_ARCH
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ORVALMERE_TEST_AUDIT_ARCH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  const auto refusal = static_cast<__u32>(
      SECCOMP_RET_ERRNO | (static_cast<__u32>(err) & SECCOMP_RET_DATA));
  for (const long number : numbers) {
    program.push_back(
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(number), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, refusal));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter = {static_cast<unsigned short>(program.size()),
                             program.data()};
  // Without this a process that is not root may not install a filter.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) return errno;
  return 0;
#else
  (void)numbers;
  (void)err;
  return ENOSYS;
#endif
}

#endif  // ORVALMERE_TESTS_SUPPORT_SYSCALL_FILTER_H_
