#pragma once
// The history of pages and filters behind the Back and Next commands.
// Placeholder of the history: it keeps the page count and the position the
// main window resets; the states and their filter items come with the
// navigation commands.

#include <algorithm>

// One history per main window, created with the number of its pages.
class BackNextList
{
public:
    explicit BackNextList(int pageCount) : PageCount(std::max(0, pageCount)) {}

    // Back to the defaults entry alone.
    void Reset()
    {
        Position = 0;
        Count = 1;
    }
    // Whether Back (`forward` false) or Next can go anywhere.
    bool CanGo(bool forward) const { return forward ? Position + 1 < Count : Position > 0; }
    int Pages() const { return PageCount; }
    int Size() const { return Count; }

private:
    int PageCount = 0;
    int Position = 0;
    int Count = 1;
};
