#pragma once

#include "app/presentation/navigation/navigator.h"

#include <QImage>
#include <QVariantAnimation>

class QAbstractButton;
#include <QWidget>

#include <functional>

// A modal route on screen: a barrier over the whole navigator holding the route's content,
// centred for a dialog, at the bottom (rising into place) for a bottom sheet. Enter that no
// control of the content takes (a text line passes it on) presses the content's default action.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSheetMaximumWidth = 640;
    // The least room a bottom sheet leaves above it, however much its content asks for.
    static constexpr int kSheetTopGap = 48;
    static constexpr int kDialogMinimumWidth = 280;
    static constexpr int kDialogMaximumWidth = 560;

    // Holds the content build makes, given this barrier to build it in (or made elsewhere and
    // moved here); enter() then shows its entrance.
    ModalOverlay(const Navigator::ModalBuilder& build, RouteKind kind, const ModalOptions& options, QWidget* parent);
    ~ModalOverlay() override;

    // Starts the entrance over the page as the window shows it now, before the barrier shows; a
    // barrier kept between openings starts it again from the beginning.
    void enter();

    QWidget* content() const { return m_content; }
    RouteKind kind() const { return m_kind; }
    const ModalOptions& options() const { return m_options; }
    // Where the content sits once the entrance is over.
    QRect restingContentGeometry() const;
    // Whether the entrance still runs (the barrier darkens, a sheet rises).
    bool isEntering() const { return m_entrance.state() == QAbstractAnimation::Running; }
    // A bottom sheet this share of the navigator's height tall (none: as tall as its content
    // asks), from its next opening on.
    void setSheetHeight(std::optional<qreal> share) { m_options.sheetHeight = share; }
    // Readies a barrier kept hidden for its opening: styles its content, lays it out at its
    // resting size and paints it once out of sight, so that opening it only draws it again. In
    // steps for the turns of the event loop: band of bands (from the top) is painted, the first
    // styling and laying out too.
    void prepare(int band = 0, int bands = 1);

    // Makes button the action Enter presses anywhere in the dialog or sheet that holds it (or, with
    // marked false, no longer). A dialog without a text field opens with the focus on it.
    static void markDefaultAction(QWidget* button, bool marked = true);
    // The default action of content that can be pressed now: a button marked so, or a push
    // button made default, visible and enabled; nullptr when none.
    static QAbstractButton* defaultActionOf(const QWidget* content);
    // Makes button (or, for nullptr, none) the action Escape presses in a dialog that a tap
    // outside does not close: its only acknowledgement ("OK"), which such a dialog needs to be
    // left from the keyboard.
    static void markEscapeAction(QWidget* button, bool marked = true);
    // That action of content when it can be pressed now; nullptr when none.
    static QAbstractButton* escapeActionOf(const QWidget* content);

signals:
    // A press on the barrier, outside the content.
    void barrierPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeContent();
    // While the barrier darkens, what lies beneath it is painted once into m_beneath and each
    // frame of the entrance is painted from it; the routes below are painted again once it ends.
    void keepWhatIsBeneath();
    // The same picture copied from what the window already shows, when it can be.
    void takeWhatIsBeneathFromTheWindow();
    // The navigator's background and the routes below this one within area (the navigator's
    // coordinates), painted anew.
    QImage pictureOfRoutesBelow(Navigator& navigator, const QRect& area) const;
    void letGoOfWhatIsBeneath();
    // The first button of content that is marked so and can be pressed now.
    static QAbstractButton* pressableActionOf(const QWidget* content, const std::function<bool(const QAbstractButton*)>& marked);

    QWidget* m_content = nullptr;
    RouteKind m_kind;
    ModalOptions m_options;
    QVariantAnimation m_entrance;
    qreal m_progress = 0;
    QImage m_beneath;
};
