/*
 * Keeps the data module's bridges in a vector of unique pointers that owns them, in the order they
 * were added. Add takes ownership and matches the new bridge to the module's active state. Delete
 * and Clear move each bridge out of the list before destroying it, so the list never holds a
 * bridge that is being destroyed.
 */
#include "tessaly/cache/data_bridges.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"

#include <stdexcept>
#include <string>

ASDMBridges::ASDMBridges(ASDMModule *module) : Module(module) {}

ASDMBridges::~ASDMBridges()
{
    Clear();
}

void ASDMBridges::Add(ASDMBridge *bridge)
{
    if (!bridge)
        return;
    List.emplace_back(bridge);
    // A null module counts as inactive, so the bridge is switched off.
    bridge->SetActive(Module && Module->Active);
}

int ASDMBridges::IndexOf(const ASDMBridge *bridge) const
{
    for (std::size_t i = 0; i < List.size(); ++i)
        if (List[i].get() == bridge)
            return static_cast<int>(i);
    return -1;
}

ASDMBridge *ASDMBridges::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return List[static_cast<std::size_t>(index)].get();
}

void ASDMBridges::Delete(int index)
{
    // Called only for its bounds check: an out-of-range index throws here, before the list is
    // touched.
    Items(index);
    // Take it out first, so that the module's look-ups never see a bridge
    // that is being destroyed.
    std::unique_ptr<ASDMBridge> bridge = std::move(List[static_cast<std::size_t>(index)]);
    List.erase(List.begin() + index);
}

void ASDMBridges::Clear()
{
    // Bridges are destroyed from the back, newest first, and each one only after it has left the
    // list.
    while (!List.empty()) {
        std::unique_ptr<ASDMBridge> bridge = std::move(List.back());
        List.pop_back();
    }
}
