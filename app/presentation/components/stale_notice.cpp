/*
 * Keeps a warning label in step with the last read of a list. showFor turns the list's state into
 * a cause, setStale stores that cause with the function for the extra text, and retranslate builds
 * the sentence from the two. Because both are kept, the sentence can be built again when the
 * language changes.
 */
#include "app/presentation/components/stale_notice.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/state/kept_list.h"

#include <QEvent>

StaleNotice::StaleNotice(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("QLabel { color: #E65100; background: rgba(255, 152, 0, 30); border-radius: 8px;"
                                 " padding: 6px 10px; font-size: 13px; font-weight: 600; }"));
    hide();
}

QString StaleNotice::causeText(Cause cause)
{
    switch (cause) {
    case Cause::noReply:
        return Texts::notRefreshedTheServerDoesNot();
    case Cause::serverError:
        return Texts::notRefreshedTheServerAnsweredWith();
    case Cause::failed:
        break;
    }
    return Texts::notRefreshedTheReadFailed();
}

StaleNotice::Cause StaleNotice::causeOf(ReadFailure failure)
{
    switch (failure) {
    case ReadFailure::noReply:
        return Cause::noReply;
    case ReadFailure::refused:
        return Cause::serverError;
    case ReadFailure::none:
        break;
    }
    return Cause::failed;
}

void StaleNotice::showFor(const KeptListState& list, std::function<QString()> shown)
{
    // A failure with no list kept counts as fresh here: nothing is on show that could be out of
    // date.
    if (list.hasList() && list.failure())
        setStale(causeOf(*list.failure()), std::move(shown));
    else
        setFresh();
}

void StaleNotice::setStale(Cause cause, std::function<QString()> shown)
{
    m_cause = cause;
    m_shown = std::move(shown);
    retranslate();
    show();
}

void StaleNotice::setFresh()
{
    m_cause.reset();
    m_shown = {};
    clear();
    hide();
}

void StaleNotice::retranslate()
{
    // A language change also reaches a hidden, fresh notice, which has no cause to put into words.
    if (!m_cause)
        return;
    QString text = causeText(*m_cause);
    // Called again at each rebuild, so whatever the function captures must live as long as the
    // notice is stale.
    if (m_shown)
        text += QLatin1Char(' ') + m_shown();
    setText(text);
}

void StaleNotice::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QLabel::changeEvent(event);
}
