/*
 * Reads a test data file whole, throwing when it cannot be opened rather than giving empty bytes.
 */
#include "support/fixtures.h"

#include <QFile>

#include <stdexcept>

QByteArray readFixture(const QString& name)
{
    QFile file(QStringLiteral(MERCHANT_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll();
}
