#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

// The leading symbol of settings entries: a 33 × 33 square with rounded corners holding the
// icon (17, in the icon colour) when one is given, else a short text ("Fr", "En") in black,
// 12, extra bold.
class RoundedIconSquare : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 33;
    static constexpr int kIconSize = 17;

    struct Options {
        std::optional<QIcon> icon;
        std::optional<QString> text;
        std::optional<QColor> iconColor;   // black when absent
        std::optional<QColor> squareColor; // 0xFFC7C7C7 when absent
    };

    explicit RoundedIconSquare(Options options, QWidget* parent = nullptr);

    bool showsIcon() const { return m_options.icon.has_value(); }
    bool showsText() const { return !showsIcon() && m_options.text.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
};
