/*
 * Checks how a brand text becomes a device type, how that type answers the POS and Landi
 * questions, and how the device identifier is obtained. The type and the device information are
 * globals shared by the tests, so a test that changes them resets them at its end. Calls that
 * return a task are run to their end with QCoro::waitFor, or with failureOf where the error text
 * is wanted.
 */
#include "app/utils/device_helpers.h"
#include "support/task_failure.h"

#include "app/utils/globals.h"

#include <QSysInfo>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

class FixedIdentifier : public platform::DeviceIdentifier {
public:
    explicit FixedIdentifier(QString id) : m_id(std::move(id)) {}
    QString uniqueId() override
    {
        // An empty id plays a machine without an identifier, so one class serves both the success
        // and the failure case.
        if (m_id.isEmpty())
            throw std::runtime_error("no identifier");
        return m_id;
    }

private:
    QString m_id;
};

} // namespace

TEST(DeviceHelpers, BrandsGiveTheirDeviceFamily)
{
    const struct {
        const char* brand;
        DeviceType type;
    } cases[] = {
        {"LANDI", DeviceType::landi},
        {"Landi-C20 Pro", DeviceType::landi},
        {"WizarPOS", DeviceType::wiseeasy},
        {"wpos-3", DeviceType::wiseeasy},
        {"WiseEasy", DeviceType::wiseeasy},
        {"WANGPOS", DeviceType::wiseeasy},
        {"Z92", DeviceType::zcs},
        {"Ciontek", DeviceType::zcs},
        {"SmartPOS", DeviceType::zcs},
        {"LENOVO", DeviceType::generic},
        {"Dell Inc.", DeviceType::generic},
        {"", DeviceType::generic},
    };
    // Case does not count and more text may follow the brand: "LANDI" and "Landi-C20 Pro" both
    // give landi. An unknown or empty brand gives generic.
    for (const auto& c : cases)
        EXPECT_EQ(detectDeviceType(QLatin1String(c.brand)), c.type) << c.brand;
}

TEST(DeviceHelpers, PosAndLandiFollowTheCurrentDeviceType)
{
    const struct {
        DeviceType type;
        bool pos, landi;
    } cases[] = {{DeviceType::generic, false, false},
                 {DeviceType::landi, true, true},
                 {DeviceType::wiseeasy, true, false},
                 {DeviceType::zcs, true, false}};
    for (const auto& c : cases) {
        currentDeviceType = c.type;
        EXPECT_EQ(isPosDevice(), c.pos);
        EXPECT_EQ(isLandiDevice(), c.landi);
    }
    // The global outlives the test: left at zcs, the last case, it would make isPosDevice() true
    // for whatever runs next.
    currentDeviceType = DeviceType::generic;
}

TEST(DeviceHelpers, TheDeviceInformationIsReadOnceAndThisPcIsGeneric)
{
    // Emptied first, because the refresh keeps information that is already there.
    currentDeviceInfo.reset();
    refreshCurrentDeviceType();
    ASSERT_TRUE(currentDeviceInfo.has_value());
    EXPECT_TRUE(currentDeviceInfo->contains(QStringLiteral("brand")));
    EXPECT_TRUE(currentDeviceInfo->contains(QStringLiteral("model")));
    EXPECT_EQ(currentDeviceType, detectDeviceType(currentDeviceInfo->value(QStringLiteral("brand")).toString()));

    // A second read would overwrite this planted brand, so finding it again shows that there was
    // none.
    currentDeviceInfo->insert(QStringLiteral("brand"), QStringLiteral("LANDI"));
    refreshCurrentDeviceType(); // kept from the first read
    EXPECT_EQ(currentDeviceInfo->value(QStringLiteral("brand")).toString(), QStringLiteral("LANDI"));
    currentDeviceInfo.reset();
    currentDeviceType = DeviceType::generic;
}

TEST(DeviceHelpers, GetBuildNoGivesTheIdentifierAndLetsItsFailureThrough)
{
    FixedIdentifier fixed(QStringLiteral("ABC123"));
    EXPECT_EQ(QCoro::waitFor(getBuildNo(fixed)), QStringLiteral("ABC123"));

    // Braces are needed: with parentheses this line would declare a function taking a function.
    FixedIdentifier missing{QString()};
    EXPECT_EQ(failureOf(getBuildNo(missing)), "no identifier");
}

TEST(DeviceHelpers, TheSystemIdentifierIsStableAndNotTheRawMachineId)
{
    if (QSysInfo::machineUniqueId().isEmpty())
        GTEST_SKIP() << "this machine has no machine identifier";
    const QString first = platform::DeviceIdentifier::system().uniqueId();
    EXPECT_EQ(first, platform::DeviceIdentifier::system().uniqueId());
    EXPECT_EQ(first.size(), 32);
    EXPECT_FALSE(first.contains(QString::fromLatin1(QSysInfo::machineUniqueId()), Qt::CaseInsensitive));
}
