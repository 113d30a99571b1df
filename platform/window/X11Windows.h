#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <cstdint>

struct xcb_connection_t;

// Top-level windows of the X display, found by title and asked to close the way a window
// manager asks (WM_DELETE_WINDOW).
class X11Windows
{
public:
    // Nothing when there is no X display to talk to.
    static std::unique_ptr<X11Windows> connect();
    ~X11Windows();
    X11Windows(const X11Windows &) = delete;
    X11Windows &operator=(const X11Windows &) = delete;

    // Windows whose title (_NET_WM_NAME, else WM_NAME) is exactly `title`: the window
    // manager's client list, or the window tree when no window manager keeps one.
    QList<uint32_t> findByTitle(const QString &title);
    // Posts the close request; the window's program decides what to do with it.
    void requestClose(uint32_t window);

private:
    explicit X11Windows(xcb_connection_t *connection, uint32_t root);
    uint32_t atom(const char *name);
    // The atoms a title is read through, interned once per search.
    struct TitleAtoms
    {
        uint32_t utf8;
        uint32_t netWmName;
    };
    QString title(uint32_t window, const TitleAtoms &atoms);
    QList<uint32_t> candidates();

    xcb_connection_t *m_connection;
    uint32_t m_root;
};
