#pragma once

#include <QString>

#include <array>
#include <cstddef>

namespace virav::platform {

// Makes many new random (version 4) UUIDs, each as newUuid() gives it, from random bytes the
// system hands out a block at a time. newUuid() asks for the 16 bytes of each one by itself, which
// on CPUs with a slow random instruction costs more than the rest of converting an imported
// account. The bytes come from the system's own secure source, as newUuid()'s do.
// Not shared between threads: each thread that makes UUIDs in bulk keeps one.
class RandomUuids {
public:
    RandomUuids() = default;
    // A copy draws bytes of its own: two copies never give the same UUID.
    RandomUuids(const RandomUuids&) {}
    RandomUuids& operator=(const RandomUuids&)
    {
        used_ = block_.size();
        return *this;
    }
    ~RandomUuids() = default;

    QString next();

private:
    static constexpr std::size_t kUuidBytes = 16;
    static constexpr std::size_t kBlockBytes = kUuidBytes * 256;
    void refill();

    std::array<unsigned char, kBlockBytes> block_{};
    std::size_t used_ = block_.size();
};

}  // namespace virav::platform
