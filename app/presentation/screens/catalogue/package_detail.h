#pragma once

#include "app/data/models/pos/package_models.h"
#include "app/presentation/components/restyle_once.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/screens/catalogue/package_line_delegate.h"

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class WriteAction;
template <typename Record>
class RecordListModel;

// One product package read from the backend, with its lines (product, quantity, package price).
// A user with the package edit right renames it, steps line quantities, changes line prices, adds
// catalogue products and removes lines, then sends only what differs from the stored package. A
// failed update keeps edit mode and every local change; a successful one (its answer, or found
// later while the page is open) leaves edit mode and reads the package again. While an update of
// the package is being checked, none is sent: Save is held. A refresh while editing drops the
// unsaved changes and stays in edit mode.
class PackageDetail : public QWidget {
    Q_OBJECT
public:
    explicit PackageDetail(QString code, QWidget* parent = nullptr);
    ~PackageDetail() override;

    QString code() const { return m_code; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isEditing() const { return m_editing; }
    const std::optional<PackageDetails>& details() const { return m_details; }
    const std::vector<EditablePackageItem>& items() const { return m_items; }
    const QStringList& removedProductIds() const { return m_removedProductIds; }
    QLineEdit* labelField() const { return m_labelField; }
    QListView* lines() const { return m_lines; }
    // Whether the edit actions show: details present, nothing running, and the edit right.
    bool showsActions() const;

    QCoro::Task<> _loadDetails();
    void startEditing();
    void _cancelEdit();
    QCoro::Task<> _saveUpdate();
    QCoro::Task<> _addProduct();
    QCoro::Task<> _changePrice(QString productId);
    // Plus (up) or minus on a line's quantity.
    void stepQuantity(const QString& productId, bool up);
    void removeLine(const QString& productId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _initEditionState();
    void refresh();
    void showLines();
    EditablePackageItem* itemOf(const QString& productId);

    QString m_code;
    bool m_loading = false;
    bool m_saving = false;
    bool m_editing = false;
    std::optional<PackageDetails> m_details;
    std::vector<EditablePackageItem> m_items;
    QStringList m_removedProductIds; // in the order of removal

    QLabel* m_title;
    QToolButton* m_edit;
    QToolButton* m_add;
    QToolButton* m_cancel;
    QToolButton* m_save;
    QStackedWidget* m_body;
    QScrollArea* m_scroll;
    QLabel* m_headerTitle;
    QLabel* m_headerCount;
    QLineEdit* m_labelField;
    QLabel* m_labelBox;
    QLabel* m_productsHeading;
    QLabel* m_noLines;
    QListView* m_lines;
    RecordListModel<EditablePackageItem>* m_model;
    PackageLineDelegate* m_delegate;
    QWidget* m_bottomBar;
    QPushButton* m_update;
    QWidget* m_savingLayer;
    RestyleOnce m_restyle;
    WriteAction* m_write;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
