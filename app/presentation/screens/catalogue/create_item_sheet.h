#pragma once

#include "app/data/models/record.h"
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
class QComboBox;
class RegisterFormField;

// The frame shared by the create tab's sheets: the title row, the fields, and the "Créer"/
// "Create" button, which shows the wave loader while the tab's busy flag is set and ignores
// presses meanwhile (a second press would create the item twice). A sheet works on the tab's
// state; the tab resets the form when the sheet closes.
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

    CreateItemForm& form();
    // A text line bound to field of the tab's form (filled from it, writing back each change),
    // labelled label, checked by validator (none: no check).
    RegisterFormField* boundLine(const QString& objectName, const QString& label, QString CreateItemForm::*field,
                                 Validator validator = {});
    // Sends the sheet's request with the tab's busy flag set. When the reply's successKey is
    // true: the green message (the reply's own "message" when replyMessageOnSuccess and it has
    // one, else "Succès !") and the sheet closes. When its "unconfirmed" is true (the reply was
    // lost: the item may have been made), its "message" in a plain note and the sheet stays.
    // Otherwise the red message (the reply's, else the generic failure) and the sheet stays.
    using Request = std::function<QCoro::Task<std::optional<rec::Json>>()>;
    QCoro::Task<> runCreation(Request request, const char* successKey, bool replyMessageOnSuccess = false);
    // Once a creation of the item the sheet holds (target gives its record's target for what is
    // typed now) settles done outside the sheet's own press (a later look-up, the background
    // checker, another screen), the sheet says so and closes as after its own answer; created runs
    // first (a list to reload).
    void closeOnceCreated(std::function<QString()> target, std::function<void()> created = {});
    // Set while the sheet's own press runs: its own answer is told by the press.
    class Pressing {
    public:
        explicit Pressing(CreateItemSheet* sheet) : m_sheet(sheet) { sheet->m_pressing = true; }
        ~Pressing()
        {
            if (m_sheet)
                m_sheet->m_pressing = false;
        }
        Pressing(const Pressing&) = delete;
        Pressing& operator=(const Pressing&) = delete;

    private:
        QPointer<CreateItemSheet> m_sheet;
    };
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
    bool m_pressing = false;
};
