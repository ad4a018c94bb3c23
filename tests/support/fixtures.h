#pragma once

#include <QByteArray>
#include <QString>

// The text of a file under tests/fixtures.
QByteArray readFixture(const QString& name);
