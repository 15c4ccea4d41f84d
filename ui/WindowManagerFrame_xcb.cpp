// The frame through the window manager's EWMH interface: _NET_REQUEST_FRAME_EXTENTS, answered in the window's
// _NET_FRAME_EXTENTS property. Asked only where a window manager says that it answers that request; heard in
// the same property after the window appears where it gave none.
#include "ui/WindowManagerFrame.h"

#include "core/LibraryHandle.h"
#include "core/WindowPlacement.h"
#include "ui/ErrorBox.h"

#include <QGuiApplication>
#include <QPoint>
#include <QSocketNotifier>
#include <QWidget>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

// A window manager that claims the request but stays silent costs no more than this at start-up, over all asks.
constexpr std::chrono::milliseconds FrameRequestTimeLimit{500};

// xcb hands out replies and events in memory the caller frees.
template <typename T>
using XcbPointer = nomer::LibraryHandle<T, ::free>;
using XcbConnection = nomer::LibraryHandle<xcb_connection_t, xcb_disconnect>;

enum AtomIndex { SupportingWmCheck, Supported, RequestFrameExtents, FrameExtents, AtomCount };
constexpr std::array<std::string_view, AtomCount> AtomNames = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED",
                                                               "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"};
using Atoms = std::array<xcb_atom_t, AtomCount>;

// The atoms, all asked at once, made where no EWMH window manager ever ran: a window manager started later
// sets the frame in the same property.
std::optional<Atoms> InternAtoms(xcb_connection_t* connection)
{
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (int index = 0; index < AtomCount; ++index)
        cookies[index] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(AtomNames[index].size()),
                                         AtomNames[index].data());
    Atoms atoms{};
    bool all = true;
    for (int index = 0; index < AtomCount; ++index) {
        const XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[index], nullptr));
        atoms[index] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        all = all && atoms[index] != XCB_ATOM_NONE;
    }
    return all ? std::optional(atoms) : std::nullopt;
}

// The error of a window that does not exist is taken here: left to the connection, it would reach Qt's
// event handling as a stray error.
XcbPointer<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type, std::uint32_t longs)
{
    xcb_generic_error_t* error = nullptr;
    XcbPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, longs), &error));
    std::free(error);
    return reply;
}

// The 32-bit values of a property, empty where it is missing or of another type.
template <typename Value>
std::span<const Value> Values(const XcbPointer<xcb_get_property_reply_t>& reply)
{
    if (!reply || reply->format != 32)
        return {};
    return {static_cast<const Value*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(Value)};
}

// Whether a live window manager says it answers _NET_REQUEST_FRAME_EXTENTS: its check window names itself
// (a stale property left by one that has gone names a window that no longer does), and the request is in its
// _NET_SUPPORTED list.
bool WindowManagerAnswersFrameRequests(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms)
{
    const auto check = Property(connection, root, atoms[SupportingWmCheck], XCB_ATOM_WINDOW, 1);
    const auto checkWindow = Values<xcb_window_t>(check);
    if (checkWindow.empty())
        return false;
    const auto itself = Property(connection, checkWindow[0], atoms[SupportingWmCheck], XCB_ATOM_WINDOW, 1);
    const auto supported = Property(connection, root, atoms[Supported], XCB_ATOM_ATOM, 4096);
    const auto supportedAtoms = Values<xcb_atom_t>(supported);
    return std::ranges::equal(Values<xcb_window_t>(itself), checkWindow) &&
           std::find(supportedAtoms.begin(), supportedAtoms.end(), atoms[RequestFrameExtents]) != supportedAtoms.end();
}

// The root window a window was made on and its screen's size.
struct WindowScreen {
    xcb_window_t root;
    int width;
    int height;
};
std::optional<WindowScreen> ScreenOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    const XcbPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error));
    std::free(error);
    if (!geometry)
        return std::nullopt;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem > 0; xcb_screen_next(&screen))
        if (screen.data->root == geometry->root)
            return WindowScreen{screen.data->root, screen.data->width_in_pixels, screen.data->height_in_pixels};
    return std::nullopt;
}

// A round trip: the server has done everything asked on the connection before, so that a window manager asked
// on another connection sees the window as Qt has made it, size limits included.
void RoundTrip(xcb_connection_t* connection)
{
    XcbPointer<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool FrameExtentsChanged(const xcb_generic_event_t& event, xcb_window_t window, const Atoms& atoms)
{
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    return change.window == window && change.atom == atoms[FrameExtents] && change.state == XCB_PROPERTY_NEW_VALUE;
}

// Waits on a connection of our own, which hears when the property is set: Qt's connection delivers its events
// to Qt's own event handling. Returns when it is set or the deadline has passed.
void WaitForFrameExtents(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms,
                         std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            // A window manager that keeps the events coming holds the start no longer than one that is silent.
            if (std::chrono::steady_clock::now() >= deadline || FrameExtentsChanged(*event, window, atoms))
                return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (xcb_connection_has_error(connection) != 0 || left.count() <= 0)
            return;
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

} // namespace

// Everything the asks and the late hearing share: Qt's connection, the one of their own, the window, its screen
// and the deadline.
class WindowManagerFrame::Asking {
public:
    Asking(QWidget& widget, xcb_connection_t* qtConnection, XcbConnection connection, xcb_window_t window,
           const WindowScreen& screen, const Atoms& atoms, bool answersRequests)
        : widget_(widget), qtConnection_(qtConnection), connection_(std::move(connection)), window_(window),
          screen_(screen), atoms_(atoms), answersRequests_(answersRequests)
    {
        // Its moves too: where the window manager is still placing the window when it states the frame.
        const std::uint32_t changes = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_.get(), window_, XCB_CW_EVENT_MASK, &changes);
        xcb_flush(connection_.get());
    }

    std::optional<QMargins> Margins()
    {
        if (!answersRequests_)
            return std::nullopt;
        // Whatever was heard before this request answers an earlier one.
        while (XcbPointer<xcb_generic_event_t>{xcb_poll_for_event(connection_.get())}) {
        }
        RoundTrip(qtConnection_);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window_;
        request.type = atoms_[RequestFrameExtents];
        xcb_send_event(connection_.get(), 0, screen_.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(connection_.get());
        // Without an answer in time the property may still hold an earlier answer for this window.
        WaitForFrameExtents(connection_.get(), window_, atoms_, deadline_);
        const std::optional<QMargins> frame = StatedFrame();
        answered_ = answered_ || frame.has_value();
        return frame;
    }

    // Heard on the program's own event loop: the window manager states the frame when it takes the window on.
    void OnLateFrame(std::function<void(QMargins)> late)
    {
        if (answered_) {
            Close();
            return;
        }
        const double ratio = widget_.devicePixelRatioF();
        placed_ = QPoint(qRound(widget_.x() * ratio), qRound(widget_.y() * ratio));
        late_ = std::move(late);
        hearing_.emplace(xcb_get_file_descriptor(connection_.get()), QSocketNotifier::Read);
        // The notifier is the connection's context too: Qt 6.7 on refuses a connection without one.
        QObject::connect(&*hearing_, &QSocketNotifier::activated, &*hearing_,
                         [this] { RunHandler([this] { Heard(); }); });
    }

private:
    void Heard()
    {
        if (!connection_)
            return;
        bool news = false;
        while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
            if (FrameExtentsChanged(*event, window_, atoms_)) {
                if (const std::optional<QMargins> frame = StatedFrame()) {
                    heardFrame_ = frame;
                    news = true;
                }
            } else if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                news = news || heardFrame_.has_value();
            }
        }
        if (news && WherePut(*heardFrame_)) {
            const auto late = std::exchange(late_, nullptr);
            Close();
            late(*heardFrame_);
        } else if (xcb_connection_has_error(connection_.get()) != 0) {
            Close();
        }
    }

    // The connection goes once the frame is known, as the server would otherwise keep every event it has for it
    // from then on (each change of any of the window's properties, by any client). The notifier stays until the
    // window goes: it may be the one calling.
    void Close()
    {
        if (hearing_)
            hearing_->setEnabled(false);
        connection_.reset();
    }

    // The frame the window's property states now, where it fits on the screen. No frame at all is none: mutter
    // 48 answers zeros before the window appears, and KWin states them before its decoration's frame.
    std::optional<QMargins> StatedFrame()
    {
        const auto extents = Property(connection_.get(), window_, atoms_[FrameExtents], XCB_ATOM_CARDINAL, 4);
        const auto frame = Values<std::uint32_t>(extents);
        if (frame.size() != 4)
            return std::nullopt;
        // _NET_FRAME_EXTENTS: left, right, top, bottom.
        const auto margins =
            nomer::FrameOnScreen(frame[0], frame[1], frame[2], frame[3], screen_.width, screen_.height);
        if (!margins || (margins->left | margins->right | margins->top | margins->bottom) == 0)
            return std::nullopt;
        return QMargins(margins->left, margins->top, margins->right, margins->bottom);
    }

    // Whether the client area is where the program put it, or the window manager's frame is: a window not yet
    // viewable has been placed by no one but the program.
    bool WherePut(QMargins frame)
    {
        const XcbPointer<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection_.get(), xcb_get_window_attributes(connection_.get(), window_), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return true;
        const XcbPointer<xcb_translate_coordinates_reply_t> where(xcb_translate_coordinates_reply(
            connection_.get(), xcb_translate_coordinates(connection_.get(), window_, screen_.root, 0, 0), nullptr));
        const QPoint client = where ? QPoint(where->dst_x, where->dst_y) : placed_;
        return client == placed_ || client == placed_ + QPoint(frame.left(), frame.top());
    }

    QWidget& widget_;
    xcb_connection_t* qtConnection_;
    XcbConnection connection_;
    xcb_window_t window_;
    WindowScreen screen_;
    Atoms atoms_;
    bool answersRequests_;
    bool answered_ = false;
    QPoint placed_; // the client area's corner as the program put it, in device pixels
    std::function<void(QMargins)> late_;
    std::optional<QMargins> heardFrame_;
    std::optional<QSocketNotifier> hearing_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + FrameRequestTimeLimit;
};

// The asks go to the display and screen Qt itself uses, where a window manager there answers them.
WindowManagerFrame::WindowManagerFrame(QWidget& widget)
{
    // Not on X11 (a Wayland compositor places and frames windows itself; Qt's offscreen platform can have the
    // interface without a connection): no frame to ask for.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* qtConnection = x11 != nullptr ? x11->connection() : nullptr;
    // The display's name comes from Qt's Xlib display: Qt without Xlib gives no name, and no other display
    // is asked in its place.
    Display* qtDisplay = x11 != nullptr ? x11->display() : nullptr;
    if (qtConnection == nullptr || qtDisplay == nullptr)
        return;
    const auto window = static_cast<xcb_window_t>(widget.winId());
    const std::optional<WindowScreen> screen = ScreenOf(qtConnection, window);
    if (!screen)
        return;
    const std::optional<Atoms> atoms = InternAtoms(qtConnection);
    if (!atoms)
        return;
    // $DISPLAY may name another server than Qt's (-display) or another screen: the name Qt connected by does not.
    XcbConnection connection(xcb_connect(XDisplayString(qtDisplay), nullptr));
    if (xcb_connection_has_error(connection.get()) != 0)
        return;
    asking_ = std::make_unique<Asking>(widget, qtConnection, std::move(connection), window, *screen, *atoms,
                                       WindowManagerAnswersFrameRequests(qtConnection, screen->root, *atoms));
}

WindowManagerFrame::~WindowManagerFrame() = default;

std::optional<QMargins> WindowManagerFrame::Margins()
{
    return asking_ ? asking_->Margins() : std::nullopt;
}

void WindowManagerFrame::OnLateFrame(std::function<void(QMargins)> late)
{
    if (asking_)
        asking_->OnLateFrame(std::move(late));
}
