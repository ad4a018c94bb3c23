#pragma once

#include "app/data/models/record.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/titled_sheet.h"
#include "app/presentation/screens/catalogue/create_item_state.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class BusyButton;
class CreateItemScreen;
class WriteAction;
class QComboBox;
class RegisterFormField;

// The frame shared by the create tab's sheets: the title row, the fields, and the "Créer"/
// "Create" button, which shows the wave loader while the tab's busy flag is set and ignores
// presses meanwhile (a second press would create the item twice). A sheet works on the tab's
// state; the tab resets the form when the sheet closes.
//
// Each sheet makes one write (a creation, a supply) through its WriteAction: "Créer" is held while
// a write on the item the sheet holds is being checked, and the sheet closes once that write is
// done, whether its own answer, a later look-up or another screen told it.
class CreateItemSheet : public TitledSheet {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;

    CreateItemSheet(CreateItemScreen* tab, const QString& objectName, const QString& title, QWidget* parent = nullptr);

    BusyButton* createButton() const { return m_create; }

    // The checks the sheets share: a text that is blank once trimmed is missing; "Au moins 3"
    // counts the trimmed text too.
    static std::optional<QString> required(const QString& text);
    static std::optional<QString> atLeastThree(const QString& text);

protected:
    // What the create button does once it may act (the tab is there and not busy).
    virtual void create() = 0;
    // Whether the form holds what a write needs before "Créer" is offered (a supply: a product).
    virtual bool readyToCreate() const { return true; }

    // The sheet's write: its target follows what the sheet holds (setTarget).
    WriteAction* write() const { return m_write; }
    // Sends the sheet's write with the tab's busy flag set. Done: the green message (the reply's
    // own "message" when replyMessageOnSuccess and it has one, else "Succès !") and the sheet
    // closes. Being checked: the notice, and the sheet stays with "Créer" held. Otherwise the red
    // message (the backend's words for a refusal) and the sheet stays. A sheet closed meanwhile has
    // its outcome told on the tab beneath.
    QCoro::Task<WriteResult> runWrite(WriteOrder order);
    void setReplyMessageOnSuccess(bool own) { m_replyMessageOnSuccess = own; }
    // Runs once an item of the sheet is made, by its own write or found by a look-up while the
    // sheet was open (a list to reload).
    void whenCreated(std::function<void()> created);
    CreateItemForm& form();
    // A text line bound to field of the tab's form (filled from it, writing back each change),
    // labelled label, checked by validator (none: no check).
    RegisterFormField* boundLine(const QString& objectName, const QString& label, QString CreateItemForm::*field,
                                 Validator validator = {});
    // Puts the create button under the fields, outside the part that scrolls.
    void addCreateButton();
    // Empties box and fills it with (text, value) pairs, first noneText (value: none) when
    // given; keeps selected chosen, else no entry (or the none entry).
    static void refill(QComboBox* box, const std::vector<std::pair<QString, QString>>& entries,
                       const std::optional<QString>& selected, const std::optional<QString>& noneText = {});
    // The chosen value of a box filled by refill; none for no choice or the none entry.
    static std::optional<QString> chosen(const QComboBox* box);

    QPointer<CreateItemScreen> m_tab;

private:
    BusyButton* m_create;
    WriteAction* m_write;
    bool m_replyMessageOnSuccess = false;
};
