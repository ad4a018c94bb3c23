// Windows: DPAPI, bound to the current user's logon credentials.
#include "platform/value_protector.h"

#include <windows.h>
#include <dpapi.h>

namespace platform {
namespace {

class DpapiValueProtector final : public ValueProtector {
public:
    QByteArray protect(const QByteArray& plain) override
    {
        // DATA_BLOB has no const form; the cast avoids a copy, and the input is only read.
        DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.constData()))};
        DATA_BLOB out{0, nullptr};
        // With the UI flag, a case that would need a prompt fails instead of showing one. The
        // caller sees that failure as an empty array.
        if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return {};
        QByteArray sealed(reinterpret_cast<const char*>(out.pbData), int(out.cbData));
        // Windows allocates the output and leaves it to the caller, so it is freed once the
        // QByteArray holds its own copy.
        LocalFree(out.pbData);
        return sealed;
    }

    // nullopt keeps a failed decryption apart from a value that is itself empty.
    std::optional<QByteArray> unprotect(const QByteArray& sealed) override
    {
        DATA_BLOB in{DWORD(sealed.size()), reinterpret_cast<BYTE*>(const_cast<char*>(sealed.constData()))};
        DATA_BLOB out{0, nullptr};
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return std::nullopt;
        QByteArray plain(reinterpret_cast<const char*>(out.pbData), int(out.cbData));
        LocalFree(out.pbData);
        return plain;
    }
};

} // namespace

std::unique_ptr<ValueProtector> createValueProtector(const QString&)
{
    return std::make_unique<DpapiValueProtector>();
}

} // namespace platform
