#pragma once

#include "app/data/models/pos/service_package_models.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/screens/catalogue/service_line_delegate.h"

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>
#include <vector>

class FullScreenLoader;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class WriteAction;
template <typename Record>
class RecordListModel;

// One service package with its services. A user with the service-package edit right edits it
// in place (label, description, lines with their consumptions and price, lines added or
// removed) and sends one update carrying only what differs from the stored package, or deletes
// it. Both are writes on the package: while one is being checked, neither is offered. The page
// closes with true once a deletion is done and leaves edit mode and loads the package again once
// an update is, by their answer or found later while the page is open. A refusal says the
// backend's words; a deletion refused without words says the package may have been sold.
class ServicePackageDetail : public QWidget {
    Q_OBJECT
public:
    explicit ServicePackageDetail(QString servicePackageId, QWidget* parent = nullptr);
    ~ServicePackageDetail() override;

    // What a save sends for the given edits of stored, or the message that stops it.
    using Update = std::variant<UpdateServicePackageRequest, QString>;
    static Update updateFor(const ServicePackageDetails& stored, const QString& label, const QString& description,
                            const std::vector<EditableServiceItem>& lines, const QStringList& removedProductIds);

    const QString& servicePackageId() const { return m_id; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isEditing() const { return m_editing; }
    const std::optional<ServicePackageDetails>& details() const { return m_details; }
    const std::vector<EditableServiceItem>& editableServices() const;
    const QStringList& removedProductIds() const { return m_removed; }
    QLineEdit* labelInput() const { return m_labelInput; }
    QPlainTextEdit* descriptionInput() const { return m_descriptionInput; }
    QListView* servicesList() const { return m_lines; }
    QString title() const;
    QString countText() const;
    // The title-bar buttons shown now, by object name.
    QStringList shownActions() const;

    QCoro::Task<> _loadDetails();
    void _initEditionState();
    void _startEdit();
    void _cancelEdit();
    QCoro::Task<> _changeConsumptions(QString productId);
    QCoro::Task<> _changePrice(QString productId);
    void _removeService(const QString& productId);
    QCoro::Task<> _addService();
    QCoro::Task<> _saveUpdate();
    QCoro::Task<> _delete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showLines();
    void fitLines();
    int lineIndex(const QString& productId) const;
    void replaceLine(const QString& productId, const EditableServiceItem& line);

    // What follows a write on the package found done (by this page's answer or a look-up).
    void showDone(const QString& kind);

    QString m_id;
    WriteAction* m_write = nullptr;
    bool m_loading = false;
    bool m_saving = false;
    bool m_editing = false;
    std::optional<ServicePackageDetails> m_details;
    QStringList m_removed;

    QLabel* m_title;
    QToolButton* m_edit;
    QToolButton* m_deleteButton;
    QToolButton* m_add;
    QToolButton* m_cancel;
    QToolButton* m_save;
    QStackedWidget* m_body;
    QWidget* m_content;
    QLabel* m_reference;
    QLabel* m_count;
    QLabel* m_labelView;
    QLineEdit* m_labelInput;
    QLabel* m_descriptionView;
    QPlainTextEdit* m_descriptionInput;
    QLabel* m_noLines;
    QListView* m_lines;
    RecordListModel<EditableServiceItem>* m_model;
    ServiceLineDelegate* m_delegate;
    QWidget* m_bottomBar;
    QPushButton* m_update;
    FullScreenLoader* m_overlay = nullptr;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
