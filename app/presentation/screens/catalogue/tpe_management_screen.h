#pragma once

#include "app/data/models/auth/tpe_model.h"
#include "app/data/writes/write_outcome.h"
#include "app/presentation/components/record_list_model.h"

#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QComboBox;
class QLabel;
class StaleNotice;
class QListView;
class QStackedWidget;

class TpeListModel : public RecordListModel<TpeModel> {
public:
    explicit TpeListModel(QObject* parent = nullptr);
};

// One terminal user: a card (radius 12) with a card symbol in a circle (green when active, grey
// otherwise), the name, the e-mail and phone, the role and a switch showing the activation.
// Reports a click on the switch.
class TpeCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 84; // the card and the 8 between cards

    using QStyledItemDelegate::QStyledItemDelegate;

    // firstName and lastname, trimmed; "Non attribué" when that leaves nothing.
    static QString title(const TpeModel& tpe);
    // The e-mail (or "-"), " - ", the phone (or "-"); "Non attribué" when both are absent.
    static QString subtitle(const TpeModel& tpe);
    static QRect switchRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void switchPressed(const TpeModel& tpe);
};

// The terminal users of the merchant's account, filtered by role, each with a switch that turns
// its activation on or off (only with the terminal management right; a switch ignores presses
// while its request runs). A failed load keeps the list shown and says it could not be read.
// The backend's switch is a toggle without a value: one whose reply was lost may have switched,
// and a second one would undo it. So the list is read (again a little later while the card has
// not changed) before anything is said: a changed card is the switch made, an unchanged one is
// told as such, and without a list the change is told unconfirmed and a press on that switch
// reads the list again instead of toggling. Only the latest load writes the rows and ends the
// loading state: an older list landing last would show a stale state.
class TpeManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit TpeManagementScreen(QWidget* parent = nullptr);

    const std::vector<TpeModel>& tpes() const { return m_tpes; }
    std::vector<TpeModel> _filteredTpes() const;
    bool isLoading() const { return m_loading; }
    QComboBox* roleFilter() const { return m_filter; }
    QListView* list() const { return m_list; }

    // True when the list was read (and shown).
    QCoro::Task<bool> _loadTpes();
    QCoro::Task<> _toggleTpe(TpeModel tpe);

private:
    void showState();
    // After a toggle without an answer: whether the list shows that card switched.
    QCoro::Task<WriteOutcome> lookUpToggle(TpeModel before);

    std::vector<TpeModel> m_tpes;
    bool m_loading = false;
    QString m_roleFilter = QStringLiteral("Tous");
    QSet<QString> m_toggling;
    QSet<QString> m_unverified; // toggled without an answer, and no list has come since
    quint64 m_loads = 0;        // loads started: a load that is not the latest writes nothing
    QStackedWidget* m_body;
    QLabel* m_empty = nullptr;
    StaleNotice* m_notice = nullptr;
    QComboBox* m_filter;
    QListView* m_list;
    TpeListModel* m_model;
    TpeCardDelegate* m_delegate;
};
