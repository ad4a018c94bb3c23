#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// Protects a value for the current OS user: what protect() returns can only be turned back
// into the plain bytes by the same user on the same machine. unprotect() gives nothing for
// bytes that were not produced by protect() or were changed since.
class ValueProtector {
public:
    virtual ~ValueProtector() = default;
    virtual QByteArray protect(const QByteArray& plain) = 0;
    virtual std::optional<QByteArray> unprotect(const QByteArray& sealed) = 0;
};

// The protector of this OS. keyDirectory is where a per-user key may be kept where the OS has
// no protection service of its own (Linux); Windows ignores it and uses the user's DPAPI keys.
std::unique_ptr<ValueProtector> createValueProtector(const QString& keyDirectory);

} // namespace platform
