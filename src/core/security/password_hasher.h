#pragma once

#include <QString>

namespace virav {

// bcrypt password hashes ("$2a$", cost 10, 60 characters) through libxcrypt, guarded against the
// library's silent behaviours: it would cut a password after 72 bytes (or at a NUL) and would read
// a stored text that is not bcrypt as an old DES hash. Such input is refused with an
// InvalidArgumentError before the library sees it.
class PasswordHasher {
public:
    static constexpr int maxPasswordBytes = 72;
    static constexpr int cost = 10;

    // A new hash with a fresh random salt. Throws InvalidArgumentError for a refused password,
    // CryptoError when the library fails.
    static QString hash(const QString& password);

    // Whether `password` hashes to `storedHash` ($2a$, $2b$ or $2y$), compared in constant time.
    // Throws InvalidArgumentError for a refused password or a stored text that is not bcrypt.
    static bool verify(const QString& password, const QString& storedHash);

    // "$2a$" / "$2b$" / "$2y$", a cost of 04 to 31, "$", then 53 characters of bcrypt's Base64.
    static bool isBcryptText(const QString& text);
};

}  // namespace virav
