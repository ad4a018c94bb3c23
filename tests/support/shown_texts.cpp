/*
 * Collects what a widget tree says and sifts lists of texts for words outside the marks, for the
 * wrong language and for leftovers of empty parts. shownTexts gives the texts, and dataWords gives
 * the case-folded words that unmarkedTexts and unmarkedPaintedTexts let pass. Those two strip the
 * marked stretches first and then look up each remaining word, folded the same way. The checks
 * return each finding once, so an empty list means that nothing was found.
 */
#include "support/shown_texts.h"

#include "app/data/models/record.h"
#include "app/data/signed_in_session.h"
#include "app/presentation/screens/catalogue/standard_units.h"
#include "app/utils/num_format.h"
#include "support/test_backend.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace {

// The display and tooltip texts of the model's rows under parent, their children too (a tree).
void addRowTexts(const QAbstractItemModel& model, const QModelIndex& parent, const std::function<void(const QString&)>& add)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            // A tooltip that repeats the display text is added a second time; the checks drop such
            // repeats from their findings.
            for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
                const QVariant value = index.data(role);
                // A bool also converts to a string and would come out as the word "true" or
                // "false", which no one reads on the screen.
                if (value.canConvert<QString>() && value.typeId() != QMetaType::Bool)
                    add(value.toString());
            }
            // Children are looked up under the first column, where Qt models hang them by
            // convention; asking in each column could list a subtree more than once.
            if (column == 0 && model.hasChildren(index))
                addRowTexts(model, index, add);
        }
    }
}

} // namespace

QStringList shownTexts(QWidget* top)
{
    QStringList texts;
    const std::function<void(const QString&)> add = [&texts](const QString& text) {
        if (!text.trimmed().isEmpty())
            texts << text;
    };
    // findChildren goes down the whole tree but leaves out top itself, which is therefore put in
    // front.
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        // isVisibleTo asks whether the widget would show if top were shown, so a top that is not
        // on the screen can be read too. Top itself is taken whatever its state.
        if (widget != top && !widget->isVisibleTo(top))
            continue;
        add(widget->toolTip());
        // One branch at most runs for a widget, by its class. An input field gives its placeholder
        // and not its content, which is what the user typed.
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (auto* field = qobject_cast<QLineEdit*>(widget))
            add(field->placeholderText());
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            add(plain->placeholderText());
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            add(rich->placeholderText());
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i)
                add(box->itemText(i));
        else if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model())
            addRowTexts(*view->model(), view->rootIndex(), add);
    }
    return texts;
}

// Takes the texts first and cuts them into words at the end, so that JSON, calendar and unit names
// go through the same word rule. Call it after the replies of interest were chosen, since it reads
// the bodies recorded up to then.
QSet<QString> dataWords(const TestBackend& backend, const QStringList& more)
{
    QStringList texts = more;
    // Goes down through arrays and objects and keeps the strings. For an object the loop gives the
    // values, so its keys do not count as data; numbers, booleans and nulls are passed over.
    const std::function<void(const rec::Json&)> collect = [&](const rec::Json& value) {
        if (value.is_string())
            texts << QString::fromStdString(value.get<std::string>());
        else if (value.is_structured())
            for (const auto& item : value)
                collect(item);
    };
    for (const QByteArray& body : backend.replyBodies()) {
        // With exceptions switched off, a body that is no JSON gives a discarded value, and its
        // raw text is used instead. An empty body goes that way too and adds no word.
        const rec::Json parsed = rec::Json::parse(body.toStdString(), nullptr, false);
        if (parsed.is_discarded())
            texts << QString::fromUtf8(body);
        else
            collect(parsed);
    }
    if (signedInRecord())
        collect(signedInRecord()->toMap());
    const QLocale english(QLocale::English);
    // Qt counts months from 1 to 12 and, below, days from 1 (Monday) to 7.
    for (int i = 1; i <= 12; ++i)
        texts << english.monthName(i, QLocale::LongFormat) << english.monthName(i, QLocale::ShortFormat);
    for (int i = 1; i <= 7; ++i)
        texts << english.dayName(i, QLocale::LongFormat) << english.dayName(i, QLocale::ShortFormat);
    // The currency's own name, the same in every language, and the time of day.
    texts << NumFormat::currencyLabel() << QStringLiteral("FCFA XOF AM PM");
    // The unit names a merchant picks to save as a unit's value, sent as they stand.
    for (const StandardUnit& unit : kStandardUnits)
        texts << QString::fromLatin1(unit.value);
    QSet<QString> words;
    // Runs of two letters or more: "Kofi's 2nd" gives "kofi" and "nd", while the lone "s" is
    // dropped. The Unicode option makes accented letters count as letters, so a word is not split
    // at them.
    static const QRegularExpression word(QStringLiteral("[^\\W\\d_]{2,}"), QRegularExpression::UseUnicodePropertiesOption);
    for (const QString& text : texts)
        for (auto match = word.globalMatch(text); match.hasNext();)
            words.insert(match.next().captured(0).toCaseFolded());
    return words;
}

namespace {

// The text without what stands between marks, the innermost first (texts put into other texts
// are marked inside their marks).
QString outsideTheMarks(QString text)
{
    // A pair of marks with no other mark between them. For an outer text that holds a marked
    // "Cash" after "Total", the first pass removes "Cash" with its marks, the second removes
    // "Total" with the outer marks, and the third changes nothing and ends the loop. A mark
    // without its partner stays in the text.
    static const QRegularExpression innermost(QStringLiteral("\u27E6[^\u27E6\u27E7]*\u27E7"));
    for (QString before; before != text;) {
        before = text;
        text.remove(innermost);
    }
    return text;
}

// "text  [unknown words]" when rest shows words of `word` that are no data, else nothing.
std::optional<QString> unknownWords(const QString& text, const QString& rest, const QRegularExpression& word, const QSet<QString>& data)
{
    // With "kofi" as data, "Pay Kofi now" is reported as "Pay Kofi now  [Pay now]". The words keep
    // their own case in the report and are folded just for the look-up.
    QStringList unknown;
    for (auto match = word.globalMatch(rest); match.hasNext();) {
        const QString each = match.next().captured(0);
        if (!data.contains(each.toCaseFolded()))
            unknown << each;
    }
    if (unknown.isEmpty())
        return std::nullopt;
    return text + QStringLiteral("  [") + unknown.join(QLatin1Char(' ')) + QStringLiteral("]");
}

} // namespace

QStringList unmarkedTexts(const QStringList& texts, const QSet<QString>& data)
{
    // Rich text carries tag names such as "b" or "span" that would be taken for words. The tags go
    // from a copy, so the report still shows the text as it was given.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // A word of letters; a code with digits in it (CP850, A4) is no text of any language.
    static const QRegularExpression word(QStringLiteral("(?<![\\w])[^\\W\\d_]{2,}(?![\\w])"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    for (const QString& text : texts)
        if (const std::optional<QString> unknown = unknownWords(text, outsideTheMarks(QString(text).remove(tag)), word, data))
            found << *unknown;
    found.removeDuplicates();
    return found;
}

QStringList unmarkedPaintedTexts(const QStringList& painted, const QSet<QString>& data)
{
    // A marked text cut by an ellipsis, and a word cut so.
    static const QRegularExpression cutText(QStringLiteral("\u27E6[^\u27E6\u27E7\n]*\u2026"));
    static const QRegularExpression cutWord(QStringLiteral("[^\\W\\d_]+\u2026"), QRegularExpression::UseUnicodePropertiesOption);
    // Words of three letters or more: two capitals are a name's initials drawn in place of its picture.
    static const QRegularExpression word(QStringLiteral("(?<![\\w])[^\\W\\d_]{3,}(?![\\w])"), QRegularExpression::UseUnicodePropertiesOption);
    // Pieces drawn one after the other: a marked text drawn over several lines (or in several
    // fonts) is whole again between its marks.
    QString rest = outsideTheMarks(painted.join(QLatin1Char('\n')));
    // Whole marked texts are gone by now, so an opening mark still followed by an ellipsis is a
    // text that was cut. This must come before cutWord: from a cut "Total am…" that one would take
    // "am…" with the ellipsis, and "Total" would then be reported.
    rest.remove(cutText);
    rest.remove(cutWord);
    QStringList found;
    // The pieces are judged line by line again, so a finding names the piece that was painted and
    // not the joined text.
    for (const QString& line : rest.split(QLatin1Char('\n')))
        if (const std::optional<QString> unknown = unknownWords(line, line, word, data))
            found << *unknown;
    found.removeDuplicates();
    return found;
}

QStringList foreignTexts(const QStringList& texts, const QString& language, std::span<const TextPair> pairs)
{
    static const QRegularExpression french(QStringLiteral("[àâçéèêëîïôûùœÀÂÇÉÈÊÎÔÛ]"));
    QStringList found;
    for (const QString& text : texts) {
        for (const TextPair& pair : pairs) {
            // For "en" the French half of the pair is searched for; any other language searches
            // for the English half.
            const QString other = QString::fromUtf8(language == QLatin1String("en") ? pair.french : pair.english);
            // The text is escaped so that its dots and brackets are taken literally. The groups at
            // both ends want a non-word character or the end of the text, so "Sale" is found in
            // "Sale: 3" but not in "Sales".
            const QRegularExpression word(QStringLiteral("(^|\\W)") + QRegularExpression::escape(other) + QStringLiteral("($|\\W)"));
            if (word.match(text).hasMatch())
                found << text + QStringLiteral("  [") + other + QStringLiteral("]");
        }
        // This check works one way, as English texts have no accents to look for in French. It
        // adds the bare text, so a text can be listed both with a pair's words and without.
        if (language == QLatin1String("en") && french.match(text).hasMatch())
            found << text;
    }
    found.removeDuplicates();
    return found;
}

QStringList danglingParts(const QStringList& texts, bool wholeTexts)
{
    // Blanks between the brackets count as empty as well.
    static const QRegularExpression emptyBrackets(QStringLiteral("\\(\\s*\\)"));
    static const QRegularExpression endSeparator(QStringLiteral("(^\\s*[,\u2022\u00B7]|[,\u2022\u00B7]\\s*$)"));
    QStringList found;
    for (const QString& text : texts)
        if (emptyBrackets.match(text).hasMatch() || (wholeTexts && endSeparator.match(text).hasMatch()))
            found << text;
    found.removeDuplicates();
    return found;
}
