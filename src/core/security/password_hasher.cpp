#include "core/security/password_hasher.h"

#include "core/security/security_errors.h"

#include <QByteArray>
#include <QRegularExpression>

#include <crypt.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <memory>

namespace virav {

namespace {

constexpr int bcryptTextLength = 60;
constexpr int saltBytes = 16;

// crypt_r's work area holds state derived from the password; it is wiped before it is freed. It is
// about 32 KiB, too much for the stack of a worker thread.
struct CryptDataFree {
    void operator()(crypt_data* data) const
    {
        OPENSSL_cleanse(data, sizeof *data);
        delete data;
    }
};
using CryptData = std::unique_ptr<crypt_data, CryptDataFree>;

QByteArray checkedPassword(const QString& password)
{
    QByteArray utf8 = password.toUtf8();
    if (utf8.size() > PasswordHasher::maxPasswordBytes)
        throw InvalidArgumentError(QStringLiteral("Password must not be longer than 72 bytes in UTF-8."));
    if (utf8.contains('\0'))
        throw InvalidArgumentError(QStringLiteral("Password must not contain a NUL character."));
    return utf8;
}

// `setting` is a bcrypt salt text or a whole bcrypt hash (whose salt part is then reused).
QByteArray bcrypt(const QByteArray& password, const QByteArray& setting)
{
    const CryptData data(new crypt_data{});
    const char* const result = crypt_r(password.constData(), setting.constData(), data.get());
    // libxcrypt reports failure as NULL or as a text starting with '*', never a valid hash.
    if (result == nullptr || result[0] == '*')
        throw CryptoError(QStringLiteral("bcrypt could not hash the password."));
    QByteArray hashed(result);
    if (hashed.size() != bcryptTextLength)
        throw CryptoError(QStringLiteral("bcrypt gave a hash of an unexpected length."));
    return hashed;
}

}  // namespace

QString PasswordHasher::hash(const QString& password)
{
    const QByteArray utf8 = checkedPassword(password);

    std::array<unsigned char, saltBytes> random{};
    if (RAND_bytes(random.data(), saltBytes) != 1)
        throw CryptoError(QStringLiteral("Could not draw a random salt."));
    std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
    if (crypt_gensalt_rn("$2a$", cost, reinterpret_cast<const char*>(random.data()), saltBytes, setting.data(),
                         static_cast<int>(setting.size())) == nullptr)
        throw CryptoError(QStringLiteral("Could not make a bcrypt salt."));

    return QString::fromLatin1(bcrypt(utf8, QByteArray(setting.data())));
}

bool PasswordHasher::verify(const QString& password, const QString& storedHash)
{
    if (!isBcryptText(storedHash))
        throw InvalidArgumentError(QStringLiteral("Stored password hash is not a bcrypt text."));
    const QByteArray utf8 = checkedPassword(password);
    const QByteArray stored = storedHash.toLatin1();
    const QByteArray recomputed = bcrypt(utf8, stored);
    return recomputed.size() == stored.size() &&
           CRYPTO_memcmp(recomputed.constData(), stored.constData(), static_cast<size_t>(stored.size())) == 0;
}

bool PasswordHasher::isBcryptText(const QString& text)
{
    const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\$2[aby]\$(0[4-9]|[12][0-9]|3[01])\$[./A-Za-z0-9]{53})")));
    return form.match(text).hasMatch();
}

}  // namespace virav
