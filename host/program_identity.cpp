/*
 * Sets process-wide values that Qt reads when asked, so settings paths looked up earlier lack
 * these names.
 */
#include "host/program_identity.h"

#include "host/merchant_version.h"

#include <QCoreApplication>

void applyProgramIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("merchant"));
    QCoreApplication::setApplicationName(QStringLiteral("merchant"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERCHANT_VERSION_TEXT));
}
