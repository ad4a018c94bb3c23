#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The private per-user folder where files made for sharing are written (created, owner-only,
// on first call).
QString shareTemporaryDirectory();

// Deletes every entry of `directory` (default: the share folder), folders with their contents,
// one after the other. Symbolic links are removed themselves, never followed. Nothing happens
// when the folder does not exist; a deletion that fails throws std::runtime_error naming it.
QCoro::Task<> deleteTemporaryFiles(QString directory = shareTemporaryDirectory());
