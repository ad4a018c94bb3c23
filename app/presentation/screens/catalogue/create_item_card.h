#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QString>

#include <optional>

// One action of the create tab: an outlined card 55 high with the title in semi-bold and, when
// given, a second line in size 11 at the left, and the icon (35, brand colour) at the right.
// The whole card is the tap target.
class CreateItemCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 55;

    CreateItemCard(const QString& objectName, const QString& title, const std::optional<QString>& subtitle,
                   const QIcon& icon, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTexts(const QString& title, const std::optional<QString>& subtitle);
    std::optional<QString> subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_subtitle;
    QIcon m_icon;
};
