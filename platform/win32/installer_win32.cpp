// Windows: Authenticode through WinVerifyTrust, the signer's name from the verified chain; the
// installer started through ShellExecuteEx with its full path (no command shell).
#include "platform/installer.h"

#include <QString>

#include <windows.h>
#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>

namespace platform {
namespace {

// The subject name of the certificate that signed the file whose trust state is open.
QString signerName(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return {};
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return {};
    CRYPT_PROVIDER_CERT* certificate = WTHelperGetProvCertFromChain(signer, 0);
    if (!certificate || !certificate->pCert)
        return {};
    const DWORD length = CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring name(length, L'\0');
    CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
    name.resize(length - 1);
    return QString::fromStdWString(name);
}

std::wstring nativePath(const QString& path)
{
    QString native = path;
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return native.toStdWString();
}

// Starts program with parameters as a process of its own, without any command shell; the
// system asks for elevation when the program's manifest requires it (installers do).
bool startDetached(const std::wstring& program, const std::wstring& parameters)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace

SignatureVerdict verifyInstallerSignature(const QString& path, const QString& publisher)
{
    if (publisher.isEmpty())
        return SignatureVerdict::rejected;
    const std::wstring file = nativePath(path);

    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();

    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    trust.dwProvFlags = WTD_SAFER_FLAG;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    const bool signedByPublisher = status == ERROR_SUCCESS && signerName(trust.hWVTStateData) == publisher;

    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    return signedByPublisher ? SignatureVerdict::trusted : SignatureVerdict::rejected;
}

bool startInstaller(const QString& path)
{
    const std::wstring file = nativePath(path);
    // The path goes quoted to the installer program; the private folder's path holds no quote.
    if (file.find(L'"') != std::wstring::npos)
        return false;
    if (!path.endsWith(QLatin1String(".msi"), Qt::CaseInsensitive))
        return startDetached(file, {});
    // An .msi is not a program: the system's installer program, by its full path, opens it.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    return startDetached(std::wstring(system, length) + L"\\msiexec.exe", L"/i \"" + file + L"\"");
}

} // namespace platform
