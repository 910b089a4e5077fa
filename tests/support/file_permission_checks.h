#pragma once

namespace virav::test {

// Makes file permissions bind the calling thread, and the threads it starts, for the life of the
// object, so that a test can show what happens with a folder or file the application may not
// write. An ordinary account is bound anyway; the super-user is not, and on Linux gives up the
// capabilities that override permissions (effective set only, taken back at the end).
class FilePermissionChecks {
public:
    FilePermissionChecks();
    ~FilePermissionChecks();
    FilePermissionChecks(const FilePermissionChecks&) = delete;
    FilePermissionChecks& operator=(const FilePermissionChecks&) = delete;

    // False where permissions cannot be made to bind (a super-user elsewhere than on Linux).
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool dropped_ = false;
    unsigned savedEffective_ = 0;
};

}  // namespace virav::test
