#pragma once
// The client's container templates: growable pointer lists that can own their
// elements and announce changes through events. Every record book, history
// state, message queue, dialog stack and access-rights tree is one of them.
//
// Not thread-safe: a list shared between threads is guarded by its holder.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The untyped inner list shared by the templates below.
class ABaseList
{
public:
    ABaseList() = default;
    ABaseList(const ABaseList &) = delete;
    ABaseList &operator=(const ABaseList &) = delete;

    int Count() const { return static_cast<int>(Items.size()); }
    bool IsEmpty() const { return Items.empty(); }

    // Direct access to the inner list: takes entries out without events and
    // without destroying them (the dialog stack reorders itself this way).
    std::vector<void *> &List() { return Items; }
    const std::vector<void *> &List() const { return Items; }

protected:
    void *ItemAt(int index) const
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        return Items[static_cast<std::size_t>(index)];
    }
    int IndexOfItem(const void *item) const
    {
        for (std::size_t i = 0; i < Items.size(); ++i)
            if (Items[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    std::vector<void *> Items;
};

// A list of heap objects of class T; owns them unless told otherwise and calls
// its events around every Add and Delete. Clear fires no events.
template <class T>
class AClassesList : public ABaseList
{
public:
    using Event = std::function<void(AClassesList<T> &list, T *item)>;

    AClassesList() = default;
    virtual ~AClassesList()
    {
        OnBeforeDelete = nullptr;
        OnAfterDelete = nullptr;
        OnAfterAdd = nullptr;
        OnBeforeAdd = nullptr;
        Clear();
    }

    // Appends a non-null item; returns its index, or -1 for a null item.
    int Add(T *item)
    {
        if (!item)
            return -1;
        if (OnBeforeAdd)
            OnBeforeAdd(*this, item);
        Items.push_back(item);
        const int index = Count() - 1;
        if (OnAfterAdd)
            OnAfterAdd(*this, item);
        return index;
    }

    // Removes the entry; both delete events still see the item alive, then an
    // owning list destroys it.
    void Delete(int index)
    {
        T *item = Item(index);
        if (OnBeforeDelete)
            OnBeforeDelete(*this, item);
        Items.erase(Items.begin() + index);
        if (OnAfterDelete)
            OnAfterDelete(*this, item);
        if (OwnsItems && item)
            delete item;
    }

    // Destroys the items of an owning list in index order, then empties it.
    virtual void Clear()
    {
        if (OwnsItems) {
            for (void *p : Items)
                delete static_cast<T *>(p);
        }
        Items.clear();
    }

    T *Item(int index) const { return static_cast<T *>(ItemAt(index)); }
    T *operator[](int index) const { return Item(index); }
    T *Last() const { return Items.empty() ? nullptr : static_cast<T *>(Items.back()); }
    int IndexOf(const T *item) const { return IndexOfItem(item); }

    bool OwnsItems = true;
    Event OnBeforeDelete;
    Event OnAfterDelete;
    Event OnAfterAdd;
    Event OnBeforeAdd;
};

// A list of plain pointer-sized values (record ids); nothing is freed.
template <class T>
class ATypesList
{
public:
    using Event = std::function<void(ATypesList<T> &list)>;

    ATypesList() = default;
    ATypesList(const ATypesList &) = delete;
    ATypesList &operator=(const ATypesList &) = delete;
    ~ATypesList() { OnAdd = nullptr; }

    int Add(T value)
    {
        Values.push_back(value);
        const int index = Count() - 1;
        if (OnAdd)
            OnAdd(*this);
        return index;
    }
    void Clear() { Values.clear(); }
    void Delete(int index)
    {
        Item(index);
        Values.erase(Values.begin() + index);
    }

    int Count() const { return static_cast<int>(Values.size()); }
    T Item(int index) const
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        return Values[static_cast<std::size_t>(index)];
    }
    T operator[](int index) const { return Item(index); }
    int IndexOf(T value) const
    {
        for (std::size_t i = 0; i < Values.size(); ++i)
            if (Values[i] == value)
                return static_cast<int>(i);
        return -1;
    }
    const std::vector<T> &List() const { return Values; }

    Event OnAdd;

private:
    std::vector<T> Values;
};

// A list of objects that record which list holds them (member `OwnerList`).
// When it owns its objects it destroys only those whose OwnerList is itself,
// so an object shared with another list survives.
template <class T>
class AObjectsList : public ABaseList
{
public:
    explicit AObjectsList(void *owner) : Owner(owner) {}
    virtual ~AObjectsList() { AObjectsList::Clear(); }

    virtual void Clear()
    {
        if (OwnsObjects) {
            for (void *p : Items) {
                T *item = static_cast<T *>(p);
                if (item && item->OwnerList == this)
                    delete item;
            }
        }
        Items.clear();
    }

    void Delete(int index)
    {
        T *item = Item(index);
        if (OwnsObjects && item && item->OwnerList == this)
            delete item;
        Items.erase(Items.begin() + index);
    }

    int Add(T *item)
    {
        Items.push_back(item);
        return Count() - 1;
    }
    T *Item(int index) const { return static_cast<T *>(ItemAt(index)); }
    T *operator[](int index) const { return Item(index); }
    int IndexOf(const T *item) const { return IndexOfItem(item); }

    void *Owner = nullptr;
    bool OwnsObjects = false;
};
