#pragma once
// A list of display texts, each with an integer object (a record key, a
// colour or a request number): the id-to-name lists shown in grids and
// filters and the list of sent orders queries. Main thread only.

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
    void Delete(int index) { Items.erase(Items.begin() + index); }
    int Count() const { return static_cast<int>(Items.size()); }
    bool IsEmpty() const { return Items.empty(); }

    // Index of the first entry with that text (exact), or -1.
    int IndexOf(const std::string &text) const
    {
        for (std::size_t i = 0; i < Items.size(); ++i)
            if (Items[i].Text == text)
                return static_cast<int>(i);
        return -1;
    }
    // Index of the first entry with that object, or -1.
    int IndexOfObject(std::intptr_t object) const
    {
        for (std::size_t i = 0; i < Items.size(); ++i)
            if (Items[i].Object == object)
                return static_cast<int>(i);
        return -1;
    }

    std::vector<ANameItem> Items;
};
