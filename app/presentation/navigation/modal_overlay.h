#pragma once

#include "app/presentation/navigation/navigator.h"

#include <QVariantAnimation>
#include <QWidget>

// A modal route on screen: a barrier over the whole navigator holding the route's content,
// centred for a dialog, at the bottom (rising into place) for a bottom sheet.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSheetMaximumWidth = 640;
    static constexpr int kDialogMinimumWidth = 280;
    static constexpr int kDialogMaximumWidth = 560;

    // Holds the content build makes, given this barrier to build it in (or made elsewhere and
    // moved here), shows it and starts the entrance.
    ModalOverlay(const Navigator::ModalBuilder& build, RouteKind kind, const ModalOptions& options, QWidget* parent);

    QWidget* content() const { return m_content; }
    RouteKind kind() const { return m_kind; }
    // Where the content sits once the entrance is over.
    QRect restingContentGeometry() const;

signals:
    // A press on the barrier, outside the content.
    void barrierPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeContent();

    QWidget* m_content = nullptr;
    RouteKind m_kind;
    ModalOptions m_options;
    QVariantAnimation m_entrance;
    qreal m_progress = 0;
};
