#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace korvel {

// Stands in for the message loop's exception display: an exception that leaves a
// handler is shown in a modal error box and the program goes on with the next event.
class ExceptionDisplay {
public:
    // The box's text: a full stop is added after a last character that sorts above it.
    static QString boxText(const QString& message);

    // Cancels any mouse capture and shows the box, captioned with the application title.
    static void show(const QString& message);

    // Every handler is entered through here, so no exception unwinds into Qt,
    // whose libraries are built without exception support.
    template <typename Handler> static void run(Handler&& handler) noexcept
    {
        try {
            std::forward<Handler>(handler)();
        } catch (const std::exception& e) {
            show(QString::fromUtf8(e.what()));
        } catch (...) {
            show(QString());
        }
    }
};

// Connects a signal to a handler of the window through the exception display.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection bindHandler(Sender* sender, Signal signal, QObject* context,
                                    Handler handler)
{
    return QObject::connect(sender, signal, context, [handler](auto&&... args) {
        ExceptionDisplay::run([&] {
            // A handler may take fewer of the signal's arguments, as Qt's own slots may.
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    });
}

// Connects a signal to a handler method of the window, as the layout binds an
// event to a published handler.
template <typename Sender, typename Signal, typename Receiver, typename... Args>
QMetaObject::Connection bindHandler(Sender* sender, Signal signal, Receiver* receiver,
                                    void (Receiver::*handler)(Args...))
{
    return bindHandler(sender, signal, receiver, std::bind_front(handler, receiver));
}

} // namespace korvel
