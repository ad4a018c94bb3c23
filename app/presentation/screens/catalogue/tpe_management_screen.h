#pragma once

#include "app/data/models/auth/tpe_model.h"
#include "app/data/writes/write_outcome.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/app_owners.h"

#include <QSet>

#include <functional>
#include <QStyledItemDelegate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class KeptListPage;
class QComboBox;
class QListView;
class WriteAction;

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

    // Whether the terminal's switch is being checked (its last switch's outcome is unknown): it
    // is then drawn neither on nor off.
    std::function<bool(const TpeModel&)> isChecking;

signals:
    void switchPressed(const TpeModel& tpe);
};

// The terminal users of the merchant's account, filtered by role, each with a switch that turns
// its activation on or off (only with the terminal management right; a switch ignores presses
// while its request runs). The list is read one read at a time (kept_list.h): a failed read keeps
// the list shown and says why it is not refreshed, and a reload never hides it behind the loader.
// The backend's switch is a toggle without a value: one whose reply was lost may have switched,
// and a second one would undo it. So it goes through the write pipeline: while its outcome is
// unknown the switch is held (drawn as being checked, a press says until when and sends nothing),
// and once a look-up of the list settles it, whoever made the look-up, the list read again shows
// what the backend holds.
class TpeManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit TpeManagementScreen(const AppOwners& owners, QWidget* parent = nullptr);

    const std::vector<TpeModel>& tpes() const { return m_tpes.items(); }
    std::vector<TpeModel> _filteredTpes() const;
    bool isLoading() const { return m_tpes.isReading(); }
    const KeptListState& listState() const { return m_tpes; }
    QComboBox* roleFilter() const { return m_filter; }
    QListView* list() const { return m_list; }

    // True when the list was read (and shown): a read asked for now, after the one under way.
    QCoro::Task<bool> _loadTpes();
    QCoro::Task<> _toggleTpe(TpeModel tpe);

private:
    void showState();
    void listRead(bool gave);
    // A switch settled by a look-up: said, and the list read again.
    // Follows every terminal's switch, whoever settled it.
    void followSwitches();

    KeptList<TpeModel> m_tpes;
    QString m_roleFilter = QStringLiteral("Tous");
    QSet<QString> m_toggling;
    WriteAction* m_write = nullptr; // the terminals' switches: one held per terminal while checked
    KeptListPage* m_body = nullptr;
    QComboBox* m_filter;
    QListView* m_list;
    TpeListModel* m_model;
    TpeCardDelegate* m_delegate;
};
