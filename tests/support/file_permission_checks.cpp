/*
 * Takes away, on Linux only, the capabilities that let a thread bypass file permissions and owner
 * checks, and puts back the saved effective set when the object is destroyed. Elsewhere the
 * constructor and destructor do nothing, so active() stays false.
 */
#include "support/file_permission_checks.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace virav::test {

#ifdef Q_OS_LINUX
namespace {

// These are the three capabilities that bypass read, write and search permissions and file-owner
// checks. Each is numbered below 32, so all three sit in the first data element.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// The capability sets of the calling thread; capabilities 0 to 31 live in the first element.
bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

FilePermissionChecks::FilePermissionChecks()
{
    __user_cap_data_struct data[2] = {};
    // If the sets cannot be read, active_ and dropped_ both stay false.
    if (!capabilities(data))
        return;
    savedEffective_ = data[0].effective;
    // There is nothing to drop, so permissions already bind. dropped_ stays false, so the
    // destructor does nothing.
    if ((savedEffective_ & kOverrides) == 0) {
        active_ = true;
        return;
    }
    // Only the effective set loses them. The permitted set keeps them, which is what lets the
    // destructor raise them again.
    data[0].effective &= ~kOverrides;
    dropped_ = setCapabilities(data);
    active_ = dropped_;
}

FilePermissionChecks::~FilePermissionChecks()
{
    if (!dropped_)
        return;
    __user_cap_data_struct data[2] = {};
    if (capabilities(data)) {
        // The sets are read again so that only the effective set goes back to what it was.
        data[0].effective = savedEffective_;
        setCapabilities(data);
    }
}

#else

FilePermissionChecks::FilePermissionChecks() = default;
FilePermissionChecks::~FilePermissionChecks() = default;

#endif

}  // namespace virav::test
