#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class RoundedIconSquare;

// A plain entry of the settings lists: the leading symbol in a rounded square, the title (12.5,
// weight 500) with an optional subtitle under it, and a trailing control (a right chevron when
// none is given). A click anywhere but on the trailing control runs onTap; without onTap the
// entry only shows.
class SettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kChevronSize = 22;

    struct Options {
        std::optional<QIcon> icon;
        std::optional<QString> iconText; // a short text in place of the icon ("Fr", "V")
        QString title;
        std::function<void()> onTap;
        QString subtitle;
        QWidget* trailing = nullptr;       // the chevron when absent
        bool noTrailing = false;           // no trailing control at all
        std::optional<QColor> containerColor;
        std::optional<QColor> iconColor;
        int horizontalPadding = 10;
        int subtitlePixelSize = 12;
    };

    SettingsTile(const QString& objectName, const Options& options, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QWidget* trailing() const { return m_trailing; }
    // Replaces the trailing control (the old one is deleted).
    void setTrailing(QWidget* trailing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_trailing = nullptr;
    bool m_hovered = false;
};

// The builder the settings screens use: tile("passwordTile", {.icon = ..., .title = ...}).
SettingsTile* tile(const QString& objectName, const SettingsTile::Options& options);
