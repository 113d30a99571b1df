/*
 * Finds top-level windows by their title on an X11 display and asks them to close. Candidates come
 * from the window manager's list or, failing that, from the window tree; each title is read and
 * compared, and the resulting ids can be passed to the close request. All of it runs over one xcb
 * connection that the object owns, and each query waits for its reply.
 */
#include "X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// xcb replies are allocated with malloc, so they must be released with free, not delete.
template <typename T>
struct FreeDeleter
{
    void operator()(T *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

} // namespace

std::unique_ptr<X11Windows> X11Windows::connect()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (!connection)
        return nullptr;
    // A failed connection is still an allocated object and has to be disconnected to free it.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display name selects the screen: for ":0.1" the number is 1 and the iterator moves one
    // step.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11Windows>(new X11Windows(connection, it.data->root));
}

// Takes over the connection, which the destructor closes.
X11Windows::X11Windows(xcb_connection_t *connection, uint32_t root)
    : m_connection(connection)
    , m_root(root)
{
}

X11Windows::~X11Windows()
{
    xcb_disconnect(m_connection);
}

// The 0 passed for only_if_exists makes the server create a missing atom. Each call costs a round
// trip; a failed one gives XCB_ATOM_NONE.
uint32_t X11Windows::atom(const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
}

QString X11Windows::title(uint32_t window, const TitleAtoms &atoms)
{
    // The UTF-8 title of newer programs is preferred, with the older WM_NAME as fallback.
    for (const uint32_t property : {atoms.netWmName, uint32_t(XCB_ATOM_WM_NAME)}) {
        const xcb_get_property_cookie_t cookie = xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
        // A property that is not set comes back with format 0, so it is skipped here too.
        if (!reply || reply->format != 8)
            continue;
        const int length = xcb_get_property_value_length(reply.get());
        const char *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
        if (length <= 0)
            continue;
        return reply->type == atoms.utf8 ? QString::fromUtf8(value, length) : QString::fromLatin1(value, length);
    }
    return QString();
}

QList<uint32_t> X11Windows::candidates()
{
    QList<uint32_t> windows;
    const xcb_get_property_cookie_t cookie = xcb_get_property(m_connection, 0, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 65536);
    const Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(m_connection, cookie, nullptr));
    // An empty list counts as none and leads to the tree walk below.
    if (list && list->format == 32 && xcb_get_property_value_length(list.get()) > 0) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
        // The length is in bytes and each id takes four: 12 bytes are 3 windows.
        const int count = xcb_get_property_value_length(list.get()) / 4;
        for (int i = 0; i < count; ++i)
            windows << ids[i];
        return windows;
    }
    // No window manager list: the root's children and, for frames a manager may have put
    // around them, their children.
    QList<uint32_t> level{m_root};
    // With a frame F around a client window C, the first pass adds F and the second adds C. The
    // root itself is not a candidate.
    for (int depth = 0; depth < 2; ++depth) {
        QList<uint32_t> next;
        for (const uint32_t parent : level) {
            const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
            // A window may vanish between the two queries; its branch is then skipped.
            if (!tree)
                continue;
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
                next << children[i];
        }
        windows << next;
        level = next;
    }
    return windows;
}

// The match is exact and case-sensitive, and several windows may share a title. An empty title
// matches windows without a readable one.
QList<uint32_t> X11Windows::findByTitle(const QString &wanted)
{
    const TitleAtoms atoms{atom("UTF8_STRING"), atom("_NET_WM_NAME")};
    QList<uint32_t> found;
    for (const uint32_t window : candidates()) {
        if (title(window, atoms) == wanted)
            found << window;
    }
    return found;
}

// This only asks: the program may show a prompt or stay open, so the window can still exist on
// return.
void X11Windows::requestClose(uint32_t window)
{
    xcb_client_message_event_t event;
    // Clears the fields not set below, since the whole event is sent.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    // xcb buffers requests, and no reply is awaited here that would push this one out.
    xcb_flush(m_connection);
}
