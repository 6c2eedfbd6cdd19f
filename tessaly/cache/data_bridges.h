#pragma once
// The data module's owning list of data bridges, in order of creation.
// Main thread only.

#include <memory>
#include <vector>

class ASDMBridge;
class ASDMModule;

class ASDMBridges
{
public:
    explicit ASDMBridges(ASDMModule *module);
    // Destroys every bridge.
    ~ASDMBridges();

    ASDMBridges(const ASDMBridges &) = delete;
    ASDMBridges &operator=(const ASDMBridges &) = delete;

    // Takes the bridge over, appends it and sets it to the module's state.
    void Add(ASDMBridge *bridge);
    int IndexOf(const ASDMBridge *bridge) const;
    int Count() const { return static_cast<int>(List.size()); }
    // The bridge at `index`; throws std::out_of_range outside the list.
    ASDMBridge *Items(int index) const;
    ASDMBridge *operator[](int index) const { return Items(index); }
    // Destroys the bridge at `index` and removes it.
    void Delete(int index);
    // Destroys every bridge and empties the list.
    void Clear();

    ASDMModule *Module = nullptr; // not owned

private:
    std::vector<std::unique_ptr<ASDMBridge>> List;
};
