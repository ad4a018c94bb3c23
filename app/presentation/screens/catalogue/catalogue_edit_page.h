#pragma once

#include "app/data/writes/write_pipeline.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class BusyButton;
class FullScreenLoader;
class QComboBox;
class QLabel;
class QVBoxLayout;
class ToggleSwitch;
class WriteAction;

// A switch row: the title over an optional second line at the left, the switch at the right.
QWidget* switchRow(const QString& objectName, const QString& title, const std::optional<QString>& second, ToggleSwitch* toggle,
                   QLabel** secondLabel = nullptr);
// A rounded card holding widgets one under the other.
QWidget* formCard(const QString& objectName, std::initializer_list<QWidget*> widgets);
// A drop-down 44 high.
QComboBox* formDropDown(const QString& objectName);

// The frame of the catalogue edit screens: the title bar "Editer" / "Edit", the item's picture
// at the top when it has one (side × side, rounded; nothing when it cannot be had), the form in
// a scrolling column and the Save button ("Enregistrer" / "Save") at its end. The update is the
// page's write (sendWrite): while it runs Save is disabled and the form is covered by the
// full-screen loader; once it is done (its answer, or found later while the page is open) the page
// shows "Mise à jour effectuée avec succès" in green and closes with true; otherwise it says why
// (the backend's words for a refusal) and keeps the form. While an update of the item is being
// checked, Save is held.
class CatalogueEditPage : public QWidget {
    Q_OBJECT
public:
    BusyButton* saveButton() const { return m_save; }
    bool isCoveredByLoader() const;

protected:
    CatalogueEditPage(const QString& objectName, const std::optional<QString>& image, int imageSide, QWidget* parent);

    // The column the form's fields go in; call finish() once they are in.
    QVBoxLayout* form() const { return m_form; }
    void finish();
    // The item's target: Save is held while a write on it is being checked.
    void setWriteTarget(const QString& target);
    // Sends the update with Save busy and the form covered.
    QCoro::Task<WriteResult> sendWrite(WriteOrder order);
    WriteAction* write() const { return m_write; }
    virtual void _submit() = 0;
    // Save disabled and the form covered by the full-screen loader (while the page's request, or
    // a read it makes first, runs).
    void setBusy(bool busy);

private:
    QVBoxLayout* m_form;
    BusyButton* m_save;
    QPointer<FullScreenLoader> m_cover;
    WriteAction* m_write;
};
