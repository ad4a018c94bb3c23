#pragma once

#include <QString>
#include <QStringList>

// Titles and lines made of fields the backend may leave empty ("Demo Shop (Lomé)", "Jazz Night,
// 20/12/2026"): a part that is empty (or only spaces) is left out with its brackets and its
// separator, so that nothing shows "Demo Shop ()" or a dangling ", ".

// "main (aside)"; main alone without an aside, the aside alone without a main.
QString withAside(const QString& main, const QString& aside);

// The parts that are not empty, joined by the separator.
QString joinedParts(const QStringList& parts, const QString& separator);
