/*
 * Finds the number a printer uses for each character code table. A profile is read from a JSON
 * text, checked level by level, and copied into a hash keyed by the table's name in capitals.
 * Receipts take the first usable profile of two, and fail with an exception if there is none.
 */
#include "app/services/printing/capability_profile.h"

#include "app/data/models/record.h"

namespace {

// The standard ESC/POS numbering of the code tables, shared by most ticket printers.
constexpr const char* kBuiltInProfiles = R"json({
  "profiles": {
    "default": {
      "codeTables": {"CP437": 0, "CP932": 1, "CP850": 2, "CP860": 3, "CP863": 4, "CP865": 5,
                     "CP1252": 16, "CP866": 17, "CP852": 18, "CP858": 19}
    },
    "Generic": {
      "codeTables": {"CP437": 0, "CP850": 2, "CP1252": 16}
    }
  }
})json";

} // namespace

// Gives a reference that can be written to: a replacement serves every later load, while profiles
// already loaded keep their own tables.
QByteArray& CapabilityProfile::receiptProfilesDocument()
{
    static QByteArray document(kBuiltInProfiles);
    return document;
}

CapabilityProfile CapabilityProfile::loadForReceipts()
{
    return loadForReceipts(receiptProfilesDocument());
}

CapabilityProfile CapabilityProfile::loadForReceipts(const QByteArray& profilesDocument)
{
    // An entry "default" that is present but malformed is passed over like a missing one.
    for (const char* name : {"default", "Generic"}) {
        if (auto profile = load(profilesDocument, QString::fromLatin1(name)))
            return *profile;
    }
    throw PrinterProfileError("Unable to load printer profile for ESC/POS formatting");
}

std::optional<CapabilityProfile> CapabilityProfile::load(const QByteArray& profilesDocument, const QString& name)
{
    // With exceptions turned off, a text that is not JSON gives a value that is no object, so the
    // check below catches it.
    const rec::Json document = rec::Json::parse(profilesDocument.toStdString(), nullptr, false);
    if (!document.is_object() || !document.contains("profiles") || !document.at("profiles").is_object())
        return std::nullopt;
    const rec::Json& profiles = document.at("profiles");
    const auto found = profiles.find(rec::toStd(name));
    if (found == profiles.end() || !found->is_object() || !found->contains("codeTables")
        || !found->at("codeTables").is_object())
        return std::nullopt;
    CapabilityProfile profile;
    profile.m_name = name;
    for (const auto& [table, number] : found->at("codeTables").items()) {
        // An entry whose number is no integer is skipped, and the profile still loads without that
        // table.
        if (number.is_number_integer())
            profile.m_codeTables.insert(rec::fromStd(table).toUpper(), number.get<int>());
    }
    return profile;
}

std::optional<int> CapabilityProfile::codeTableNumber(const QString& codeTable) const
{
    // Brought to the form of the stored keys, so " cp1252 " finds CP1252, number 16 in the
    // built-in profiles.
    const auto found = m_codeTables.constFind(codeTable.trimmed().toUpper());
    if (found == m_codeTables.constEnd())
        return std::nullopt;
    return *found;
}

int CapabilityProfile::requireCodeTableNumber(const QString& codeTable) const
{
    if (const auto number = codeTableNumber(codeTable))
        return *number;
    throw PrinterProfileError("The printer profile " + m_name.toStdString() + " has no code table "
                              + codeTable.toStdString());
}
