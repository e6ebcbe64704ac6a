#include "runtime/assets/ContentRefusal.h"

namespace kest {
namespace {

std::string& First() {
    static std::string first;
    return first;
}

}  // namespace

void RecordContentRefusal(std::string_view message) {
    if (First().empty())
        First() = message.empty() ? std::string("content was refused") : std::string(message);
}

const std::string& FirstContentRefusal() {
    return First();
}

void ClearContentRefusals() {
    First().clear();
}

}  // namespace kest
