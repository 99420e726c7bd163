// A Weston module that gives the compositor one seat with a keyboard. Weston's headless backend
// has no input devices, and its shells activate windows through the keyboard focus: without a
// seat no window is ever activated. Loaded with `weston --modules=<path>/weston-test-seat.so`.
#include <libweston/libweston.h>

#include <cstdlib>

extern "C" {

// Exported by libweston, declared only in its internal headers.
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor, const char* seatName);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int*, char*[]) {
    // Lives as long as the compositor: Weston keeps it in its seat list.
    auto* seat = static_cast<weston_seat*>(std::calloc(1, sizeof(weston_seat)));
    if (!seat)
        return -1;
    weston_seat_init(seat, compositor, "test-seat");
    // No keymap given: the compositor's own (its default rules) is used.
    return weston_seat_init_keyboard(seat, nullptr);
}

} // extern "C"
