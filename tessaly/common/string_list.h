#pragma once
// A list of display texts, each with an integer object (a record key, a
// colour or a request number): the id-to-name lists shown in grids and
// filters and the list of sent orders queries. Searching by text ignores
// letter case, as the system's string lists do. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

struct ANameItem
{
    std::string Text;
    std::intptr_t Object = 0;
};

class AStringList
{
public:
    int Add(const std::string &text, std::intptr_t object = 0)
    {
        Items.push_back({text, object});
        return Count() - 1;
    }
    void Clear() { Items.clear(); }
    // Throws std::out_of_range outside the list.
    void Delete(int index)
    {
        CheckIndex(index);
        Items.erase(Items.begin() + index);
    }
    int Count() const { return static_cast<int>(Items.size()); }
    bool IsEmpty() const { return Items.empty(); }

    // The text and the object of an entry, and replacing its object; throw
    // std::out_of_range outside the list.
    const std::string &Strings(int index) const { return At(index).Text; }
    std::intptr_t Objects(int index) const { return At(index).Object; }
    void PutObject(int index, std::intptr_t object) { At(index).Object = object; }

    // Index of the first entry whose text equals `text` regardless of letter
    // case (UTF-8, Unicode case folding), or -1.
    int IndexOf(const std::string &text) const;
    // Index of the first entry with that object, or -1.
    int IndexOfObject(std::intptr_t object) const
    {
        for (std::size_t i = 0; i < Items.size(); ++i)
            if (Items[i].Object == object)
                return static_cast<int>(i);
        return -1;
    }

    std::vector<ANameItem> Items;

private:
    void CheckIndex(int index) const;
    const ANameItem &At(int index) const
    {
        CheckIndex(index);
        return Items[static_cast<std::size_t>(index)];
    }
    ANameItem &At(int index)
    {
        CheckIndex(index);
        return Items[static_cast<std::size_t>(index)];
    }
};
