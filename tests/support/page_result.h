#pragma once

#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class Navigator;
class QWidget;

// Pushes page and, once it closes, writes what it closed with into *result, unless owner has
// gone by then: a page closed by a test's teardown resumes only later, from the event loop,
// when the test that held result may be over.
QCoro::Task<> awaitPageResult(Navigator* navigator, QWidget* page, std::optional<QVariant>* result,
                              std::weak_ptr<const void> owner);
