#pragma once

// Ways to make a write fail the way it fails for a user, also while the tests run as root. POSIX only.

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <string>

// Root writes into folders without write permission. While this lives, the calling thread has no
// power to override permissions (capabilities belong to a thread), so such a folder refuses root too;
// for other users it changes nothing.
class ScopedNoPermissionOverride
{
public:
    ScopedNoPermissionOverride()
    {
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct dropped[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
        {
            dropped[i] = saved[i];
            dropped[i].effective &= ~kOverrides;
        }
        active = syscall(SYS_capset, &header, dropped) == 0;
    }
    ~ScopedNoPermissionOverride()
    {
        if (active)
            syscall(SYS_capset, &header, saved);
    }
    ScopedNoPermissionOverride(const ScopedNoPermissionOverride&) = delete;
    ScopedNoPermissionOverride& operator=(const ScopedNoPermissionOverride&) = delete;

private:
    // Both in the first word of the capability sets.
    static constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3] {};
    bool active = false;
};

// A folder that takes no new files and no renames, for as long as this lives.
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder(const std::string& folderPath) : path(folderPath) { chmod(path.c_str(), kReadOnly); }
    ~ScopedReadOnlyFolder() { chmod(path.c_str(), kWritable); }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

private:
    static constexpr mode_t kReadOnly = 0555;
    static constexpr mode_t kWritable = 0755;
    std::string path;
    ScopedNoPermissionOverride noOverride;
};

// The file system takes no more than `bytes` of any file, as a full disk would: the write that crosses
// the limit is cut short and the next one fails ("file too large"). SIGXFSZ, which would end the
// process, is ignored meanwhile.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes, saved.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved {};
    void (*previousHandler)(int) = SIG_DFL;
};
