#pragma once

#include "app/data/requests/read_result.h"

#include <QLabel>

#include <functional>
#include <optional>

class KeptListState;

// A line over a list or a figure that the last refresh could not update: hidden while what is
// shown is fresh; otherwise it says that it is not up to date and why, so that a failed refresh
// is never read as the backend's answer. The text follows the active language.
class StaleNotice : public QLabel {
    Q_OBJECT
public:
    // Why the refresh did not come: no reply (time-out, no connection), a reply that is no answer
    // (an error status, an unreadable body), or a failure that does not say which.
    enum class Cause { noReply, serverError, failed };

    explicit StaleNotice(const QString& objectName, QWidget* parent = nullptr);

    // Stale for that cause; `shown` (optional, in the active language) tells what is shown instead.
    void setStale(Cause cause, std::function<QString()> shown = {});
    void setFresh();
    bool isStale() const { return m_cause.has_value(); }

    // "Not refreshed: …" for that cause, in the active language.
    static QString causeText(Cause cause);
    static Cause causeOf(ReadFailure failure);

    // Stale, for the cause of the failed read, while a list is kept after it; fresh otherwise.
    void showFor(const KeptListState& list, std::function<QString()> shown = {});

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::optional<Cause> m_cause;
    std::function<QString()> m_shown;
};
