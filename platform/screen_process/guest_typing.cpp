#include "platform/screen_process/guest_typing.h"

namespace screen_process {

void GuestTyping::give(GuestQueue& queue, std::uint32_t number,
                       const std::vector<Outcome>& outcomes) {
    std::vector<std::uint16_t> keys;
    // The lock and screen toggles went to DOSBox: only keys are ours to keep.
    for (const Outcome& outcome : outcomes)
        if (outcome.effect == Effect::key) keys.push_back(outcome.pair);
    if (number != 0 && !keys.empty()) give_press_keys(queue, number, keys);
}

void GuestTyping::press(GuestQueue& queue, const Input& input, std::uint32_t number,
                        bool machine_caps) {
    give(queue, held_, translator_.feed(input, machine_caps));
    held_ = number;
}

void GuestTyping::text(GuestQueue& queue, const Input& input, bool machine_caps) {
    // Text with no press held (settled at its release) is no press's key.
    std::uint32_t from = translator_.holding() ? held_ : 0;
    give(queue, from, translator_.feed(input, machine_caps));
    held_ = 0;
}

void GuestTyping::settle(GuestQueue& queue, bool machine_caps) {
    give(queue, held_, translator_.settle(machine_caps));
    held_ = 0;
}

} // namespace screen_process
