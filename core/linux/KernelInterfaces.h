#pragma once

// The few parts of newer kernels' interfaces that the serial lookup uses, written out because the installed
// headers (Linux 6.1 on Debian 12) may predate them. Older kernels refuse or ignore each of them, which the callers
// take as "no answer here" and go on to the next source.

#include <cstdint>

#include <sys/ioctl.h>
#include <sys/syscall.h>

namespace nomer::kernel {

// statx: the mount's ID that is never reused (Linux 6.8). Older kernels answer with STATX_MNT_ID, the ID that
// /proc/self/mountinfo shows.
constexpr unsigned int StatxMountIdUnique = 0x00004000u;

// statmount(2) (Linux 6.8): one mount's details by that unique ID, without reading the mount table. Its number
// is the installed headers' where they know the call. Older headers get it from the kernel's tables, where since
// Linux 5.1 a new call has one number on every architecture above the architecture's own base: 457 on those
// without one, 4457, 6457 and 5457 for MIPS's o32, n32 and n64, with x32's own bit set on x32. Elsewhere a
// guessed number could reach another call, so the build stops instead.
#if defined(__NR_statmount)
constexpr long StatmountSyscall = __NR_statmount;
#elif defined(__mips__) && defined(_MIPS_SIM) && _MIPS_SIM == _ABIO32
constexpr long StatmountSyscall = 4457;
#elif defined(__mips__) && defined(_MIPS_SIM) && _MIPS_SIM == _ABIN32
constexpr long StatmountSyscall = 6457;
#elif defined(__mips__) && defined(_MIPS_SIM) && _MIPS_SIM == _ABI64
constexpr long StatmountSyscall = 5457;
#elif defined(__x86_64__) && defined(__ILP32__)
constexpr long StatmountSyscall = 0x40000000 + 457;
#elif defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || defined(__riscv) ||      \
    defined(__powerpc__) || defined(__s390__) || defined(__loongarch__) || defined(__sparc__) || defined(__hppa__) ||  \
    defined(__m68k__) || defined(__sh__)
constexpr long StatmountSyscall = 457;
#else
#error "statmount's system call number is not known here: build with the headers of Linux 6.8 or later"
#endif

struct MountIdRequest {
    std::uint32_t size;
    std::uint32_t spare;
    std::uint64_t mountId;
    std::uint64_t param;
};
constexpr std::uint32_t MountIdRequestSize = 24; // the first version of the request

// What is asked for, and what the answer's mask says was filled in.
constexpr std::uint64_t StatmountMountBasic = 0x00000002u; // mountIdOld (Linux 6.8)
constexpr std::uint64_t StatmountFsType = 0x00000020u;     // fsType (Linux 6.8)
constexpr std::uint64_t StatmountMntOpts = 0x00000080u;    // mountOptions: the filesystem's own (Linux 6.11)
constexpr std::uint64_t StatmountSbSource = 0x00000200u;   // sbSource (after 6.8; kernels without it leave
                                                           // it out of the answer's mask)

// The answer's fixed part; strings are offsets into the text after it.
struct Statmount {
    std::uint32_t size;
    std::uint32_t mountOptions;
    std::uint64_t mask;
    std::uint32_t sbDeviceMajor;
    std::uint32_t sbDeviceMinor;
    std::uint64_t sbMagic;
    std::uint32_t sbFlags;
    std::uint32_t fsType;
    std::uint64_t mountId;
    std::uint64_t parentId;
    std::uint32_t mountIdOld;
    std::uint32_t parentIdOld;
    std::uint64_t mountAttributes;
    std::uint64_t mountPropagation;
    std::uint64_t mountPeerGroup;
    std::uint64_t mountMaster;
    std::uint64_t propagateFrom;
    std::uint32_t mountRoot;
    std::uint32_t mountPoint;
    std::uint64_t mountNamespaceId;
    std::uint32_t fsSubtype;
    std::uint32_t sbSource;
    std::uint32_t optionCount;
    std::uint32_t optionArray;
    std::uint32_t securityOptionCount;
    std::uint32_t securityOptionArray;
    std::uint64_t spare[46];
};
static_assert(sizeof(Statmount) == 512);

// FS_IOC_GETFSUUID (Linux 6.9): the filesystem's UUID as its driver keeps it in memory, the same one libblkid
// reads from the disk; any user may ask, and no device is read. ext4, xfs, tmpfs and others answer it.
struct FsUuid {
    std::uint8_t length;
    std::uint8_t uuid[16];
};
constexpr unsigned long GetFsUuid = _IOR(0x15, 0, FsUuid);

} // namespace nomer::kernel
