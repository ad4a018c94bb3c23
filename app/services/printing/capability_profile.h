#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

// No usable printer profile, or a code table the profile does not list.
class PrinterProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one printer model offers to the ESC/POS writer: the number that selects each character
// code table with ESC t. Profiles are read from a JSON document of the form
//   {"profiles": {"default": {"codeTables": {"CP437": 0, "CP850": 2, ...}}, ...}}
class CapabilityProfile {
public:
    // The profile for receipts from the receipts' profile document.
    static CapabilityProfile loadForReceipts();
    // The document loadForReceipts() reads: the built-in one unless replaced (tests replace it
    // to stand for a printer whose profiles cannot be loaded).
    static QByteArray& receiptProfilesDocument();
    // The profile "default", else "Generic"; throws PrinterProfileError when the document
    // holds neither (or is not a profile document).
    static CapabilityProfile loadForReceipts(const QByteArray& profilesDocument);
    // The named profile, or nothing when the document does not hold it.
    static std::optional<CapabilityProfile> load(const QByteArray& profilesDocument, const QString& name);

    const QString& name() const { return m_name; }
    // The ESC t number of the code table (name compared upper-cased), if the profile lists it.
    std::optional<int> codeTableNumber(const QString& codeTable) const;
    // As codeTableNumber, but throws PrinterProfileError for a table the profile lacks.
    int requireCodeTableNumber(const QString& codeTable) const;

private:
    QString m_name;
    QHash<QString, int> m_codeTables;
};
