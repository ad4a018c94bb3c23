#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

struct xcb_connection_t;

// A client connection to an X server, for looking at another program's windows the way a
// window manager sees them.
class X11Session {
public:
    explicit X11Session(const QString& display);
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool isConnected() const { return m_connection != nullptr; }

    struct TopLevel {
        uint32_t id;
        QString title;
        bool viewable;
    };
    // The windows directly under the root window.
    QList<TopLevel> topLevels();
    // The viewable top-level windows with this title.
    QList<uint32_t> viewableWindowsTitled(const QString& title);
    // The names of the atoms in a window's _NET_WM_STATE.
    QStringList netWmState(uint32_t window);
    // The minimum size the window asks for (WM_NORMAL_HINTS), in device pixels; empty when none.
    QSize minimumSize(uint32_t window);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void requestClose(uint32_t window);

private:
    uint32_t atom(const char* name);
    QString atomName(uint32_t atom);

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
};
