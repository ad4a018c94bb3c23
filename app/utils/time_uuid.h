#pragma once

#include <QString>

// A fresh time-based (version 1) UUID as lower-case text without braces, such as
// "5b6f3c2e-d7a1-11ee-9c1b-8f3a5e7d2c41". The node and clock sequence are random per process
// (the node marked as not a network address); successive calls never repeat a timestamp.
QString newTimeUuid();
