#pragma once

#include <QString>

#include <stdexcept>

namespace virav {

// Base of the failures of the security services. The message is what a screen shows after "Error: ".
class SecurityError : public std::runtime_error {
public:
    explicit SecurityError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

// An argument that the operation refuses: a key of the wrong size, an over-long password, a
// stored hash that is not a bcrypt text, an envelope too short to hold a nonce and a tag.
class InvalidArgumentError : public SecurityError {
public:
    using SecurityError::SecurityError;
};

// A text that is not in the encoding it must have (Base64, UTF-8).
class FormatError : public SecurityError {
public:
    using SecurityError::SecurityError;
};

// An envelope whose authentication tag does not match: another key, or altered bytes.
class AuthenticationError : public SecurityError {
public:
    using SecurityError::SecurityError;
};

// The cryptographic library itself failed (no randomness, an internal error).
class CryptoError : public SecurityError {
public:
    using SecurityError::SecurityError;
};

// The operating system's secure store could not be reached or refused the operation.
class SecureStoreError : public SecurityError {
public:
    enum class Reason {
        Unavailable,  // not running, not reachable, or failing in some other way
        Locked,       // running, but locked, or its user refused the access
    };

    explicit SecureStoreError(const QString& message, Reason reason = Reason::Unavailable)
        : SecurityError(message),
          reason_(reason)
    {}

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

}  // namespace virav
