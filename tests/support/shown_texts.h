#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <span>

class QWidget;
class TestBackend;

// What a screen says, for the language walks: the texts of the widgets shown, the words that are
// data rather than the program's texts, and the texts that do not come from the catalogue (seen
// in the test run's pseudo-language) or that belong to the other language.

// What the widgets under `top` that are shown with it say: texts, tooltips, placeholders, the
// items of drop-down lists, the names of tabs, and what the lists and grids give of each of their
// rows (their display and tooltip texts: what a row is read as, also when it is painted by a
// delegate or scrolled out of sight).
QStringList shownTexts(QWidget* top);

// The words of the backend's replies (every text of their JSON, or the reply itself), of the
// signed-in record, of the calendar and of the currency: data shown as it came, not texts of the
// program. `more` adds data of the test's own (a name the merchant typed).
QSet<QString> dataWords(const TestBackend& backend, const QStringList& more = {});

// The texts among `texts` that show words outside the pseudo-language's marks that are no data:
// texts that do not come from the catalogue.
QStringList unmarkedTexts(const QStringList& texts, const QSet<QString>& data);

// The same for texts as they were painted (paintedTexts), where a text cut with an ellipsis lost
// its end and a text drawn over several lines came in several pieces: the lines that show words
// outside the marks that are no data.
QStringList unmarkedPaintedTexts(const QStringList& painted, const QSet<QString>& data);

struct TextPair {
    const char* french;
    const char* english;
};

// The texts among `texts` that hold the other language's text of a pair (as whole words), or, in
// English, a French accented letter.
QStringList foreignTexts(const QStringList& texts, const QString& language, std::span<const TextPair> pairs = {});

// The texts among `texts` built from parts one of which was empty: empty brackets ("Demo Shop ()"),
// a separator at either end ("Jazz Night, ", " • mail"). With `wholeTexts` false (texts as
// painted, where a text drawn over several lines comes in pieces) only empty brackets.
QStringList danglingParts(const QStringList& texts, bool wholeTexts);
