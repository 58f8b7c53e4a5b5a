#pragma once

// Lets permission bits refuse this thread what they refuse other users, also
// when the tests run as root.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the thread that made it has the capabilities that override
// file permission bits dropped from its effective set; they come back when it
// goes. ok() tells whether the bits bind now (always for other users).
class PermissionBitsBind
{
public:
    PermissionBitsBind()
    {
        if (geteuid() != 0) {
            mOk = true;
            return;
        }
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, mSaved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {mSaved[0], mSaved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        mDropped = syscall(SYS_capset, &header, lowered) == 0;
        mOk = mDropped;
    }

    ~PermissionBitsBind()
    {
        if (!mDropped)
            return;
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, mSaved);
    }

    PermissionBitsBind(const PermissionBitsBind &) = delete;
    PermissionBitsBind &operator=(const PermissionBitsBind &) = delete;

    bool ok() const { return mOk; }

private:
    __user_cap_data_struct mSaved[2] = {};
    bool mDropped = false;
    bool mOk = false;
};
