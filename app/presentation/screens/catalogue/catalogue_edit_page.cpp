/*
 * Builds the common frame of the edit screens and runs their save. The constructor lays out the
 * bar and the scrolling form and makes the Save button with its WriteAction; a derived page adds
 * its fields to form(), then calls finish(), which puts Save under them. A press goes to the
 * derived _submit(), which can hand its order to sendWrite(); that covers the page through
 * setBusy(), waits for the WriteAction and uncovers it.
 */
#include "app/presentation/screens/catalogue/catalogue_edit_page.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// The row comes back without a parent, for the caller to place. *secondLabel is written only when
// there is a second line; otherwise it keeps its value, so set it to nullptr beforehand if it will
// be read.
QWidget* switchRow(const QString& objectName, const QString& title, const std::optional<QString>& second, ToggleSwitch* toggle,
                   QLabel** secondLabel)
{
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = styledLabel(objectName + QStringLiteral("Title"), 14, QFont::Medium, std::nullopt, title);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (second) {
        QLabel* note = styledLabel(objectName + QStringLiteral("Note"), 12, QFont::Normal, QColor(Qt::gray), *second);
        note->setWordWrap(true);
        texts->addWidget(note);
        if (secondLabel)
            *secondLabel = note;
    }
    line->addLayout(texts, 1);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

QWidget* formCard(const QString& objectName, std::initializer_list<QWidget*> widgets)
{
    auto* card = new QFrame;
    card->setObjectName(objectName);
    // The selector names this one card: QLabel is itself a QFrame, so a bare QFrame rule would
    // draw a border round the labels inside too.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgba(128,128,128,0.35); border-radius: 12px; }").arg(objectName));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(10);
    for (QWidget* widget : widgets)
        column->addWidget(widget);
    return card;
}

QComboBox* formDropDown(const QString& objectName)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setMinimumHeight(44);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

CatalogueEditPage::CatalogueEditPage(const QString& objectName, const std::optional<QString>& image, int imageSide, QWidget* parent)
    : QWidget(parent)
    , m_form(new QVBoxLayout)
{
    setObjectName(objectName);
    CustomAppBarOptions bar;
    bar.title = styledLabel(objectName + QStringLiteral("Title"), 18, QFont::Bold, std::nullopt,
                            Texts::edit2());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName + QStringLiteral("Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(objectName + QStringLiteral("Form"));
    content->setMaximumWidth(720);
    m_form->setParent(nullptr);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(20, 12, 20, 24);
    outer->addLayout(m_form);
    m_form->setSpacing(12);
    if (image && !image->trimmed().isEmpty()) {
        auto* picture = new NetworkImageView(*image, 12);
        picture->setObjectName(objectName + QStringLiteral("Image"));
        picture->setFixedSize(imageSide, imageSide);
        m_form->addWidget(picture, 0, Qt::AlignHCenter);
        // Nothing shows in its place when the picture cannot be had.
        connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, picture, [picture] {
            picture->setVisible(!picture->showsFallback());
        });
    }
    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    // The form takes the width up to its largest, centred.
    centring->addStretch(1);
    // In a view 510 wide the form gets about 500. At 1020 its share would be 1000, but its maximum
    // of 720 stops it and the two stretches split the other 300. The side margins count in the
    // 720, so the fields get at most 680.
    centring->addWidget(content, 100);
    centring->addStretch(1);
    scroll->setWidget(centred);
    column->addWidget(scroll, 1);

    // The callback reads m_write when pressed, by which time it is set; m_write has to be made
    // second, since it binds the button created here.
    m_save = new BusyButton(objectName + QStringLiteral("Save"), [this] {
        if (m_write->mayPress() || m_write->heldBy())
            _submit();
    }, 48);
    m_save->setText(Texts::save());
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    m_write->setCloseResult(true);
    m_write->bindButton(m_save->button());
    m_write->setDoneText(Texts::updateCompletedSuccessfully());
    m_write->setTell(CatalogueMessages::writeTeller(this));
}

void CatalogueEditPage::setWriteTarget(const QString& target)
{
    m_write->setTarget(target);
}

// The result comes back even if the page was destroyed during the wait, so the caller needs its
// own guard before it touches the page again.
QCoro::Task<WriteResult> CatalogueEditPage::sendWrite(WriteOrder order)
{
    QPointer<CatalogueEditPage> self(this);
    setBusy(true);
    const WriteResult result = co_await m_write->send(std::move(order));
    if (self)
        setBusy(false);
    co_return result;
}

// Call it once, after the last field: Save belongs to no layout before this, and a field added
// later would land under the button and the closing stretch.
void CatalogueEditPage::finish()
{
    m_form->addSpacing(8);
    m_form->addWidget(m_save);
    // What holds Save back: an update of the item being checked, until when.
    auto* beingChecked = styledLabel(objectName() + QStringLiteral("BeingChecked"), 13, QFont::Normal);
    beingChecked->setWordWrap(true);
    m_form->addWidget(beingChecked);
    m_write->setNoticeLabel(beingChecked);
    m_form->addStretch(1);
}

// Calls do not nest: two setBusy(true) share one cover and the first setBusy(false) removes it. A
// page that covers itself for a read and then calls sendWrite() is uncovered when the write ends.
void CatalogueEditPage::setBusy(bool busy)
{
    m_save->setBusy(busy);
    if (busy && !m_cover) {
        m_cover = new FullScreenLoader(this);
        m_cover->show();
        m_cover->raise();
    } else if (!busy && m_cover) {
        // Deleting the cover also clears the QPointer, so the next busy spell makes a new one.
        delete m_cover.data();
    }
}


bool CatalogueEditPage::isCoveredByLoader() const
{
    return m_cover != nullptr;
}
