#pragma once

#include <QString>

namespace platform {

enum class SignatureVerdict {
    trusted,     // a valid code signature, made by the expected publisher
    rejected,    // unsigned, tampered, untrusted, or signed by someone else
    unavailable, // this OS has no code-signature check: nothing can be trusted
};

// Checks the code signature (Authenticode on Windows) of the file at path: the signature must
// verify up to a trusted root, and the signer certificate's subject name must equal publisher
// exactly. An empty publisher never matches.
SignatureVerdict verifyInstallerSignature(const QString& path, const QString& publisher);

// Starts the installer file at path as a process of its own, detached from the application and
// without any command shell: an .exe directly, an .msi through the system's installer program.
// No argument is passed to the installer. False when nothing could be started.
bool startInstaller(const QString& path);

} // namespace platform
