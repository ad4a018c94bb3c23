#pragma once

#include "app/presentation/state/app_owners.h"
#include "app/utils/clock.h"

#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class LanguageChip;
class LanguageCubit;
class QAbstractButton;
class QLabel;

// The first screen when no session was restored: a full-window picture that changes every
// 10 s, the brand row, the tagline, the language chip, and the sign-in and sign-up buttons.
class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kImagePeriod{10000};
    static constexpr int kCrossFadeMs = 800;
    static const QStringList images;

    // The system clock and a generator seeded by the platform.
    explicit WelcomeScreen(const AppOwners& owners, QWidget* parent = nullptr);
    // A clock and a seed of the caller's (tests).
    WelcomeScreen(const AppOwners& owners, Clock& clock, quint32 seed, QWidget* parent = nullptr);

    int currentImageIndex() const { return _currentImageIndex; }
    int previousImageIndex() const { return _previousImageIndex; }
    // The active language code: the holder's choice, "fr" before there is one.
    QString getCurrentLangCode() const;
    QString getTagline() const;
    // Opens the language sheet over the window.
    void showLanguagePicker();
    // Whether the current picture is decoded and fully drawn (it is decoded off the UI thread,
    // so the first frame does not wait for it, and then fades in).
    bool hasPicture() const
    {
        return !m_picture.isNull() && m_pictureIndex == _currentImageIndex && m_crossFade.state() != QAbstractAnimation::Running;
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    WelcomeScreen(const AppOwners& owners, Clock& clock, QRandomGenerator random, QWidget* parent);
    void initState(Clock& clock);
    void build();
    void retranslate();
    void onImageTick();
    int nextRandom();
    void loadPicture(bool crossFade);
    void loadLogo();
    LanguageCubit* languageCubit() const;

    AppOwners m_owners;
    int _currentImageIndex = 0;
    int _previousImageIndex = -1;
    QRandomGenerator _random;
    std::unique_ptr<PeriodicTimer> _imageTimer;

    QPointer<LanguageCubit> m_languageCubit;
    LanguageChip* m_chip = nullptr;
    QLabel* m_tagline = nullptr;
    QLabel* m_logo = nullptr;
    QAbstractButton* m_signIn = nullptr;
    QAbstractButton* m_signUp = nullptr;
    QPixmap m_picture;
    int m_pictureIndex = -1;
    QPixmap m_fadingPicture;
    QVariantAnimation m_crossFade;
    quint64 m_pictureRequest = 0;
    QTimer m_resized;
    bool m_painted = false;
};
