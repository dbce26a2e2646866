/*
 * Provides the backend that draws nothing and replays injected events, and the mutex-guarded table
 * of named factories from which App picks its backend.
 */
#include "engine/app/app_backend.h"

#include <map>
#include <mutex>

#include "engine/app/app_options.h"
#include "engine/core/device.h"

namespace engine {

bool HeadlessBackend::Init(const AppOptions& options) {
    SetScreenSize(options.Width, options.Height);
    return true;
}

void HeadlessBackend::PollEvents(std::vector<AppEvent>& out) {
    // Pending events are handed over in the order pushed and then dropped, so each is delivered
    // once.
    for (const auto& e : _pending) out.push_back(e);
    _pending.clear();
}

void HeadlessBackend::SetScreenSize(int width, int height) {
    // Zero or negative sizes become 1, so the screen is at least one pixel each way.
    _width = width > 0 ? width : 1;
    _height = height > 0 ? height : 1;
}

namespace {
struct Registry {
    std::mutex Mutex;
    std::map<std::string, AppBackendRegistry::Factory> Factories;
};
Registry& TheRegistry() {
    // Built on first use, so it exists however early a registration comes.
    static Registry r;
    return r;
}
}  // namespace

void AppBackendRegistry::Register(const std::string& name, Factory factory) {
    std::lock_guard<std::mutex> lock(TheRegistry().Mutex);
    TheRegistry().Factories[name] = std::move(factory);
}

bool AppBackendRegistry::Has(const std::string& name) {
    if (name == "headless") return true;
    std::lock_guard<std::mutex> lock(TheRegistry().Mutex);
    return TheRegistry().Factories.count(name) > 0;
}

std::unique_ptr<AppBackend> AppBackendRegistry::Create(const std::string& name) {
    Factory f;
    {
        std::lock_guard<std::mutex> lock(TheRegistry().Mutex);
        auto it = TheRegistry().Factories.find(name);
        // The factory is copied under the lock and called after it is released, so it may use the
        // registry itself without deadlocking.
        if (it != TheRegistry().Factories.end()) f = it->second;
    }
    if (f) return f();
    // Reached only when nothing was registered as "headless"; a registered factory takes
    // precedence.
    if (name == "headless") return std::make_unique<HeadlessBackend>();
    return nullptr;
}

std::vector<std::string> AppBackendRegistry::Names() {
    std::lock_guard<std::mutex> lock(TheRegistry().Mutex);
    std::vector<std::string> out{"headless"};
    for (const auto& [name, f] : TheRegistry().Factories) {
        if (name != "headless") out.push_back(name);
    }
    return out;
}

}  // namespace engine
