#pragma once

#include <QtGlobal>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root may read and create files whatever their permission bits say; while
// an object of this class lives, the thread that made it runs without the
// capabilities that allow that, so it is held to the bits like every other
// user (and stays the owner of its files). For any other user it changes nothing.
class WithoutRootsFileCapabilities {
public:
    WithoutRootsFileCapabilities()
    {
        if (geteuid() != 0)
            return;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            qFatal("capget failed");
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) {
            lowered[i] = saved_[i];
            lowered[i].effective = 0;
        }
        if (syscall(SYS_capset, &header_, lowered) != 0)
            qFatal("capset failed");
        lowered_ = true;
    }
    // The permitted set was left alone, so the effective one may be raised again.
    ~WithoutRootsFileCapabilities()
    {
        if (lowered_ && syscall(SYS_capset, &header_, saved_) != 0)
            qFatal("capset failed");
    }
    WithoutRootsFileCapabilities(const WithoutRootsFileCapabilities&) = delete;
    WithoutRootsFileCapabilities& operator=(const WithoutRootsFileCapabilities&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3]{};
    bool lowered_ = false;
};
