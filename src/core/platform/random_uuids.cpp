#include "core/platform/random_uuids.h"

#include <QByteArrayView>
#include <QRandomGenerator>
#include <QUuid>

#include <cstring>

#ifdef Q_OS_LINUX
#include <cerrno>

#include <sys/random.h>
#endif

namespace virav::platform {

QString RandomUuids::next()
{
    if (used_ == block_.size())
        refill();
    unsigned char* bytes = block_.data() + used_;
    used_ += kUuidBytes;
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // the variant of RFC 4122
    return QUuid::fromRfc4122(QByteArrayView(bytes, qsizetype(kUuidBytes))).toString(QUuid::WithoutBraces);
}

void RandomUuids::refill()
{
    std::size_t filled = 0;
#ifdef Q_OS_LINUX
    // The kernel's generator, as /dev/urandom: QRandomGenerator::system() would draw every eight
    // bytes from the CPU's random instruction instead, a microsecond each on some CPUs.
    while (filled < block_.size()) {
        const ssize_t got = ::getrandom(block_.data() + filled, block_.size() - filled, 0);
        if (got > 0)
            filled += std::size_t(got);
        else if (errno != EINTR)
            break;  // a kernel without it: the fallback below
    }
#endif
    if (filled < block_.size()) {
        std::array<quint32, kBlockBytes / sizeof(quint32)> words{};
        QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
        std::memcpy(block_.data() + filled, words.data(), block_.size() - filled);
    }
    used_ = 0;
}

}  // namespace virav::platform
