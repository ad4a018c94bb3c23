#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

// A payment method to choose: a row on the brand colour at 15 % with, at the left (one share),
// a brand-coloured tile showing the method's picture or icon tinted in the given colour, and
// at the right (three shares) the label. The whole row is one button.
class PaymentImageButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kTileWidth = 65;
    static constexpr int kTileHeight = 50;

    struct Options {
        std::optional<QString> assetPath; // e.g. "assets/images/wallet.png"
        std::optional<QIcon> icon;
        QString label;
        std::optional<QColor> color;      // of the picture or icon; white when absent
        std::function<void()> onTap;
    };

    explicit PaymentImageButton(Options options, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture or icon fitted into box and tinted, kept while the box and pixel ratio stay.
    const QPixmap& preparedSymbol(const QSizeF& box);

    Options m_options;
    QPixmap m_picture;
    QPixmap m_symbol;
    QSizeF m_symbolBox;
    qreal m_symbolRatio = 0;
};
