#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QString>

#include <concepts>
#include <cstddef>
#include <memory>

namespace virav::state {

namespace detail {
// Brings Qt's qHash overloads for built-in types into reach: an unrelated qHash declared in an
// enclosing namespace would otherwise hide them from the lookup below.
using ::qHash;

template <class A>
concept QHashable = requires(const A& a)
{
    {
        qHash(a, std::size_t{0})
        } -> std::convertible_to<std::size_t>;
};

template <class A>
concept DebugPrintable = requires(QDebug debug, const A& a)
{
    debug << a;
};
}  // namespace detail

// The argument of one member of a provider family, with its type erased so that members of every
// family can share one table of states.
class FamilyArgument {
public:
    virtual ~FamilyArgument() = default;
    virtual std::size_t hash() const = 0;
    // Only called for arguments of the same family, so of the same type.
    virtual bool equals(const FamilyArgument& other) const = 0;
    // For provider names in messages: "accountProvider(42)".
    virtual QString describe() const = 0;
};

template <class Arg>
class FamilyArgumentOf final : public FamilyArgument {
public:
    explicit FamilyArgumentOf(Arg value) : value_(std::move(value)) {}

    const Arg& value() const { return value_; }

    std::size_t hash() const override
    {
        // An argument type with only == still works: its members share a bucket and are told
        // apart by ==. A qHash overload makes a large family fast.
        if constexpr (detail::QHashable<Arg>) {
            using ::qHash;
            return qHash(value_, std::size_t{0});
        } else {
            return 0;
        }
    }

    bool equals(const FamilyArgument& other) const override
    {
        return value_ == static_cast<const FamilyArgumentOf&>(other).value_;
    }

    QString describe() const override
    {
        if constexpr (detail::DebugPrintable<Arg>) {
            QString text;
            QDebug(&text).nospace().noquote() << value_;
            return text;
        } else {
            return QStringLiteral("...");
        }
    }

private:
    Arg value_;
};

// What identifies a provider's state in a container: the declared provider object, or a family
// and one argument.
class ProviderKey {
public:
    explicit ProviderKey(const void* origin, std::shared_ptr<const FamilyArgument> argument = {});

    const void* origin() const { return origin_; }
    const FamilyArgument* argument() const { return argument_.get(); }

    friend bool operator==(const ProviderKey& a, const ProviderKey& b);

private:
    const void* origin_;
    std::shared_ptr<const FamilyArgument> argument_;
};

struct ProviderKeyHash {
    std::size_t operator()(const ProviderKey& key) const;
};

}  // namespace virav::state
