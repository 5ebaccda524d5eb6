// Device names as DOS reserves them: the name before any extension.
#include "platform/command/devices.h"

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"

namespace command {

namespace {

struct Name {
    const char* text;
    Device device;
};

constexpr Name device_names[] = {
    {"NUL", Device::nul},        {"CON", Device::console},    {"PRN", Device::not_ready},
    {"AUX", Device::not_ready},  {"COM1", Device::not_ready}, {"COM2", Device::not_ready},
    {"COM3", Device::not_ready}, {"COM4", Device::not_ready}, {"LPT1", Device::not_ready},
    {"LPT2", Device::not_ready}, {"LPT3", Device::not_ready},
};

} // namespace

namespace {

// "CON:" names the device too: that colon ends the name, it is no drive.
std::string without_device_colon(const std::string& path) {
    return path.size() > 2 && path.back() == ':' ? path.substr(0, path.size() - 1) : path;
}

} // namespace

Device device_of(const std::string& path) {
    std::string text = without_device_colon(path);
    std::string name = text.substr(place_of(text).size());
    name = text::upper(name.substr(0, name.find('.')));
    for (const Name& entry : device_names)
        if (name == entry.text) return entry.device;
    return Device::none;
}

bool is_device_path(Shell& shell, const std::string& path) {
    if (device_of(path) == Device::none) return false;
    std::string place = place_of(without_device_colon(path));
    return place.empty() || shell.services.directory_exists(place);
}

} // namespace command
