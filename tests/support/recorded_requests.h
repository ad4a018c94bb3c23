#pragma once

#include "support/test_backend.h"

#include <QByteArray>
#include <QString>

class Navigator;

// How many requests of method to address the backend received.
int requestCount(const TestBackend& backend, const QByteArray& method, const QString& address);
// The last request of method the backend received; an empty one when there was none.
RecordedRequest lastRequestOf(const TestBackend& backend, const QByteArray& method);
// The last request of method to address (other screens' background requests left aside); an empty
// one when there was none.
RecordedRequest lastRequestTo(const TestBackend& backend, const QByteArray& method, const QString& address);
// The text of the short message on display over navigator's pages; empty when there is none.
QString shownMessage(Navigator& navigator);
