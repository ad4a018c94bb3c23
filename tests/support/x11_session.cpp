/*
 * Inspects and controls windows over a raw XCB connection. Each query sends a request and at once
 * blocks for its reply, and a missing reply gives an empty or zero result instead of an error.
 * Replies are allocated by XCB and released with free(), so values are copied out before that.
 * Window searches build on topLevels(), while property reads and the close request resolve the
 * atoms they need by name through atom().
 */
#include "support/x11_session.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

X11Session::X11Session(const QString& display)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect() returns an object even when it fails, so the error has to be asked for, and
    // the failed connection must still be released. m_connection then stays null.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    // Only the first screen's root is used, whatever screen the display name selects.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

X11Session::~X11Session()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

uint32_t X11Session::atom(const char* name)
{
    // The 0 (only_if_exists) makes the server create an unknown atom, so a result of 0 means the
    // request itself failed.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t result = reply ? reply->atom : 0;
    std::free(reply);
    return result;
}

QString X11Session::atomName(uint32_t value)
{
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr);
    if (!reply)
        return {};
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

QList<X11Session::TopLevel> X11Session::topLevels()
{
    QList<TopLevel> result;
    if (!m_connection)
        return result;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return result;
    // Points into the tree reply, which therefore must not be freed until the loop is over.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const uint32_t netWmName = atom("_NET_WM_NAME");
    const uint32_t utf8String = atom("UTF8_STRING");
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        TopLevel window{children[i], {}, false};
        if (xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr)) {
            window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
        }
        // The length is counted in 4-byte units, so at most 4096 bytes of title are read. A window
        // without this property, or with one of another type, yields an empty title.
        if (xcb_get_property_reply_t* name = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, children[i], netWmName, utf8String, 0, 1024), nullptr)) {
            window.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)),
                                             xcb_get_property_value_length(name));
            std::free(name);
        }
        result << window;
    }
    std::free(tree);
    return result;
}

QList<uint32_t> X11Session::viewableWindowsTitled(const QString& title)
{
    QList<uint32_t> result;
    for (const TopLevel& window : topLevels()) {
        if (window.viewable && window.title == title)
            result << window.id;
    }
    return result;
}

QStringList X11Session::netWmState(uint32_t window)
{
    QStringList names;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!reply)
        return names;
    const auto* atoms = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // The length is in bytes and each atom takes four: a reply of 8 bytes holds two states.
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
        names << atomName(atoms[i]);
    std::free(reply);
    return names;
}

QSize X11Session::minimumSize(uint32_t window)
{
    // WM_SIZE_HINTS: flags, x, y, width, height, min width, min height, ...
    constexpr uint32_t programMinimumSize = 1u << 4;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    if (!reply)
        return {};
    QSize size;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // Both minimum fields must be present (7 values, 28 bytes) and flagged as set. For example,
    // flags 16 with values[5] = 800 and values[6] = 600 gives 800x600; with the flag clear the
    // size stays invalid.
    if (xcb_get_property_value_length(reply) >= 7 * 4 && (values[0] & programMinimumSize))
        size = QSize(int(values[5]), int(values[6]));
    std::free(reply);
    return size;
}

void X11Session::requestClose(uint32_t window)
{
    xcb_client_message_event_t event;
    // Zeroed so that the unused data words do not carry stray stack contents to the other program.
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // No reply is awaited here, so without the flush the event could stay in XCB's output buffer.
    xcb_flush(m_connection);
}
