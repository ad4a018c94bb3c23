#pragma once

#include <QByteArray>
#include <QString>

class Navigator;
class TestBackend;

// What a screen test looks at after an action: how often the backend was asked for one address,
// and the text of the short message on display (empty when none is).
int requestCount(const TestBackend& backend, const QByteArray& method, const QString& address);
QString shownMessage(Navigator& navigator);
