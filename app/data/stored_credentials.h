#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The sign-in credential pair kept for the automatic and the offline sign-in, under
// "credentials" as the list [login, password]. The preference store keeps that key only in
// protected form (sealed for the signed-in OS user); every reader, writer and remover of the pair
// goes through here. Nothing here logs the pair.
struct CredentialPair {
    QString login;
    QString password;
};

namespace StoredCredentials {

// The stored pair; none when it is missing, cannot be unsealed, or is not a list of two texts.
QCoro::Task<std::optional<CredentialPair>> read();
QCoro::Task<> write(CredentialPair pair);
QCoro::Task<> remove();

} // namespace StoredCredentials
