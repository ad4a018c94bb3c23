#pragma once

#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"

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

// A switch row: the title over an optional second line at the left, the switch at the right.
QWidget* switchRow(const QString& objectName, const QString& title, const std::optional<QString>& second, ToggleSwitch* toggle,
                   QLabel** secondLabel = nullptr);
// A rounded card holding widgets one under the other.
QWidget* formCard(const QString& objectName, std::initializer_list<QWidget*> widgets);
// A drop-down 44 high.
QComboBox* formDropDown(const QString& objectName);

// The frame of the catalogue edit screens: the title bar "Editer" / "Edit", the item's picture
// at the top when it has one (side × side, rounded; nothing when it cannot be had), the form in
// a scrolling column and the Save button ("Enregistrer" / "Save") at its end. The update goes
// through MerchantBloc; the page follows its own request only, never another request of the
// same kind: while it runs Save is disabled and the form is covered by the full-screen loader;
// when it ends with its kind's success state the page shows "Mise à jour effectuée avec succès"
// in green and closes with true; otherwise it shows the failed-load message and keeps the form.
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
    // Adds event to MerchantBloc unless the page's request still runs; its outcome is the last
    // state that very request emitted.
    template <typename Kind, typename Event>
    void send(Event event)
    {
        m_request->start(m_bloc, std::move(event), [this](const MerchantStatePtr& last) {
            onEnded(stateAs<RequestState<Kind, RequestPhase::success>>(last) != nullptr);
        });
    }
    virtual void _submit() = 0;
    // Save disabled and the form covered by the full-screen loader (while the page's request, or
    // a read it makes first, runs).
    void setBusy(bool busy);

private:
    void onEnded(bool succeeded);

    QVBoxLayout* m_form;
    BusyButton* m_save;
    QPointer<FullScreenLoader> m_cover;
    QPointer<MerchantBloc> m_bloc;
    OwnRequest* m_request;
};
