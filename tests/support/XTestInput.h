#pragma once

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace korvel::test {

// Input as a device gives it: through the X server's XTEST extension, so that
// it reaches a program the way the user's does, by the server's pointer and
// keyboard mapping, and in the order given. Keys are named by keysym, found in
// the mapping as the server held it when this was made. Nothing is sent until
// the caller flushes the connection, so that a caller timing a reaction
// decides when the input leaves.
class XTestInput {
public:
    // connection: the caller's; the pointer moves on its first screen.
    explicit XTestInput(xcb_connection_t* connection)
        : m_connection(connection)
    {
        if (xcb_connection_has_error(connection))
            return;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection, &xcb_test_id);
        m_hasXTest = test != nullptr && test->present;
        readKeyboard(setup);
    }

    bool hasXTest() const { return m_hasXTest; }
    bool hasKeyboardMapping() const { return !m_syms.empty(); }

    // The key that gives the keysym without a modifier, if one does.
    std::optional<xcb_keycode_t> keycode(xcb_keysym_t key) const
    {
        for (std::size_t i = 0; i < m_syms.size(); i += m_symsPerCode)
            if (m_syms[i] == key)
                return static_cast<xcb_keycode_t>(m_minKeycode + i / m_symsPerCode);
        return std::nullopt;
    }

    // To a point of the screen, in its pixels.
    void move(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void press(int button = 1) { fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button)); }
    void release(int button = 1) { fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button)); }
    // after: milliseconds the server waits before it takes the press, so that
    // the press bears a later time than anything given before it.
    void keyDown(xcb_keycode_t key, std::uint32_t after = 0)
    {
        fake(XCB_KEY_PRESS, key, 0, 0, after);
    }
    void keyUp(xcb_keycode_t key) { fake(XCB_KEY_RELEASE, key); }

private:
    void readKeyboard(const xcb_setup_t* setup)
    {
        m_minKeycode = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(
                m_connection,
                xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                         static_cast<std::uint8_t>(count)),
                nullptr),
            &std::free);
        if (!map || map->keysyms_per_keycode == 0)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        m_symsPerCode = map->keysyms_per_keycode;
        m_syms.assign(syms, syms + static_cast<std::size_t>(count) * m_symsPerCode);
    }

    void fake(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0,
              std::uint32_t after = XCB_CURRENT_TIME)
    {
        xcb_test_fake_input(m_connection, type, detail, after, m_root, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    bool m_hasXTest = false;
    int m_minKeycode = 0;
    std::size_t m_symsPerCode = 1;
    std::vector<xcb_keysym_t> m_syms;
};

} // namespace korvel::test
